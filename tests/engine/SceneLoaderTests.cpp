// Loading scene and template files: building, references, waking, and the
// errors of broken files (which must leave nothing behind).

#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Serialize.h"
#include "engine/scene/TemplateCache.h"
#include "support/SceneFixtureTest.h"
#include "support/SceneTestTypes.h"

using namespace eng;
using scenetest::CallLog;
using scenetest::Counter;
using scenetest::Spinner;

namespace {

// Adds one helper to the shared scene fixture, so a test can load a scene written inline as JSON
// as well as one from the fixture files. Both kinds of load build into the fixture's own world,
// which the tests then inspect for objects, components and counts.
class SceneLoaderTest : public scenetest::SceneFixtureTest {
protected:
    // Waking is tied to the kind of load: a scene is woken and a template is not. The name
    // "inline.json" is what the loader puts at the front of its messages, so expected texts that
    // begin with a file name depend on it.
    SceneLoadResult Text(const std::string& json, bool isTemplate = false) {
        SceneLoadOptions o;
        o.isTemplate = isTemplate;
        o.wake = !isTemplate;
        return SceneLoader::LoadText(json, "inline.json", world, o);
    }
};

}  // namespace

TEST_F(SceneLoaderTest, BuildsObjectsComponentsAndReferences) {
    SceneLoadResult r = SceneLoader::LoadScene("scenes/board.json", world);
    // Fatal on purpose, here and at the root count below: the lines that follow index the roots
    // and would read past the end after a failed load.
    ASSERT_TRUE(r.ok()) << FormatErrors(r.errors);
    ASSERT_EQ(r.roots.size(), 2u);
    GameObject* board = r.roots[0];
    GameObject* cup = world.FindByPath("Board/Cup");
    GameObject* lid = world.FindByPath("Board/Cup/Lid");
    ASSERT_TRUE(cup && lid);
    EXPECT_EQ(board->name, "Board");
    EXPECT_EQ(board->tag, "Board");
    EXPECT_EQ(board->layer, 3);
    EXPECT_EQ(cup->tag, "Untagged");
    EXPECT_EQ(board->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(board->transform().localEulerAngles().z, 90.f);  // exactly what the file says
    EXPECT_EQ(board->transform().localScale(), Vec3(2, 2, 1));
    // The second root, Shelf, is inactive in the file. The waking test relies on this, because it
    // activates the object later and watches which calls follow.
    EXPECT_FALSE(r.roots[1]->activeSelf());
    EXPECT_TRUE(board->activeInHierarchy());

    auto* spin = board->GetComponent<Spinner>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->speed, 45);
    EXPECT_EQ(spin->mode, scenetest::Mode::Spin);
    EXPECT_EQ(spin->tint, Color(1, 0, 0, 1));
    // The same kind of reference ends in different things depending on the field. A GameObject
    // field yields the object, a component field yields a component of the field's class, and an
    // explicit "component" key chooses which one when the class of the field leaves it open.
    EXPECT_EQ(spin->target.get(), cup);
    EXPECT_EQ(spin->partner.get(), spin);                                   // a component id
    EXPECT_EQ(spin->anchor.get(), &cup->transform());                       // the object's component of the field's class
    EXPECT_EQ(spin->anything.get(), cup->GetComponent<Counter>());          // picked by "component"
    ASSERT_EQ(spin->pieces.size(), 3u);
    EXPECT_EQ(spin->pieces[0].get(), cup);
    EXPECT_EQ(spin->pieces[1].get(), lid);  // a component id in a GameObject field gives its object
    // A null entry keeps its place in the list instead of being dropped, so the positions in the
    // file and in the vector stay the same: three entries give three elements.
    EXPECT_EQ(spin->pieces[2].get(), nullptr);
    // The field lies inside a nested struct, so references have to be resolved within nested
    // values too, not just in the component's direct fields.
    EXPECT_EQ(spin->tuning.focus.get(), lid);
    EXPECT_EQ(spin->tuning.count, 2);
    ASSERT_TRUE(spin->notes);
    // The final newline is part of the comparison, so the text of the asset must arrive untrimmed.
    EXPECT_EQ(spin->notes->text, "Notes for the board.\n");
    // A reference to an object later in the file is resolved too.
    EXPECT_EQ(cup->GetComponent<Counter>()->next.get(), lid->GetComponent<Counter>());
    EXPECT_EQ(cup->GetComponent<Counter>()->value, 2);
    auto* cupSpinner = cup->GetComponent<Spinner>();
    ASSERT_NE(cupSpinner, nullptr);
    // Disabled in the file but still built. This is the component that gives "Awake Cup" without a
    // matching OnEnable in the waking test.
    EXPECT_FALSE(cupSpinner->enabled());

    // References to a template point at its root, or at a component on it.
    auto* shelf = r.roots[1]->GetComponent<Spinner>();
    // The field points at the template itself, not at a copy. The comparison with
    // TemplateCache::Get further down proves it, since both give the same pointer.
    GameObject* tpl = shelf->target.get();
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(tpl->isTemplate());
    EXPECT_EQ(tpl->name, "CupTemplate");
    EXPECT_EQ(shelf->partner.get(), tpl->GetComponent<Spinner>());
    EXPECT_EQ(TemplateCache::Get(world, "levels/cup.json"), tpl);

    Json dump = DumpFields(*spin);
    // A dumped reference is written as the path of the object, a colon and the class of the
    // component, so it stays readable and does not depend on addresses.
    EXPECT_EQ(dump["anything"], "Board/Cup:scenetest::Counter");
}

