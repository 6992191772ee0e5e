// Every scene and template file of the project passes the validator; the
// validator itself is checked on the fixture tree under tests/fixtures/scenes.

#include <gtest/gtest.h>

#include <map>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/Validator.h"
#include "support/SceneTestTypes.h"

using namespace eng;

namespace {

// Switches the process-wide asset root for the lifetime of a scope. The destructor puts the old
// root back even when a fatal assertion leaves the test early.
class AssetsRoot {
public:
    // The initializer list runs before the body, so old_ holds the previous root before it is
    // replaced.
    explicit AssetsRoot(const std::string& dir) : old_(Assets::root()) { Assets::setRoot(dir); }
    ~AssetsRoot() { Assets::setRoot(old_); }

private:
    std::string old_;
};

}  // namespace

TEST(SceneFiles, EveryProjectSceneAndTemplateIsValid) {
    AssetsRoot root(PP_SOURCE_ASSETS_DIR);
    ValidationReport report = Validator::ValidateAssets();
    // ADD_FAILURE does not stop the test, so a single run lists every error found.
    for (const SceneError& e : report.errors) ADD_FAILURE() << e.what();
    // The project ships scenes (the showcase at least): none found means the walk is broken.
    EXPECT_FALSE(report.files.empty()) << "no scene files found under " << PP_SOURCE_ASSETS_DIR;
    std::cout << "validated " << report.files.size() << " scene and template files under " << PP_SOURCE_ASSETS_DIR << "\n";
}

TEST(SceneFiles, TheValidatorLocatesEveryFaultOfTheFixtureTree) {
    AssetsRoot root(PP_TEST_FIXTURES "/scenes");
    // Set up before validating, so the checks at the end can tell whether validation replaced the
    // current world or put objects into it.
    World current;
    ValidationReport report = Validator::ValidateAssets();
    // Compares the complete list in order, with paths relative to the root; a file added to the
    // fixture tree has to be added here too.
    EXPECT_EQ(report.files, (std::vector<std::string>{"broken/cycle_a.json", "broken/cycle_b.json", "broken/negative.json",
                                                      "broken/syntax.json", "broken/typo.json", "levels/cup.json",
                                                      "levels/rack.json", "scenes/board.json"}));
    // Joins a file's messages into one text, because broken/typo.json has several faults and each
    // is searched for separately.
    std::map<std::string, std::string> byFile;
    for (const SceneError& e : report.errors) byFile[e.file] += e.what() + "\n";
    // The sound files have no faults; every broken one has its own.
    EXPECT_EQ(byFile.count("levels/cup.json") + byFile.count("levels/rack.json") + byFile.count("scenes/board.json"), 0u);
    // A cycle is reported once for each file in it, with the chain starting at that file: a, b, a
    // for cycle_a and b, a, b for cycle_b.
    const std::pair<const char*, const char*> expected[] = {
        {"broken/negative.json", "broken/negative.json: object 'Wheel': component 'scenetest::Spinner': field 'speed': must not be negative"},
        {"broken/syntax.json", "broken/syntax.json: invalid JSON: parse error at line 1"},
        {"broken/cycle_a.json", "the template refers to itself (broken/cycle_a.json -> broken/cycle_b.json -> broken/cycle_a.json)"},
        {"broken/cycle_b.json", "the template refers to itself (broken/cycle_b.json -> broken/cycle_a.json -> broken/cycle_b.json)"},
        {"broken/typo.json", "object 'Root': component 'scenetest::Spiner': unknown component class"},
        {"broken/typo.json", "object 'Root/Cup': component 'scenetest::Base': 'scenetest::Base' is an abstract class"},
        {"broken/typo.json", "field 'target': dangling reference"},
        {"broken/typo.json", "field 'notes': missing asset"},
        {"broken/typo.json", "duplicate id \"root\""},
    };
    for (const auto& [file, text] : expected)
        EXPECT_NE(byFile[file].find(text), std::string::npos) << "want: " << text << "\ngot:\n" << byFile[file];

    // Validation works in a world of its own.
    EXPECT_EQ(&World::current(), &current);
    EXPECT_EQ(current.objectCount(), 0u);
}

TEST(SceneFiles, ScenesAndTemplatesAreToldApartByFolder) {
    // A "scenes" folder marks a scene even when nested, as in events/scenes/halloween.json. The
    // files need not exist for this check.
    EXPECT_FALSE(Validator::IsTemplatePath("scenes/main.json"));
    EXPECT_FALSE(Validator::IsTemplatePath("events/scenes/halloween.json"));
    EXPECT_TRUE(Validator::IsTemplatePath("levels/cups.json"));
    EXPECT_TRUE(Validator::IsTemplatePath("effects/splash.json"));

    // A scene may have several roots; a template may not.
    AssetsRoot root(PP_TEST_FIXTURES "/scenes");
    // The second argument says whether to validate as a template. The same file passes one way and
    // fails the other, so the flag alone makes the difference.
    EXPECT_TRUE(Validator::ValidateFile("scenes/board.json", false).empty());
    auto asTemplate = Validator::ValidateFile("scenes/board.json", true);
    // Fatal, since the next line reads element 0.
    ASSERT_EQ(asTemplate.size(), 1u);
    EXPECT_NE(asTemplate[0].what().find("a template has exactly one object"), std::string::npos);
}
