// The level catalogue and menu: building the catalogue from served, stored
// and built-in lists; locked and unlocked buttons; opening, replaying and
// random levels; and the scene-data checks of the menu and the game manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/TemplateCache.h"
#include "tests/game/CatalogueFixture.h"

namespace {

using namespace cattest;
using eng::Prefs;

// Relies on the thumbnail being the button's first child. The button's own Image is a different
// one and carries the frame or the padlock.
eng::Image* ThumbOf(eng::Button* b) { return b->transform().GetChild(0)->gameObject().GetComponent<eng::Image>(); }

// Joins the kind and placement of the latest ad request, as in "interstitial uimenu_thumail", or
// gives an empty text when there was none.
std::string LastRequest(const pp::AdsManager& ads) {
    if (ads.requests().empty()) return "";
    return ads.requests().back().kind + " " + ads.requests().back().placement;
}

// Catalogue texts list the template index held by each slot in slot order, with "-" for an empty
// slot. This one is the built-in list, where slot n holds template n.
const std::string kIdentity = "0 1 2 3 4 5 6 7 8 9";
// Served text with its own spacing: stored exactly as it came.
const std::string kThree =
    R"({ "dataLevels": [ {"indexLevelInResources":2,"currentIndexLevel":0}, {"indexLevelInResources":0,"currentIndexLevel":1},)"
    R"( {"indexLevelInResources":1,"currentIndexLevel":2} ] })";
// Two entries name slot 2: slot 1 stays empty.
const std::string kSkipsSlot1 =
    R"({"dataLevels":[{"indexLevelInResources":0,"currentIndexLevel":0},{"indexLevelInResources":1,"currentIndexLevel":2},)"
    R"({"indexLevelInResources":2,"currentIndexLevel":2}]})";

// Adds the usual way to bring up the menu to the catalogue fixture; tests that need a different
// order make the calls themselves.
class MenuManagerTest : public CatalogueFixture {
protected:
    // The order matters: the progress and the catalogue must be in place before the object is
    // activated, because showing the menu is what draws the buttons and the label from them.
    void ShowMenu(int levelActived, const std::string& list = "") {
        Prefs::SetInt("LevelActived", levelActived);
        menu->ConvertDataLevels(list);
        menuObject->SetActive(true);
    }
};

// --- building the catalogue ------------------------------------------------------

struct ConvertCase {
    const char* name;
    // More than one run stands for later starts of the game, when a list stored earlier may be
    // used.
    std::vector<std::string> runs;  // the served text of each run, in order (a new menu per run)
    std::string wantCatalogue;
    // An empty optional means the key must not exist at all, which is stricter than holding an
    // empty text.
    std::optional<std::string> wantStored;  // "default_data_levels" afterwards
    // A fragment that must occur in the log.
    const char* wantLog;                    // "" for no line expected
    // True looks for wantLog among the errors. False also demands that no error at all is logged,
    // so the fallback to the built-in list counts as a plain message.
    bool wantError;
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }

// Each row runs on its own fixture, so what one row stores is not seen by the next.
class ConvertTable : public MenuManagerTest, public ::testing::WithParamInterface<ConvertCase> {};

// Covers the order of choice: a usable served list wins and is stored, otherwise the stored list
// is used, and failing that the built-in one. In kThree, template 2 goes to slot 0, template 0 to
// slot 1 and template 1 to slot 2, which reads "2 0 1".
TEST_P(ConvertTable, BuildsTheCatalogueFromTheBestListAtHand) {
    const ConvertCase& c = GetParam();
    eng::LogCapture log;
    // Only the last run's menu is checked; the earlier ones matter through what they stored.
    pp::MenuManager* last = nullptr;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
        // The menu is new but the preference store is not, so a second run sees the first run's
        // list and first-run mark.
        last = NewMenu("Run" + std::to_string(i));
        last->ConvertDataLevels(c.runs[i]);
    }
    EXPECT_EQ(Catalogue(*last, templates), c.wantCatalogue);
    // The first run is marked as taken whatever the served text was, even when it was refused.
    EXPECT_EQ(Prefs::GetInt("IsTheFirst"), 1);
    if (c.wantStored) {
        // Compared as text, spacing included, so a list that was parsed and written again would
        // fail.
        EXPECT_EQ(Prefs::GetString("default_data_levels"), *c.wantStored);
    } else {
        EXPECT_FALSE(Prefs::HasKey("default_data_levels"));
    }
    if (*c.wantLog) {
        EXPECT_TRUE(c.wantError ? log.ContainsError(c.wantLog) : log.Contains(c.wantLog)) << c.wantLog;
    }
    if (!c.wantError) {
        // An empty fragment is contained in any line, so this asks whether there was an error of
        // any kind.
        EXPECT_FALSE(log.ContainsError("")) << "no error expected";
    }
    // Each assigned slot's button shows its template's thumbnail.
    for (std::size_t slot = 0; slot < last->levels.size(); ++slot)
        for (std::size_t t = 0; t < templates.size(); ++t)
            if (last->levels[slot].get() == templates[t]) {
                // The picture follows the template and not the slot. With "2 0 1", button 0 must
                // show picture 2. A slot left empty matches no template and is passed over.
                EXPECT_EQ(ThumbOf(buttons[slot])->sprite(), thumbs[t]) << "slot " << slot;
            }
}