TEST_F(SceneLoaderTest, WakesRootsInFileOrderOnceEverythingIsSet) {
    SceneLoadResult r = SceneLoader::LoadScene("scenes/board.json", world);
    ASSERT_TRUE(r.ok()) << FormatErrors(r.errors);
    // Awake even when disabled; nothing for the inactive Shelf or the template.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake Board", "OnEnable Board", "Awake Cup"}));
    // Shelf has not been woken at this point, which is what makes the activation at the end of the
    // test its first Awake.
    EXPECT_FALSE(r.roots[1]->GetComponent<Spinner>()->isAwake());

    // CallLog gives access to one shared list that keeps growing, so it is emptied before each
    // step. Without this the next comparison would also see the calls of the load.
    CallLog().clear();
    // Start waits for the first tick rather than running during the load. Only Board gets it: the
    // spinner on Cup is disabled and Shelf is still inactive.
    world.Tick(1.0 / 60);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Start Board"}));

    CallLog().clear();
    r.roots[1]->SetActive(true);  // woken by the loader, so activation works as for any object
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake Shelf", "OnEnable Shelf"}));
}

TEST_F(SceneLoaderTest, TemplatesLoadOnceAndNeverWake) {
    GameObject* a = TemplateCache::Get(world, "levels/cup.json");
    ASSERT_NE(a, nullptr);
    // The path is normalised before the cache is searched. "levels/../levels/./cup.json" reduces
    // to "levels/cup.json", so a different spelling must not produce a second copy.
    EXPECT_EQ(TemplateCache::Get(world, "levels/../levels/./cup.json"), a);
    EXPECT_TRUE(a->isTemplate());
    EXPECT_FALSE(a->activeInHierarchy());
    // Templates live in the world but stay out of its lookups, both by path and by type, so game
    // code searching the scene does not pick one up by accident.
    EXPECT_EQ(world.FindByPath("CupTemplate"), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Spinner>(true), nullptr);
    EXPECT_TRUE(CallLog().empty());
    auto* s = a->GetComponent<Spinner>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isAwake());
    // A reference inside the template leads to the template's own child, so references are
    // resolved even though nothing is woken.
    EXPECT_EQ(s->target.get(), &a->transform().Find("Handle")->gameObject());

    // A template naming another loads it into the same world, once.
    GameObject* rack = TemplateCache::Get(world, "levels/rack.json");
    ASSERT_NE(rack, nullptr);
    // The copy fetched directly above is reused when rack.json names the same file, so direct
    // requests and references share one cache for each world.
    EXPECT_EQ(rack->GetComponent<Spinner>()->target.get(), a);

    // Another world has its own copy.
    World other;
    GameObject* b = TemplateCache::Get(other, "levels/cup.json");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    // Makes the fixture's world the current one again while the second world still exists; that
    // one is destroyed at the end of this scope.
    world.makeCurrent();
}

