// Where the player's data folder is, and that it gets created.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "support/Files.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Sets (or unsets, with nullptr) an environment variable for one test.
class EnvGuard {
public:
    // Only the pointer to the name is kept, so it must outlive the guard, as a string literal
    // does. The value is used here and not stored.
    EnvGuard(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change. An empty `old_` means the variable was not
        // set, which differs from being set to empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvGuard() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct DataDirTest : testing::Test {
    void SetUp() override {
        // An empty override means none; clearing it before and after keeps one test's folder out
        // of the next.
        DataDir::SetOverride("");
    }
    void TearDown() override {
        DataDir::SetOverride("");
    }
    testkit::TempDir tmp{"pp-datadir"};
};

}  // namespace

TEST_F(DataDirTest, ResolvesFromTheEnvironmentUnlessOverridden) {
    struct Case { const char* xdg; const char* home; std::string expected; };
    const std::string t = tmp.string();
    const Case cases[] = {
        {"/data/xdg", "/home/ana", "/data/xdg/pocket-puzzles"},
        {nullptr, "/home/ana", "/home/ana/.local/share/pocket-puzzles"},
        {"", "/home/ana", "/home/ana/.local/share/pocket-puzzles"},
        {"relative/xdg", "/home/ana", "/home/ana/.local/share/pocket-puzzles"},  // relative values are ignored
    };
    for (const auto& c : cases) {
        // The guards live for one pass of the loop, so each case starts from the original
        // environment.
        EnvGuard xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DataDir::Resolve(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    {
        // No HOME at all: the account's home folder from the user database.
        EnvGuard xdg("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
        // The account's folder differs between machines, so only the ending can be checked.
        std::string resolved = DataDir::Resolve();
        EXPECT_TRUE(resolved.ends_with("/.local/share/pocket-puzzles")) << resolved;
    }
    EnvGuard xdg("XDG_DATA_HOME", "/data/xdg");
    DataDir::SetOverride(t + "/custom");
    EXPECT_EQ(DataDir::Resolve(), t + "/custom");
    DataDir::SetOverride("");
    EXPECT_EQ(DataDir::Resolve(), "/data/xdg/pocket-puzzles");
}

TEST_F(DataDirTest, PathCreatesTheFolderOrReportsWhyItCannot) {
    EnvGuard xdg("XDG_DATA_HOME", (tmp / "share").c_str());
    std::string path = DataDir::Path();
    EXPECT_EQ(path, (tmp / "share" / "pocket-puzzles").string());
    EXPECT_TRUE(fs::is_directory(path));

    // The temporary stream closes at once, leaving a plain file where the override needs a parent
    // folder.
    std::ofstream(tmp / "blocker") << "a file, not a folder";
    DataDir::SetOverride((tmp / "blocker" / "data").string());
    // Keeps the expected error off the console; the capture still receives it.
    LogSystem::SetConsoleEnabled(false);
    LogCapture capture;
    // An empty path is how failure is reported to the caller.
    EXPECT_EQ(DataDir::Path(), "");
    LogSystem::SetConsoleEnabled(true);
    EXPECT_TRUE(capture.ContainsError((tmp / "blocker" / "data").string()));
}