INSTANTIATE_TEST_SUITE_P(
    MenuManager, ConvertTable,
    ::testing::Values(
        ConvertCase{"EmptyOnTheFirstRunUsesTheBuiltInList", {""}, kIdentity, std::nullopt, "", false},
        ConvertCase{"EmptyListOnTheFirstRun", {R"({"dataLevels":[]})"}, kIdentity, std::nullopt, "", false},
        ConvertCase{"NullOnTheFirstRun", {"null"}, kIdentity, std::nullopt, "", false},
        ConvertCase{"ServedListIsStoredVerbatimAndUsedNextRun", {kThree, ""}, "2 0 1", kThree, "", false},
        ConvertCase{"EmptyListNeverReplacesTheStoredOne", {kThree, R"({"dataLevels":[]})"}, "2 0 1", kThree, "", false},
        ConvertCase{"UnparsableKeepsTheStoredList", {kThree, "{oops"}, "2 0 1", kThree,
                    "ConvertDataLevels: the served level list is not usable", true},
        ConvertCase{"UnparsableOnTheFirstRun", {"{oops"}, kIdentity, std::nullopt,
                    "ConvertDataLevels: the served level list is not usable", true},
        ConvertCase{"WrongMemberTypeIsUnparsable", {R"({"dataLevels":[{"indexLevelInResources":"two"}]})"}, kIdentity,
                    std::nullopt, "ConvertDataLevels: the served level list is not usable", true},
        ConvertCase{"SecondRunWithNothingStoredFallsBackToTheBuiltInList", {"", ""}, kIdentity, std::nullopt,
                    "ConvertDataLevels: no stored list; using the built-in list", false},
        ConvertCase{"TemplateOutOfRangeIsRefusedAndNeverStored",
                    {R"({"dataLevels":[{"indexLevelInResources":1,"currentIndexLevel":0},)"
                     R"({"indexLevelInResources":12,"currentIndexLevel":1},{"indexLevelInResources":2,"currentIndexLevel":2}]})"},
                    kIdentity, std::nullopt,
                    "the served level list is not usable: entry 1 (template 12, slot 1): there are 10 level templates", true},
        ConvertCase{"SlotOutsideTheCatalogueIsRefused",
                    {R"({"dataLevels":[{"indexLevelInResources":3,"currentIndexLevel":0},{"indexLevelInResources":4,"currentIndexLevel":5}]})"},
                    kIdentity, std::nullopt,
                    "the served level list is not usable: entry 1 (template 4, slot 5): the catalogue has slots 0..1", true},
        ConvertCase{"OutOfRangeKeepsTheStoredList",
                    {kThree, R"({"dataLevels":[{"indexLevelInResources":-1,"currentIndexLevel":0}]})"}, "2 0 1", kThree,
                    "entry 0 (template -1, slot 0): there are 10 level templates", true},
        ConvertCase{"ASlotNoEntryNamesStaysEmpty", {kSkipsSlot1}, "0 - 2", kSkipsSlot1, "", false}),
    [](const ::testing::TestParamInfo<ConvertCase>& i) { return std::string(i.param.name); });