TEST_F(SceneLoaderTest, BrokenFilesReportTheFaultAndBuildNothing) {
    // An object that was there before gives a baseline other than zero, so the count check catches
    // a failed load that removes existing objects as well as one that leaves its own behind.
    world.CreateGameObject("Existing");
    const std::size_t before = world.objectCount();
    // The text is matched as a part of the message, so a case can give just the fragment that
    // matters to it, or the whole path from file to field when the path itself is under test.
    struct Case {
        const char* json;
        const char* error;  // part of the first error's what()
    };
    // Unnamed objects and components are counted from 1, while list elements are counted from 0.
    // An object without a name is '#1' when it comes first, yet in [null, {"ref": "x"}] the bad
    // entry is 'pieces[1]', and the null before it is accepted. In the first case, column 28 is
    // the closing brace right after the trailing comma.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",} ]})", "inline.json: invalid JSON: parse error at line 1, column 28"},
        {R"([])", "expected an object with \"objects\" at the top, found an empty array"},
        {R"({"objects": [], "camera": 1})", "unknown top-level key \"camera\""},
        {R"({"object": []})", "unknown top-level key \"object\""},
        {R"({"objects": {}})", "expected \"objects\" to be an array"},
        {R"({"objects": [ {"id": "a"} ]})", "object '#1': missing \"name\""},
        {R"({"objects": [ {"name": "A/B"} ]})", "without '/'"},
        {R"({"objects": [ {"name": "A", "colour": 1} ]})", "object 'A': unknown key \"colour\""},
        {R"({"objects": [ {"name": "A", "layer": 32} ]})", "object 'A': field 'layer': expected an integer from 0 to 31, found 32"},
        {R"({"objects": [ {"name": "A", "active": "yes"} ]})", "field 'active': expected true or false"},
        {R"({"objects": [ {"name": "A", "tag": ""} ]})", "field 'tag': expected a non-empty string"},
        {R"({"objects": [ {"name": "A", "children": [ {"name": "B", "components": [ {"type": "Nope"} ]} ]} ]})",
         "inline.json: object 'A/B': component 'Nope': unknown component class"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "GameObject"} ]} ]})", "'GameObject' is not a component class"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Tuning"} ]} ]})", "is not a component class"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Base"} ]} ]})", "is an abstract class"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "Transform"} ]} ]})", "the transform is set with \"transform\""},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Counter", "enabled": false} ]} ]})",
         "is not a behaviour and cannot be disabled"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Counter", "feilds": {}} ]} ]})",
         "unknown key \"feilds\""},
        {R"({"objects": [ {"name": "A", "components": [ {} ]} ]})", "component '#1': missing \"type\""},
        {R"({"objects": [ {"name": "Root", "children": [ {"name": "Cup", "components": [
             {"type": "scenetest::Spinner", "fields": {"speed": "fast"}} ]} ]} ]})",
         R"(inline.json: object 'Root/Cup': component 'scenetest::Spinner': field 'speed': expected a number, found "fast")"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"sped": 1}} ]} ]})",
         "field 'sped': unknown field"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": [1]} ]} ]})",
         "expected an object with the fields of scenetest::Spinner, found an array of 1"},
        {R"({"objects": [ {"name": "A", "transform": {"position": [1]}} ]})",
         "object 'A': component 'Transform': field 'position': expected [x, y] or [x, y, z]"},
        {R"({"objects": [ {"name": "A", "transform": {"type": "scenetest::Counter"}} ]})",
         "field 'type': expected the name of a transform class"},
        {R"({"objects": [ {"name": "A", "transform": {"worldPosition": [1, 2]}} ]})", "field 'worldPosition': the field is read-only"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"target": {"ref": "b"}}} ]} ]})",
         "field 'target': dangling reference: no object or component has the id \"b\""},
        {R"({"objects": [ {"name": "A", "id": "a"}, {"name": "B", "id": "a"} ]})",
         "object 'B': duplicate id \"a\" (already used by 'A')"},
        {R"({"objects": [ {"name": "A", "id": "a", "components": [ {"type": "scenetest::Counter", "id": "a"} ]} ]})",
         "duplicate id \"a\""},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Counter", "id": "c"},
                                                        {"type": "scenetest::Spinner", "fields": {"partner": {"ref": "c"}}} ]} ]})",
         "field 'partner': expected a reference to a scenetest::Spinner, found \"c\" (a scenetest::Counter)"},
        {R"({"objects": [ {"name": "A", "id": "a", "components": [ {"type": "scenetest::Spinner", "fields": {"partner": {"ref": "b"}}} ]},
                          {"name": "B", "id": "b"} ]})",
         "found \"b\" (a GameObject without one)"},
        {R"({"objects": [ {"name": "A", "id": "a", "components": [
             {"type": "scenetest::Spinner", "fields": {"anything": {"ref": "a", "component": "scenetest::Counter"}}} ]} ]})",
         "dangling reference: \"a\" has no scenetest::Counter component"},
        {R"({"objects": [ {"name": "A", "id": "a", "components": [
             {"type": "scenetest::Spinner", "fields": {"partner": {"ref": "a", "component": "scenetest::Counter"}}} ]} ]})",
         "expected a reference to a scenetest::Spinner, found a reference to a scenetest::Counter"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"pieces": [null, {"ref": "x"}]}} ]} ]})",
         "field 'pieces[1]': dangling reference"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"target": {"template": "levels/none.json"}}} ]} ]})",
         "field 'target': template \"levels/none.json\" does not load: levels/none.json: file not found"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"target": {"template": "../../x.json"}}} ]} ]})",
         "is not a path inside the assets folder"},
        {R"({"objects": [ {"name": "A", "components": [ {"type": "scenetest::Spinner", "fields": {"notes": "texts/none.txt"}} ]} ]})",
         "field 'notes': missing asset: asset file 'texts/none.txt' not found"},
    };
    // All cases share one world, so objects left by one case would also upset the counts of the
    // later ones. The first case reported is the one to look at.
    for (const auto& c : cases) {
        SceneLoadResult r = Text(c.json);
        // Stops the test if a broken text loads, because errors[0] below needs at least one error.
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_TRUE(r.roots.empty());
        EXPECT_NE(r.errors[0].what().find(c.error), std::string::npos)
            << c.json << "\n  got:  " << r.errors[0].what() << "\n  want: " << c.error;
        EXPECT_EQ(world.objectCount(), before) << c.json;
    }
    EXPECT_TRUE(CallLog().empty());  // nothing of a broken file ever woke
}

