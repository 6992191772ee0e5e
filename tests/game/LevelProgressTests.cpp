// The progress keys' spellings and rules, as the game manager, the menu, the
// win screen, the runner and the dump share them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/Prefs.h"
#include "game/flow/LevelProgress.h"

namespace {

using eng::Prefs;
using pp::LevelProgress;

// Each test starts on a fresh, empty in-memory preference store and leaves one behind, so a key
// written by one test cannot satisfy or spoil the HasKey checks of another.
class LevelProgressTest : public ::testing::Test {
protected:
    void SetUp() override { eng::PrefsStore::OpenInMemory(); }
    void TearDown() override { eng::PrefsStore::OpenInMemory(); }
};

// The expected spellings are written out as literals on purpose: renaming a key would cut players
// off from progress stored under the old name.
TEST_F(LevelProgressTest, MainKeysAreBareAndEventKeysCarryTheEventName) {
    EXPECT_EQ(LevelProgress::LevelActivedKey(), "LevelActived");
    EXPECT_EQ(LevelProgress::CurrentLevelKey(), "CurrentLevel");
    EXPECT_EQ(LevelProgress::LevelActivedKey("Halloween"), "HalloweenLevelActived");
    EXPECT_EQ(LevelProgress::CurrentLevelKey("Halloween"), "HalloweenCurrentLevel");
    EXPECT_STREQ(LevelProgress::kIsTheFirst, "IsTheFirst");
    EXPECT_STREQ(LevelProgress::kDataLevels, "default_data_levels");
}

TEST_F(LevelProgressTest, EnsureCreatesOneOnlyWhenThereIsNoValue) {
    // The second argument is the fallback returned when the key is absent.
    EXPECT_EQ(LevelProgress::LevelActived("Halloween", 0), 0);  // a read writes nothing
    EXPECT_FALSE(Prefs::HasKey("HalloweenLevelActived"));
    EXPECT_EQ(LevelProgress::EnsureLevelActived("Halloween"), 1);
    EXPECT_EQ(Prefs::GetInt("HalloweenLevelActived"), 1);
    Prefs::SetInt("CurrentLevel", 4);
    EXPECT_EQ(LevelProgress::EnsureCurrentLevel(), 4);
    // Creating the Halloween key must not create the bare main key as well.
    EXPECT_FALSE(Prefs::HasKey("LevelActived"));
}

TEST_F(LevelProgressTest, UnlockStopsAtTheBound) {
    struct Case {
        int stored;  // -1: none
        int bound;
        std::optional<int> want;
        int storedAfter;  // -1: none
    };
    // With bound 4, a stored 3 becomes 4 and is returned, while a stored 4 returns nothing and
    // stays. No stored value starts at 1, unless the bound is 0, when nothing is written.
    const Case cases[] = {{1, 4, 2, 2}, {3, 4, 4, 4}, {4, 4, std::nullopt, 4}, {-1, 4, 1, 1}, {-1, 0, std::nullopt, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " of " + std::to_string(c.bound));
        // The rows marked -1 need a store without the key, so the previous row's value is dropped
        // first.
        eng::PrefsStore::OpenInMemory();
        if (c.stored >= 0) Prefs::SetInt("LevelActived", c.stored);
        EXPECT_EQ(LevelProgress::UnlockNext("", c.bound), c.want);
        EXPECT_EQ(Prefs::HasKey("LevelActived") ? Prefs::GetInt("LevelActived") : -1, c.storedAfter);
    }
}

TEST_F(LevelProgressTest, OpenedLevelsAreStoredByTheMenuRules) {
    LevelProgress::StoreOpenedLevel(3);  // a fresh install stores 1 whatever was opened
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 1);
    LevelProgress::StoreOpenedLevel(3);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 3);
    // Stores 4 + 1 = 5, the number just past the last level, which the menu uses for a random
    // level.
    LevelProgress::StoreRandomLevel(4);
    EXPECT_EQ(LevelProgress::CurrentLevel("", 0), 5);
}

TEST_F(LevelProgressTest, TheFirstRunIsTakenOnceAndTheServedListIsKeptVerbatim) {
    EXPECT_TRUE(LevelProgress::TakeFirstRun());
    // The first call stored IsTheFirst, which is what makes this one answer false.
    EXPECT_FALSE(LevelProgress::TakeFirstRun());
    EXPECT_EQ(Prefs::GetInt("IsTheFirst"), 1);
    EXPECT_FALSE(LevelProgress::HasDataLevels());
    // The inner spaces would be lost if the text were parsed and written again.
    LevelProgress::StoreDataLevels(R"({ "dataLevels": [] })");
    EXPECT_EQ(Prefs::GetString("default_data_levels"), R"({ "dataLevels": [] })");
    EXPECT_EQ(LevelProgress::DataLevels(), R"({ "dataLevels": [] })");
}

}  // namespace