// Parse has three outcomes to tell apart: no list, a list without entries, and a list with some.
// The menu chooses between the served, stored and built-in lists on that basis.
TEST(DataListLevel, TextFormKeepsMemberOrderAndTellsNoListFromAnEmptyOne) {
    pp::DataListLevel list;
    // Each pair is the template index and then the slot, so {2, 0} puts template 2 in slot 0.
    list.dataLevels = {{2, 0}, {0, 1}};
    EXPECT_EQ(list.ToText(),
              R"({"dataLevels":[{"indexLevelInResources":2,"currentIndexLevel":0},{"indexLevelInResources":0,"currentIndexLevel":1}]})");
    auto back = pp::DataListLevel::Parse(list.ToText());
    ASSERT_TRUE(back);
    // Comparing the texts checks the entries and their order in one step.
    EXPECT_EQ(back->ToText(), list.ToText());

    // "null" is no list and nothing wrong; every other refusal says why.
    for (const char* noList : {"null", "{}", R"({"other":1})", R"({"dataLevels":null})", "[1,2]", "{oops"}) {
        // Starts non-empty, so the "null" row passes only if Parse clears it.
        std::string error = "unset";
        EXPECT_FALSE(pp::DataListLevel::Parse(noList, &error)) << noList;
        // Compares two yes-or-no answers: the error must be empty for "null" and filled for the
        // other texts.
        EXPECT_EQ(error.empty(), std::string(noList) == "null") << noList << ": " << error;
    }
    auto empty = pp::DataListLevel::Parse(R"({"dataLevels":[]})");
    ASSERT_TRUE(empty);
    // An empty list parses but counts as having nothing to offer, which is why it does not replace
    // a stored list.
    EXPECT_FALSE(empty->HasValue());
}

// --- the menu's buttons ------------------------------------------------------------

TEST_F(MenuManagerTest, UnlockedButtonsShowThumbnailsAndLockedOnesThePadlock) {
    // The menu must hide the overlay itself when it is shown.
    overlay->SetActive(true);  // left over from a level
    ShowMenu(3);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(label->text(), "3/10");
    for (int j = 0; j < kLevels; ++j) {
        eng::Button* b = buttons[static_cast<std::size_t>(j)];
        // Slots count from 0, so progress 3 unlocks buttons 0, 1 and 2, and button 3 is the first
        // with a padlock.
        const bool unlocked = j < 3;
        // A button's children are switched together, so a locked button shows nothing but its own
        // Image.
        for (eng::Transform* child : b->transform().children())
            EXPECT_EQ(child->gameObject().activeSelf(), unlocked) << "button " << j << " child " << child->gameObject().name;
        // The padlock replaces the sprite of the button's own Image, so the frame has to be put
        // back when the level is unlocked later.
        EXPECT_EQ(b->GetComponent<eng::Image>()->sprite(), unlocked ? frame : padlock) << "button " << j;
        if (unlocked) {
            EXPECT_EQ(ThumbOf(b)->sprite(), thumbs[static_cast<std::size_t>(j)]) << "button " << j;
        }
    }

    // Level 4 unlocked; the menu shown again: its button gets its frame back.
    Prefs::SetInt("LevelActived", 4);
    // The stored progress is applied when the menu is shown, so the object is switched off and on
    // to have it read again.
    menuObject->SetActive(false);
    menuObject->SetActive(true);
    EXPECT_EQ(label->text(), "4/10");
    // Button 3 opens level 4. It had the padlock a moment ago, so this catches a menu that turns
    // the children on but forgets the frame.
    EXPECT_EQ(buttons[3]->GetComponent<eng::Image>()->sprite(), frame);
    EXPECT_EQ(ThumbOf(buttons[3])->sprite(), thumbs[3]);
    EXPECT_TRUE(buttons[3]->transform().GetChild(1)->gameObject().activeSelf());
    // Level 5 stays locked: the redraw unlocks no more than the stored number.
    EXPECT_EQ(buttons[4]->GetComponent<eng::Image>()->sprite(), padlock);
}

// --- opening levels ------------------------------------------------------------------

