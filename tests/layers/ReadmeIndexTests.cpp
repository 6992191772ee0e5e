// The README's layout table and docs list follow the tree: every folder it
// names exists, every doc it names exists, and every doc in docs/ is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReadmeRoot = PP_SOURCE_DIR;

std::set<std::string> ReadmeMatches(const std::regex& pattern) {
    const std::string text = testkit::ReadFile(kReadmeRoot / "README.md");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

TEST(ReadmeIndex, NamesEveryDocAndOnlyDocsThatExist) {
    const std::set<std::string> named = ReadmeMatches(std::regex(R"(`(docs/[A-Za-z0-9_-]+\.md)`)"));
    ASSERT_FALSE(named.empty());
    for (const std::string& doc : named) EXPECT_TRUE(fs::is_regular_file(kReadmeRoot / doc)) << "README names " << doc;
    for (const fs::directory_entry& e : fs::directory_iterator(kReadmeRoot / "docs")) {
        if (e.path().extension() != ".md") continue;
        const std::string rel = "docs/" + e.path().filename().string();
        EXPECT_TRUE(named.count(rel)) << rel << " is not in the README's list of docs";
    }
}

TEST(ReadmeIndex, EveryFolderOfTheLayoutTableExists) {
    // Rows of the layout table start with a backticked folder: | `game/flow/` | ...
    const std::set<std::string> folders = ReadmeMatches(std::regex(R"(\n\| `([a-z_]+(?:/[a-z_]+)*/)` \|)"));
    ASSERT_GE(folders.size(), 10u);
    for (const std::string& f : folders) EXPECT_TRUE(fs::is_directory(kReadmeRoot / f)) << "README's layout names " << f;
    // And every top folder of the game's own code has its row.
    for (const char* top : {"engine/", "services/", "game/", "app/", "assets/", "tests/", "docs/", "scripts/"}) {
        bool covered = false;
        for (const std::string& f : folders) covered = covered || f.rfind(top, 0) == 0;
        EXPECT_TRUE(covered) << top << " has no row in the README's layout";
    }
    for (const fs::directory_entry& e : fs::directory_iterator(kReadmeRoot / "game"))
        if (e.is_directory())
            EXPECT_TRUE(folders.count("game/" + e.path().filename().string() + "/"))
                << "game/" << e.path().filename().string() << "/ has no row in the README's layout";
}

}  // namespace