TEST_F(SceneLoaderTest, EveryFaultOfAFileIsReportedAtOnce) {
    SceneLoadResult r = SceneLoader::LoadScene("broken/typo.json", world);
    ASSERT_FALSE(r.ok());
    std::string all = FormatErrors(r.errors);
    // The fragments are searched in the joined text, so the order of the errors does not matter. A
    // misspelt class must not hide the bad field or the dangling reference elsewhere in the file.
    for (const char* want : {
             "broken/typo.json: object 'Root': component 'scenetest::Spiner': unknown component class",
             "object 'Root': component 'scenetest::Spinner': duplicate id \"root\" (already used by 'Root')",
             "object 'Root/Cup': component 'scenetest::Base': 'scenetest::Base' is an abstract class",
             "component 'scenetest::Spinner': field 'speed': expected a number, found \"fast\"",
             "field 'target': dangling reference: no object or component has the id \"cupp\"",
             "field 'notes': missing asset",
         })
        EXPECT_NE(all.find(want), std::string::npos) << "missing: " << want << "\nin:\n" << all;
    // Six fragments and six errors: together they show that no fault is reported twice and that
    // none causes a follow-on error.
    EXPECT_EQ(r.errors.size(), 6u) << all;
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(SceneLoaderTest, TemplateRules) {
    // The same text would be a valid scene with two roots; it is refused only because it is loaded
    // as a template, where a reference to the file needs a single root to point at.
    SceneLoadResult two = Text(R"({"objects": [ {"name": "A"}, {"name": "B"} ]})", true);
    ASSERT_FALSE(two.ok());
    EXPECT_NE(two.errors[0].what().find("a template has exactly one object in \"objects\", found 2"), std::string::npos);

    std::vector<SceneError> errors;
    EXPECT_EQ(TemplateCache::Get(world, "broken/cycle_a.json", &errors), nullptr);
    std::string all = FormatErrors(errors);
    // The message spells out the chain from the file asked for back to itself: cycle_a names
    // cycle_b, which names cycle_a again. The load must end with this error instead of recursing
    // without limit.
    EXPECT_NE(all.find("the template refers to itself (broken/cycle_a.json -> broken/cycle_b.json -> broken/cycle_a.json)"),
              std::string::npos)
        << all;
    // Both files of the cycle were begun, and neither may leave objects in the world.
    EXPECT_EQ(world.objectCount(), 0u);
    // Only the null result is checked for this absolute path. LoadScene, by contrast, accepts an
    // absolute path, as the next test shows.
    EXPECT_EQ(TemplateCache::Get(world, "/etc/hosts", &errors), nullptr);
}

TEST_F(SceneLoaderTest, MissingFilesAndThrowingForm) {
    SceneLoadResult r = SceneLoader::LoadScene("scenes/none.json", world);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors[0].what().find("scenes/none.json: file not found"), std::string::npos) << r.errors[0].what();
    r = SceneLoader::LoadScene("../secrets.json", world);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors[0].what().find("is not a path inside the assets folder"), std::string::npos);

    // An absolute path is read as it is.
    r = SceneLoader::LoadScene(PP_TEST_FIXTURES "/scenes/scenes/board.json", world);
    EXPECT_TRUE(r.ok()) << FormatErrors(r.errors);

    try {
        // If this first call threw, the handler would catch it, and the check for
        // "broken/syntax.json" there would fail, so the two calls cannot be confused.
        SceneLoader::LoadSceneOrThrow("broken/negative.json", world);  // fine to load: only the validator judges speed
        SceneLoader::LoadSceneOrThrow("broken/syntax.json", world);
        FAIL() << "no error for a broken file";
    } catch (const SceneLoadError& e) {
        // The exception carries the same list of errors as the result form. Text that cannot be
        // parsed gives a single one, as there are no objects to check further.
        EXPECT_EQ(e.errors().size(), 1u);
        EXPECT_NE(std::string(e.what()).find("broken/syntax.json: invalid JSON"), std::string::npos) << e.what();
    }
}