struct RefusedCase {
    const char* name;
    int levelActived;
    // Can point into kSkipsSlot1, which lives as long as the program, so the pointer stays good
    // while the table runs.
    const char* list;  // served list; "none": the catalogue is never built
    // The number passed to OpenLevel, counted from 1. Level 2 is therefore slot 1, the one
    // kSkipsSlot1 leaves empty.
    int level;
    const char* wantError;  // "" for a locked level: no error, just nothing
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The rows differ in why the level is refused; the side effects expected of the call are the same
// for all.
class RefusedOpenTable : public MenuManagerTest, public ::testing::WithParamInterface<RefusedCase> {};

// OpenLevel does part of its work before it decides: the music, the event type and the ad request
// are handled even when no level opens. Moving the refusal ahead of those steps would fail this
// table.
TEST_P(RefusedOpenTable, StopsTheMusicAndAsksForTheAdButOpensNothing) {
    const RefusedCase& c = GetParam();
    WakeManagers();
    Frames(1);  // the music starts
    // Without music playing here, the later check that it stopped would prove nothing.
    ASSERT_TRUE(music->isPlaying());
    Prefs::SetInt("LevelActived", c.levelActived);
    if (std::string(c.list) != "none") menu->ConvertDataLevels(c.list);
    // In the "none" row the menu is shown with a catalogue that was never built.
    menuObject->SetActive(true);
    // Set to an event so that the reset to the main game's empty type can be seen.
    gm->typeEvent = "Halloween";

    // Capturing begins after the setup, so the checks see only what OpenLevel logs.
    eng::LogCapture log;
    menu->OpenLevel(c.level);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(audio->pauseMusic);
    EXPECT_EQ(gm->typeEvent, "");
    // The request is made although nothing opens, because it belongs to the tap on the tile.
    EXPECT_EQ(LastRequest(*ads), "interstitial uimenu_thumail");
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(menuObject->activeSelf()) << "the menu stays";
    // A refused level must not be reported as started.
    EXPECT_EQ(Reports(), "");
    if (*c.wantError) {
        EXPECT_TRUE(log.ContainsError(c.wantError)) << c.wantError;
    } else {
        // A locked level is an ordinary tap, so it is refused without an error, unlike a number or
        // slot the catalogue does not have.
        EXPECT_FALSE(log.ContainsError(""));
    }
}

INSTANTIATE_TEST_SUITE_P(
    MenuManager, RefusedOpenTable,
    ::testing::Values(RefusedCase{"Locked", 3, "", 4, ""},
                      RefusedCase{"Zero", 3, "", 0, "OpenLevel: level 0 is not in the catalogue"},
                      RefusedCase{"Negative", 3, "", -2, "OpenLevel: level -2 is not in the catalogue"},
                      RefusedCase{"EmptySlot", 3, kSkipsSlot1.c_str(), 2, "OpenLevel: level 2 is not in the catalogue"},
                      RefusedCase{"EmptyCatalogue", 1, "none", 1, "OpenLevel: level 1 is not in the catalogue"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// Follows a successful open from the copy to the switched screens, the report and the stored
// level, then opens a second level for the canvas and the stored key.
TEST_F(MenuManagerTest, OpeningALevelPlacesACopyUnderThePlayAreaAndHidesTheMenu) {
    WakeManagers();
    ShowMenu(3);
    menuCanvas->SetActive(true);

    menu->OpenLevel(2);
    std::vector<eng::GameObject*> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    eng::GameObject* copy = copies[0];
    // Level 2 is slot 1, which holds template Level1 in the built-in list, and a copy's name gets
    // "(Clone)" added.
    EXPECT_EQ(copy->name, "Level1(Clone)");
    // The game manager holds the copy so that it can destroy it later; leaving the level goes
    // through that reference.
    EXPECT_EQ(gm->currentLevelObject.get(), copy);
    EXPECT_TRUE(copy->activeInHierarchy());
    const eng::Vec3 p = copy->transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5f);  // the menu object's position, kept under the scaled play area
    EXPECT_NEAR(p.y, 2, 1e-5f);
    // Differs from a random level, whose copy is set to scale 1.
    EXPECT_NEAR(copy->transform().localScale().x, 0.5f, 1e-6f) << "the template's own scale";
    EXPECT_FALSE(menuObject->activeSelf());
    EXPECT_FALSE(menuCanvas->activeSelf());
    EXPECT_TRUE(overlay->activeSelf());
    // The reported number is one more than the level number, so level 2 is reported as 3.
    EXPECT_EQ(Reports(), "Start 3");
    EXPECT_EQ(menu->currentLevel(), 2);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 1) << "a fresh install stores 1 whatever level opened";
    EXPECT_EQ(LastRequest(*ads), "interstitial uimenu_thumail");

    // Back to the menu, then level 3, whose template has its own canvas.
    gm->DestroyCurrentLevel();
    menuObject->SetActive(true);
    menu->OpenLevel(3);
    ASSERT_TRUE(gm->currentLevelObject);
    EXPECT_EQ(gm->currentLevelObject->name, "Level2(Clone)");
    // The search includes inactive children, so the canvas is found wherever the template keeps
    // it.
    auto* canvas = gm->currentLevelObject->GetComponentInChildren<eng::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    // The copy's canvas must be given the scene's camera when the level opens.
    EXPECT_EQ(canvas->worldCamera.get(), camera);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 3) << "the key exists now";
}

// ReloadLevel goes on to open the level, which adds the Start after the Replay. For level 3 both
// carry 3 + 1 = 4.
TEST_F(MenuManagerTest, ReplayReportsReplayThenStart) {
    WakeManagers();
    ShowMenu(3);
    menu->ReloadLevel(3);
    EXPECT_EQ(Reports(), "Replay 4, Start 4");
    ASSERT_TRUE(gm->currentLevelObject);
    EXPECT_EQ(gm->currentLevelObject->name, "Level2(Clone)");
}

// Level number 11, one past the ten in the catalogue, asks for a random level. The test looks at
// the range of the draw, at the copy and at replaying, which has to bring back the drawn level and
// not a new one.
TEST_F(MenuManagerTest, AfterTheLastLevelARandomLevelAmongAllButTheLastOpens) {
    WakeManagers();
    ShowMenu(kLevels);
    std::set<int> drawn;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Fixed seeds make the sixty draws the same on each run, so the checks on their spread
        // cannot fail by chance.
        eng::Random::InitState(seed);
        // Each open hides the menu, so it is shown again for the next round.
        menuObject->SetActive(true);
        menu->OpenLevel(kLevels + 1);
        const int slot = menu->randomIndexLevel();
        drawn.insert(slot);
        ASSERT_TRUE(gm->currentLevelObject) << "seed " << seed;
        // The built-in list puts template n in slot n, so the name shows that the slot reported is
        // the one opened.
        EXPECT_EQ(gm->currentLevelObject->name, "Level" + std::to_string(slot) + "(Clone)");
        EXPECT_NEAR(gm->currentLevelObject->transform().localScale().x, 1, 1e-6f) << "random copies get scale 1";
        // The number stored is 11, not the drawn slot plus one, so the stored value still says
        // that the last level was passed.
        EXPECT_EQ(Prefs::GetInt("CurrentLevel"), kLevels + 1);
        EXPECT_FALSE(menuObject->activeSelf());
        // Clears the copy so that the next round does not run into it.
        gm->DestroyCurrentLevel();
    }
    EXPECT_EQ(Reports(), "") << "a random level is not reported";
    EXPECT_EQ(*drawn.begin(), 0);
    // With ten levels the highest slot is 9, so the greatest one drawn must be 8.
    EXPECT_EQ(*drawn.rbegin(), kLevels - 2) << "slots 0..8: the last slot is never drawn";
    // At least six different slots in sixty draws rules out a draw stuck on a few values.
    EXPECT_GE(drawn.size(), 6u);

