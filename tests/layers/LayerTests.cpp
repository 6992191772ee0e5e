// The layer check: every include in engine/, services/, game/ and app/ must
// point at its own layer or one below it (docs/layers.md):
//   app -> game -> services -> engine, and engine/core at the very bottom;
//   inside game: mechanics < native < ads < flow < levels, where mechanics
//   uses the engine alone.
// A failure names the file, the line and the rule it breaks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The game's sub-layers, lowest first. A folder of game/ that is not listed
// has no place yet and fails the check until it is given one here.
const std::vector<std::string> kGameOrder = {"mechanics", "native", "ads", "flow", "levels"};

struct Violation {
    std::string file;  // relative to the scanned root, '/'-separated
    int line = 0;
    std::string include;
    std::string rule;

    std::string text() const { return file + ":" + std::to_string(line) + ": includes \"" + include + "\": " + rule; }
};

// An include the rules forbid that stays until another change lands.
struct Allowed {
    std::string file;
    std::string include;
};

// "engine/core", "engine", "services", "game/<sub>", "app", or "" for paths
// outside the layers (system headers, tests, tools).
std::string Zone(const std::string& rel) {
    const auto slash = rel.find('/');
    const std::string top = rel.substr(0, slash);
    if (top == "app" || top == "services") return top;
    if (top == "engine") return rel.rfind("engine/core/", 0) == 0 ? "engine/core" : "engine";
    if (top == "game") {
        if (slash == std::string::npos) return "game/";
        const auto next = rel.find('/', slash + 1);
        if (next == std::string::npos) return "game/";  // a file directly in game/
        return "game/" + rel.substr(slash + 1, next - slash - 1);
    }
    return "";
}

int GameRank(const std::string& zone) {
    const auto it = std::find(kGameOrder.begin(), kGameOrder.end(), zone.substr(5));
    return it == kGameOrder.end() ? -1 : static_cast<int>(it - kGameOrder.begin());
}

bool IsEngine(const std::string& zone) { return zone == "engine" || zone == "engine/core"; }

// Empty when `from` may include `to`; otherwise the rule it breaks.
std::string Rule(const std::string& from, const std::string& to) {
    if (to.empty() || from == "app") return {};
    if (from == "engine/core") return to == "engine/core" ? "" : "engine/core includes only engine/core";
    if (from == "engine") return IsEngine(to) ? "" : "engine includes only engine";
    if (from == "services")
        return IsEngine(to) || to == "services" ? "" : "services includes only services and engine";
    // game/<sub>
    if (GameRank(from) < 0)
        return from + " has no place in the order of game's sub-layers (tests/layers/LayerTests.cpp, docs/layers.md)";
    if (from == "game/mechanics")
        return IsEngine(to) || to == "game/mechanics" ? "" : "game/mechanics includes only engine and game/mechanics";
    if (IsEngine(to) || to == "services") return {};
    if (to.rfind("game/", 0) == 0) {
        const int rank = GameRank(to);
        if (rank < 0) return to + " has no place in the order of game's sub-layers";
        if (rank <= GameRank(from)) return {};
        return from + " may not include " + to + " (game: mechanics < native < ads < flow < levels)";
    }
    return "game includes only game, services and engine";
}

std::vector<Violation> CheckLayers(const fs::path& root, const std::vector<Allowed>& allowed = {}) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*[<"]([^">]+)[">])re");
    std::vector<Violation> out;
    std::vector<fs::path> files;
    for (const char* top : {"engine", "services", "game", "app"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl"))
                files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const std::string rel = fs::relative(path, root).generic_string();
        const std::string from = Zone(rel);
        std::ifstream in(path);
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (!std::regex_search(text, m, kInclude)) continue;
            const std::string include = m[1];
            // Project includes are written from the root; a bare name is a
            // system header or a file next to this one (same layer).
            const std::string rule = Rule(from, Zone(include));
            if (rule.empty()) continue;
            const bool waived = std::any_of(allowed.begin(), allowed.end(),
                                            [&](const Allowed& a) { return a.file == rel && a.include == include; });
            if (!waived) out.push_back({rel, line, include, rule});
        }
    }
    return out;
}

TEST(LayerCheck, TheSourceTreeIncludesOnlyDownward) {
    const auto found = CheckLayers(PP_SOURCE_DIR, {});
    for (const Violation& v : found) ADD_FAILURE() << v.text();
    EXPECT_TRUE(found.empty()) << found.size() << " include(s) point up a layer";
}

// tests/fixtures/layers holds a small tree with one include of each kind
// that must be caught, next to includes that are fine.
TEST(LayerCheck, TheFixtureTreeIsCaughtFileByFileAndLineByLine) {
    std::vector<std::string> got;
    for (const Violation& v : CheckLayers(fs::path(PP_TEST_FIXTURES) / "layers")) got.push_back(v.text());
    const std::vector<std::string> want = {
        "engine/core/Clock.h:5: includes \"engine/render/Draw.h\": engine/core includes only engine/core",
        "engine/render/Draw.cpp:4: includes \"services/Store.h\": engine includes only engine",
        "game/ads/Banner.cpp:3: includes \"game/flow/Menu.h\": game/ads may not include game/flow"
        " (game: mechanics < native < ads < flow < levels)",
        "game/ads/Banner.cpp:4: includes \"app/Runner.h\": game includes only game, services and engine",
        "game/extras/Extra.cpp:1: includes \"engine/core/Clock.h\": game/extras has no place in the order of"
        " game's sub-layers (tests/layers/LayerTests.cpp, docs/layers.md)",
        // an angle-bracket include is caught too (and reported in quotes)
        "game/flow/Menu.h:4: includes \"game/levels/Level.h\": game/flow may not include game/levels"
        " (game: mechanics < native < ads < flow < levels)",
        "game/mechanics/Piece.cpp:4: includes \"services/Store.h\": game/mechanics includes only engine and"
        " game/mechanics",
        "services/Store.h:3: includes \"app/Runner.h\": services includes only services and engine",
    };
    EXPECT_EQ(got, want);
}

TEST(LayerCheck, AnAllowedIncludeIsWaivedOnlyForThatFileAndHeader) {
    const fs::path root = fs::path(PP_TEST_FIXTURES) / "layers";
    const auto all = CheckLayers(root);
    const auto waived = CheckLayers(root, {{"services/Store.h", "app/Runner.h"}, {"game/ads/Banner.cpp", "app/Other.h"}});
    ASSERT_EQ(waived.size() + 1, all.size());
    for (const Violation& v : waived) EXPECT_NE(v.file, "services/Store.h") << v.text();
}

}  // namespace