    // Replaying it re-creates the same slot, also through ReloadLevel(count + 1).
    menuObject->SetActive(true);
    menu->OpenLevel(kLevels + 1);
    const std::string name = gm->currentLevelObject->name;
    // Read again after the reload, which relies on the replaced copy being only switched off at
    // first and removed in a later frame.
    eng::GameObject* first = gm->currentLevelObject.get();
    menu->ReloadRandomLevel();
    EXPECT_FALSE(first->activeSelf()) << "the old copy is out at once";
    ASSERT_TRUE(gm->currentLevelObject);
    // The old object still exists at this point, so a different address really means a new copy.
    EXPECT_NE(gm->currentLevelObject.get(), first);
    EXPECT_EQ(gm->currentLevelObject->name, name);
    // The random number is accepted here too and leads to the same slot, since the name is
    // unchanged.
    menu->ReloadLevel(kLevels + 1);
    EXPECT_EQ(gm->currentLevelObject->name, name);
    // The random replays add a single line, 11 + 1 = 12, from ReloadLevel. ReloadRandomLevel
    // reports nothing, and there is no Start.
    EXPECT_EQ(Reports(), "Replay 12");
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), kLevels + 1);
    // One frame lets the replaced copies go, leaving just the last one.
    Frames(1);
    EXPECT_EQ(Copies().size(), 1u);
}

// Covers the two sizes at which "all but the last" leaves nothing to draw from.
TEST_F(MenuManagerTest, RandomLevelOfOneLevelIsSlotZeroAndOfNoneIsRefused) {
    WakeManagers();
    pp::MenuManager* one = NewMenu("OneLevel");
    // Template 4 in slot 0: the differing numbers show that the name below comes from the template
    // while the index is the slot.
    one->ConvertDataLevels(R"({"dataLevels":[{"indexLevelInResources":4,"currentIndexLevel":0}]})");
    one->OpenRandomLevel();
    EXPECT_EQ(one->randomIndexLevel(), 0);
    ASSERT_TRUE(gm->currentLevelObject);
    EXPECT_EQ(gm->currentLevelObject->name, "Level4(Clone)");
    // The count plus one again: one level gives 2.
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 2);
    // Clears the reference, so the final check can tell that the empty menu opened nothing.
    gm->DestroyCurrentLevel();

    // ConvertDataLevels is not called on this menu, so its catalogue is empty.
    pp::MenuManager* none = NewMenu("NoLevels");
    eng::LogCapture log;
    none->OpenRandomLevel();
    EXPECT_TRUE(log.ContainsError("OpenRandomLevel: the catalogue is empty"));
    EXPECT_FALSE(gm->currentLevelObject);
}

// --- scene-data checks --------------------------------------------------------------

// A menu of 3 buttons over 2 templates, with the game manager's screens.
constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Managers", "components": [{"type": "GameManager",
    "fields": {"UIWinState": {"ref": "win"}, "UIPauseGame": {"ref": "pause"}}}]},
  {"name": "WinScreen", "id": "win", "active": false, "components": [{"type": "UIWinState"}]},
  {"name": "PauseScreen", "id": "pause", "active": false, "components": [{"type": "UIPauseGame"}]},
  {"name": "PlayArea", "id": "playArea", "transform": {"position": [0, 0, 0]}},
  {"name": "MenuObject", "id": "menu", "active": false, "components": [{"type": "MenuManager", "id": "mm", "fields": {
    "scalerTransform": {"ref": "playArea"},
    "levelButtons": [{"ref": "b1"}, {"ref": "b2"}, {"ref": "b3"}],
    "levelTemplates": [{"template": "levels/tiny_a.json"}, {"template": "levels/tiny_b.json"}],
    "spriteThumnailLevel": ["art/thumb.png", "art/thumb.png"],
    "dataListLevelDefault": {"dataLevels": [
      {"indexLevelInResources": 1, "currentIndexLevel": 0},
      {"indexLevelInResources": 0, "currentIndexLevel": 1}]}}}]},
  {"name": "MenuCanvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Tile1", "id": "b1", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "menu"}, "method": "OpenLevel", "argument": "Int", "int": 1}]}}],
     "children": [{"name": "Thumb", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
    {"name": "Tile2", "id": "b2", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "mm"}, "method": "OpenLevel", "argument": "Int", "int": 2}]}}],
     "children": [{"name": "Thumb", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
    {"name": "Tile3", "id": "b3", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"},
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "menu"}, "method": "OpenLevel", "argument": "Int", "int": 3}]}}],
     "children": [{"name": "Thumb", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]}]}
]})";

struct CheckCase {
    const char* name;
    // The first match is replaced, so a snippet must be long enough to mean one place. The
    // thumbnail row runs on into Tile2's name and so can fit only Tile1's children.
    const char* find;
    const char* replace;
    // The field part includes the index, as in levelButtons[2], so a row also checks which entry
    // is blamed.
    const char* want;  // "Component.field: message" fragment; "" for a clean file
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Points the asset root at the fixture folder, where the scene's small templates and the thumbnail
// are found, and restores it after each row.
class MenuCheckTable : public ::testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override {
        oldRoot_ = eng::Assets::root();
        eng::Assets::setRoot(PP_TEST_FIXTURES "/game/catalogue");
    }
    void TearDown() override {
        eng::Assets::setRoot(oldRoot_);
        // The templates came from the fixture folder, so they are dropped before another test
        // loads under a different root.
        eng::TemplateCache::Clear();
    }
    std::string oldRoot_;
};

// Breaks one rule of a sound scene per row and expects exactly one complaint. The Clean row shows
// that the scene itself has none, including that a button may target either the menu's object or
// its component, since the tiles use both.
TEST_P(MenuCheckTable, RefusesEachBrokenRuleByField) {
    const CheckCase& c = GetParam();
    std::string text = kMenuScene;
    if (*c.find) {
        const std::size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos) << c.find;
        text.replace(at, std::string(c.find).size(), c.replace);
    }
    eng::World world;
    eng::SceneLoadOptions options;
    // Without waking, the errors come from loading and the validate hooks and not from the
    // managers starting up.
    options.wake = false;
    options.runValidateHooks = true;
    eng::SceneLoadResult r = eng::SceneLoader::LoadText(text, "menu.json", world, options);
    // Only this package's checks: the screens' own classes have theirs.
    std::string got;
    for (const eng::SceneError& e : r.errors)
        if (e.component == "GameManager" || e.component == "MenuManager") got += e.component + "." + e.field + ": " + e.message + "\n";
    if (!*c.want) {
        EXPECT_EQ(got, "");
    } else {
        EXPECT_NE(got.find(c.want), std::string::npos) << "want: " << c.want << "\ngot:\n" << got;
        // Each error adds one line to got, so counting line ends counts errors. A second one would
        // mean that the edit, or one of the checks, touches more than the rule under test.
        EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 1) << got;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MenuManager, MenuCheckTable,
    ::testing::Values(
        CheckCase{"Clean", "", "", ""},
        CheckCase{"TemplateIndexOutOfRange", R"("indexLevelInResources": 1,)", R"("indexLevelInResources": 2,)",
                  "MenuManager.dataListLevelDefault.dataLevels[0].indexLevelInResources: 2 is outside the 2 level templates"},
        CheckCase{"SlotGivenTwice", R"("currentIndexLevel": 1})", R"("currentIndexLevel": 0})",
                  "MenuManager.dataListLevelDefault.dataLevels[1].currentIndexLevel: slot 0 is given twice"},
        CheckCase{"SlotOutsideTheCatalogue", R"("currentIndexLevel": 1})", R"("currentIndexLevel": 2})",
                  "MenuManager.dataListLevelDefault.dataLevels[1].currentIndexLevel: slot 2 is outside the catalogue's slots 0..1"},
        CheckCase{"ThumbnailPerTemplate", R"(["art/thumb.png", "art/thumb.png"])", R"(["art/thumb.png"])",
                  "MenuManager.spriteThumnailLevel: 1 thumbnails for 2 level templates"},
        CheckCase{"ButtonOpensTheWrongLevel", R"("int": 3)", R"("int": 4)",
                  "MenuManager.levelButtons[2]: button 'MenuCanvas/Tile3' must call OpenLevel(3) on this menu"},
        CheckCase{"ButtonWithoutAThumbnailImage",
                  R"("children": [{"name": "Thumb", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}]}]},
    {"name": "Tile2")",
                  R"("children": [{"name": "Thumb", "transform": {"type": "RectTransform"}}]},
    {"name": "Tile2")",
                  "MenuManager.levelButtons[0]: button 'MenuCanvas/Tile1' needs an Image on its first child"},
        CheckCase{"ActiveTemplate", "levels/tiny_b.json", "levels/tiny_active.json",
                  "MenuManager.levelTemplates[1]: template 'tiny_active' must be inactive"},
        CheckCase{"WinScreenWithoutItsComponent", R"("active": false, "components": [{"type": "UIWinState"}])",
                  R"("active": false)", "GameManager.UIWinState: object 'WinScreen' has no UIWinState component"},
        CheckCase{"PlayAreaOffTheOrigin", R"("transform": {"position": [0, 0, 0]})", R"("transform": {"position": [0, 1, 0]})",
                  "MenuManager.scalerTransform: the play area 'PlayArea' must sit at the origin, unrotated, at scale 1"},
        CheckCase{"PlayAreaNotSet", R"("scalerTransform": {"ref": "playArea"},)", "",
                  "MenuManager.scalerTransform: is required: not set"},
        CheckCase{"PauseScreenNotSet", R"("UIPauseGame": {"ref": "pause"})", R"("UIPauseGame": null)",
                  "GameManager.UIPauseGame: is required: not set"}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

}  // namespace
