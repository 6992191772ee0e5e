// Reflection tables, value (de)serialisation, the JSON records API and assets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/JsonRecords.h"
#include "engine/scene/Serialize.h"
#include "support/Files.h"
#include "support/SceneTestTypes.h"

using namespace eng;
using scenetest::Spinner;

namespace refltest {

// A record used both as a plain member and as a map value in AdsConfig. The tests build it with
// braces as id, floor, enabled, so reordering the members would change what those initialisers
// mean. The defaults matter too: enabled stays true when JSON omits it.
struct AdUnit {
    ENG_RECORD(AdUnit)
    std::string id;
    float floor = 0;
    bool enabled = true;
};

// Covers the shapes the records API has to handle: a scalar, a list, a nested record and a map of
// records. The 30 is checked directly, as the value left in place when the JSON has no member
// spelled exactly "interval".
struct AdsConfig {
    ENG_RECORD(AdsConfig)
    int interval = 30;
    std::vector<int> levels;
    AdUnit banner;
    std::map<std::string, AdUnit> units;
};

}  // namespace refltest

// Keep these calls in the order of the struct's members: the write test compares the whole output
// string, with id first, then floor, then enabled.
ENG_REFLECT(refltest::AdUnit) {
    r.field("id", &refltest::AdUnit::id);
    r.field("floor", &refltest::AdUnit::floor);
    r.field("enabled", &refltest::AdUnit::enabled);
}

// interval has to stay first and levels ahead of banner, because the write test looks at their
// positions in the text.
ENG_REFLECT(refltest::AdsConfig) {
    r.field("interval", &refltest::AdsConfig::interval);
    r.field("levels", &refltest::AdsConfig::levels);
    r.field("banner", &refltest::AdsConfig::banner);
    r.field("units", &refltest::AdsConfig::units);
}

namespace {

namespace fs = std::filesystem;

// A scratch assets folder, restored to the previous root afterwards.
class TempAssets {
public:
    // Both members are initialised before the body runs, so old_ already holds the previous root
    // when setRoot replaces it. The texts folder is made here, but files appear only through
    // Write.
    TempAssets() : old_(Assets::root()) {
        fs::create_directories(dir_ / "texts");
        Assets::setRoot(dir_.string());
    }
    // A destructor body runs before the members are destroyed, so the root points back to the old
    // folder while dir_ still exists.
    ~TempAssets() { Assets::setRoot(old_); }
    // The name may contain subfolders, since the parent path is created first. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a following
    // load reads it.
    void Write(const std::string& name, const std::string& text) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name) << text;
    }
    const fs::path& dir() const { return dir_; }

private:
    std::string old_;
    testkit::TempDir dir_{"pp-refl"};
};

// An empty context for reads outside a scene. With it a null reference is accepted, but {"ref":
// ...} is refused with an error. A new one is needed per read where the test counts errors, since
// they collect in ctx.errors.
ReadContext NoRefs() { return {}; }

}  // namespace

// --- tables -------------------------------------------------------------------

TEST(Reflection, ClassTablesFollowTheBaseChain) {
    // Tables are compared by address: a lookup by name has to give the very object that StaticType
    // returns. Engine classes are found by their bare name, the test classes by their qualified
    // one.
    const TypeInfo& spinner = Spinner::StaticType();
    EXPECT_EQ(TypeInfo::Find("scenetest::Spinner"), &spinner);
    EXPECT_EQ(TypeInfo::Find("Transform"), &Transform::StaticType());
    EXPECT_EQ(TypeInfo::Find("Object"), &Object::StaticType());
    EXPECT_EQ(TypeInfo::Find("NoSuchClass"), nullptr);

    const TypeInfo& derived = scenetest::Derived::StaticType();
    // IsA holds for a direct base and for more distant ones, but not for an unrelated component
    // and not from base down to derived.
    EXPECT_TRUE(derived.IsA(scenetest::Base::StaticType()));
    EXPECT_TRUE(derived.IsA(MonoBehaviour::StaticType()));
    EXPECT_TRUE(derived.IsA(Object::StaticType()));
    EXPECT_FALSE(derived.IsA(scenetest::Counter::StaticType()));
    EXPECT_FALSE(scenetest::Base::StaticType().IsA(derived));

    // isComponent separates classes that can be attached from other reflected ones: GameObject and
    // Object have tables yet are not components, and Tuning is a plain record.
    EXPECT_TRUE(spinner.isComponent);
    EXPECT_TRUE(Transform::StaticType().isComponent);
    EXPECT_TRUE(scenetest::Counter::StaticType().isComponent);
    EXPECT_FALSE(GameObject::StaticType().isComponent);
    EXPECT_FALSE(Object::StaticType().isComponent);
    EXPECT_FALSE(scenetest::Tuning::StaticType().isComponent);
    EXPECT_TRUE(scenetest::Tuning::StaticType().isRecord);
    EXPECT_TRUE(scenetest::Base::StaticType().isAbstract);
    // An abstract class has a table but no create function, so code that builds objects by class
    // name must test create before calling it.
    EXPECT_FALSE(scenetest::Base::StaticType().create);
    EXPECT_TRUE(derived.create);

    ASSERT_NE(derived.FindField("shared"), nullptr);  // declared by the base
    EXPECT_NE(derived.FindField("own"), nullptr);
    EXPECT_EQ(scenetest::Base::StaticType().FindField("own"), nullptr);
    // The walk visits the base's fields before the class's own, giving "shared" then "own". Lookup
    // works the same way up the chain, while the base knows nothing of "own".
    std::vector<std::string> order;
    derived.ForEachField([&](const FieldInfo& f) { order.push_back(f.name); });
    EXPECT_EQ(order, (std::vector<std::string>{"shared", "own"}));

    EXPECT_NE(spinner.FindMethod("SetTurns"), nullptr);
    EXPECT_EQ(spinner.FindMethod("Nope"), nullptr);
    auto all = TypeInfo::All();
    EXPECT_NE(std::find(all.begin(), all.end(), &spinner), all.end());
}

TEST(ReflectionDeathTest, TwoClassesWithOneNameStopTheProgram) {
    // In the threadsafe style the child process runs the test binary again from the start instead
    // of continuing from a fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the clashing table does not get into this
    // process's registry. The last argument is a pattern matched against what the child writes to
    // stderr.
    EXPECT_DEATH(
        {
            static TypeInfo clash;
            clash.name = "scenetest::Spinner";
            TypeInfo::Register(clash);
        },
        "two reflected classes are named 'scenetest::Spinner'");
}

TEST(Reflection, EnumNamesAndValues) {
    // The enum's values have gaps: Idle is 0, Spin is 1 and Bounce is 5. So 3 lies within the
    // range but has no name, and NameOf gives null for it.
    const EnumInfo* e = ValueTypeOf<scenetest::Mode>().enumInfo;
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->NameOf(5), "Bounce");
    EXPECT_STREQ(e->NameOf(0), "Idle");
    EXPECT_EQ(e->NameOf(3), nullptr);
    // Starting at -1 shows that the 1 checked below was written by ValueOf. Names match by exact
    // case, so "spin" is not found.
    int64_t v = -1;
    EXPECT_TRUE(e->ValueOf("Spin", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(e->ValueOf("spin", v));
}

TEST(Reflection, CallMethodChecksTheArgumentKind) {
    World world;
    GameObject* go = world.CreateGameObject("Holder");
    auto* s = go->AddComponent<Spinner>();
    auto* counter = go->AddComponent<scenetest::Counter>();
    struct Case {
        const char* method;
        MethodArg arg;
        bool called;
    };
    // Arguments are not converted: an int does not fit a float parameter, nor a float an int one,
    // and an empty argument fits only a method without parameters. An object must be of the
    // parameter's class, though null is accepted. An unknown method gives false like a wrong
    // argument does.
    const Case cases[] = {
        {"Reset", {}, true},
        {"Reset", 1, false},
        {"SetTurns", 3, true},
        {"SetTurns", 3.f, false},
        {"SetTurns", {}, false},
        {"Scale", 2.f, true},
        {"Scale", 2, false},
        {"Rename", std::string("cup"), true},
        {"Rename", 1, false},
        {"Follow", static_cast<Object*>(go), true},
        {"Follow", static_cast<Object*>(counter), false},  // not a GameObject
        {"Follow", static_cast<Object*>(nullptr), true},
        {"Follow", std::string("Holder"), false},
        {"Missing", {}, false},
    };
    for (const auto& c : cases) {
        // Scale changes speed, so it is put back to 90 before each call. The last row calls
        // nothing, which leaves exactly 90 for the Scale check after the loop.
        s->speed = 90;
        EXPECT_EQ(CallMethod(*s, c.method, c.arg), c.called) << c.method << " with argument #" << c.arg.index();
    }
    CallMethod(*s, "SetTurns", 4);
    EXPECT_EQ(s->turns, 4);
    // 90 from the loop times 0.5 gives the 45 expected below.
    CallMethod(*s, "Scale", 0.5f);
    EXPECT_FLOAT_EQ(s->speed, 45);
    CallMethod(*s, "Rename", std::string("cup"));
    EXPECT_EQ(s->label, "cup");
    CallMethod(*s, "Follow", static_cast<Object*>(go));
    EXPECT_EQ(s->target.get(), go);
    // Found through the dynamic type, also when called through a base reference.
    Component& asBase = *s;
    // The argument is left out here, which counts as no argument and so fits Reset. turns was 4
    // from the call above, so the 0 below shows that the method really ran.
    EXPECT_TRUE(CallMethod(asBase, "Reset"));
    EXPECT_EQ(s->turns, 0);
}

// --- reading values --------------------------------------------------------------

TEST(Serialize, ReadsEveryValueForm) {
    TempAssets assets;
    assets.Write("texts/a.txt", "hello");
    Spinner s;
    auto j = Json::parse(R"({
        "speed": 12, "turns": -3, "level": 255, "clockwise": false, "precise": 0.25, "label": "hi",
        "mode": "Bounce", "offset": [1, 2], "axis": [1, 2], "spin": [0, 0, 0.5, 0.75],
        "tint": "#FF800080", "area": [1, 2, 3, 4], "steps": [1, 2.5],
        "tuning": {"count": 4}, "stages": [{"delay": 1}, {}],
        "scores": {"Alpha": 1, "alpha": 2}, "radius": 3, "notes": "texts/./a.txt", "target": null
    })");
    ReadContext ctx = NoRefs();
    // ReadFields needs the type's table, the JSON and the object's address, and reports problems
    // in ctx. The message falls back to an empty string so that a failure without errors does not
    // index an empty list.
    ASSERT_TRUE(ReadFields(s.type(), j, SelfOf(s), ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0].message);
    EXPECT_EQ(s.speed, 12);
    EXPECT_EQ(s.turns, -3);
    EXPECT_EQ(s.level, 255);
    EXPECT_FALSE(s.clockwise);
    EXPECT_EQ(s.precise, 0.25);
    EXPECT_EQ(s.label, "hi");
    EXPECT_EQ(s.mode, scenetest::Mode::Bounce);
    EXPECT_EQ(s.offset, Vec2(1, 2));
    // A Vec3 field takes two numbers as well, and z is then 0.
    EXPECT_EQ(s.axis, Vec3(1, 2, 0));
    EXPECT_EQ(s.spin.z, 0.5f);
    EXPECT_EQ(s.spin.w, 0.75f);
    // The hex digits are read in pairs as red, green, blue and alpha: FF is 255 and gives 1, 80 is
    // 128 and gives 128/255, 00 gives 0.
    EXPECT_EQ(s.tint, Color(1, 128 / 255.f, 0, 128 / 255.f));
    EXPECT_EQ(s.area, Rect(1, 2, 3, 4));
    EXPECT_EQ(s.steps, (std::vector<float>{1, 2.5f}));
    EXPECT_EQ(s.tuning.count, 4);
    EXPECT_EQ(s.tuning.delay, 0.5f);  // missing members keep their defaults
    ASSERT_EQ(s.stages.size(), 2u);
    EXPECT_EQ(s.stages[0].delay, 1);
    EXPECT_EQ(s.stages[1].delay, 0.5f);
    EXPECT_EQ(s.scores, (std::map<std::string, int>{{"Alpha", 1}, {"alpha", 2}}));
    // radius is read and written through accessors, unlike the plain members around it.
    EXPECT_EQ(s.radius(), 3);
    ASSERT_TRUE(s.notes);
    EXPECT_EQ(s.notes->text, "hello");
    // The name is stored in normal form, so "texts/./a.txt" in the JSON becomes "texts/a.txt".
    EXPECT_EQ(s.notes->assetName, "texts/a.txt");

    // The other accepted spellings.
    ReadContext ctx2 = NoRefs();
    // Reads into the same object, so the new values must replace the earlier ones. An enum may be
    // given by number, a colour of three numbers gets alpha 1, and 2.0 counts as an integer
    // because it has no fraction.
    EXPECT_TRUE(ReadFields(s.type(), Json::parse(R"({"mode": 1, "tint": [0.5, 0.25, 0], "turns": 2.0, "axis": [1, 2, 3]})"),
                           SelfOf(s), ctx2));
    EXPECT_EQ(s.mode, scenetest::Mode::Spin);
    EXPECT_EQ(s.tint, Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(s.turns, 2);
    EXPECT_EQ(s.axis, Vec3(1, 2, 3));
}

TEST(Serialize, BadValuesNameTheFieldWhatWasExpectedAndWhatWasFound) {
    TempAssets assets;
    struct Case {
        const char* json;
        const char* path;
        const char* message;
    };
    // One fault per row. The path leads to the exact spot: a dot for a member, [1] for a list
    // index, ["a"] for a map key. The message need only be part of the real one. The numeric rows
    // sit at the limits of the field: 256 is one more than 8 bits hold, and 5000000000 is beyond
    // 32 bits.
    const Case cases[] = {
        {R"({"speed": "fast"})", "speed", R"(expected a number, found "fast")"},
        {R"({"turns": 1.5})", "turns", "expected an integer, found 1.5"},
        {R"({"turns": 5000000000})", "turns", "expected an integer that fits in 32 bits, found 5000000000"},
        {R"({"level": 256})", "level", "fits in 8 bits"},
        {R"({"clockwise": 1})", "clockwise", "expected true or false, found 1"},
        {R"({"label": 3})", "label", "expected a string, found 3"},
        {R"({"mode": "Sideways"})", "mode", R"(expected "Idle", "Spin" or "Bounce", found "Sideways")"},
        {R"({"mode": 3})", "mode", "or one of their values, found 3"},
        {R"({"axis": [1]})", "axis", "expected [x, y] or [x, y, z], found an array of 1"},
        {R"({"axis": [1, "a", 3]})", "axis", "expected [x, y] or [x, y, z]"},
        {R"({"spin": [0, 0, 1]})", "spin", "expected [x, y, z, w], found an array of 3"},
        {R"({"tint": [2, 0, 0]})", "tint", "with values in 0..1"},
        {R"({"tint": "#12345"})", "tint", R"(found "#12345")"},
        {R"({"area": {"x": 1}})", "area", "expected [x, y, width, height], found an object"},
        {R"({"steps": [1, "x"]})", "steps[1]", "expected a number"},
        {R"({"steps": 1})", "steps", "expected an array, found 1"},
        {R"({"tuning": {"delay": "soon"}})", "tuning.delay", "expected a number"},
        {R"({"tuning": {"dealy": 1}})", "tuning.dealy", "unknown field (scenetest::Tuning has: delay, count, focus)"},
        {R"({"tuning": 4})", "tuning", "expected an object with the fields of scenetest::Tuning, found 4"},
        {R"({"stages": [{}, {"count": true}]})", "stages[1].count", "expected an integer, found true"},
        {R"({"scores": {"a": "x"}})", "scores[\"a\"]", "expected an integer"},
        {R"({"target": {"ref": "cup"}})", "target", "object references are not allowed here"},
        {R"({"target": 5})", "target", "expected a reference to a GameObject"},
        {R"({"target": {"id": "cup"}})", "target", "expected a reference to a GameObject"},
        {R"({"target": {"ref": "cup", "kind": 1}})", "target", "unknown key \"kind\" in a reference"},
        {R"({"notes": "texts/missing.txt"})", "notes", "missing asset: asset file 'texts/missing.txt' not found"},
        {R"({"notes": "../outside.txt"})", "notes", "is not a path inside the assets folder"},
        {R"({"notes": 3})", "notes", "expected the name of a TextAsset asset, or null"},
        {R"({"spun": 3})", "spun", "the field is read-only"},
        {R"({"nosuch": 1})", "nosuch", "unknown field (scenetest::Spinner has: speed, turns"},
    };
    for (const auto& c : cases) {
        // A new object and context per row, so neither values nor errors carry over from the row
        // before.
        Spinner s;
        s.label = "kept";
        ReadContext ctx = NoRefs();
        EXPECT_FALSE(ReadFields(s.type(), Json::parse(c.json), SelfOf(s), ctx)) << c.json;
        // Exactly one error is required, and the assertion stops the test before errors[0] is read
        // from an empty list.
        ASSERT_EQ(ctx.errors.size(), 1u) << c.json;
        EXPECT_EQ(ctx.errors[0].path, c.path) << c.json;
        EXPECT_NE(ctx.errors[0].message.find(c.message), std::string::npos)
            << c.json << "\n  got: " << ctx.errors[0].message << "\n  want: " << c.message;
        // The row about label itself is left out, as this check concerns the fields that the JSON
        // did not mention.
        if (std::string(c.path) != "label") {
            EXPECT_EQ(s.label, "kept");  // a failed read leaves the other fields alone
        }
    }
}

TEST(Serialize, WrittenValuesReadBackTheSame) {
    TempAssets assets;
    assets.Write("texts/b.txt", "b");
    std::string err;
    Spinner a;
    // 0.1 has no exact binary form. Written as a double it would show extra digits, so the dump
    // has to choose the shortest text that reads back as the same float.
    a.speed = 0.1f;
    a.turns = -7;
    a.level = 200;
    a.precise = 1.0 / 3;
    // UTF-8 bytes for two accented letters. A hex escape runs on as long as hex digits follow, and
    // it ends here because j is not one; a letter from a to f in that place would be swallowed.
    a.label = "d\xC3\xA9j\xC3\xA0";
    a.mode = scenetest::Mode::Bounce;
    a.offset = {0.5f, -2};
    a.axis = {1, 2, 3};
    a.spin = Quat::Euler(0, 0, 30);
    a.tint = {0.2f, 0.4f, 0.6f, 0.8f};
    a.area = {1, 2, 3, 4};
    // A very small value and one with many digits, to show that list elements keep full float
    // precision as well.
    a.steps = {3, 1e-7f, 123456.78f};
    a.tuning.count = 9;
    a.stages = {{}, {}};
    a.stages[1].delay = 2;
    a.scores = {{"A", 1}, {"b", -2}};
    a.setRadius(4.25f);
    a.notes = Assets::Load<TextAsset>("texts/b.txt", err);

    Json dump = DumpFields(a);
    EXPECT_EQ(dump["speed"].dump(), "0.1");  // shortest form of the float
    EXPECT_EQ(dump["mode"], "Bounce");
    EXPECT_EQ(dump["notes"], "texts/b.txt");
    EXPECT_EQ(dump["spun"], 7);  // read-only state is dumped
    EXPECT_TRUE(dump["target"].is_null());

    // Reading "spun" would fail as read-only, so it has to go before the dump is read back. It is
    // erased from the second dump too, so that both hold the same fields.
    dump.erase("spun");
    Spinner b;
    ReadContext ctx = NoRefs();
    ASSERT_TRUE(ReadFields(b.type(), dump, SelfOf(b), ctx)) << ctx.errors[0].path << ": " << ctx.errors[0].message;
    Json again = DumpFields(b);
    again.erase("spun");
    EXPECT_EQ(again, dump);
    EXPECT_EQ(b.speed, a.speed);
    EXPECT_EQ(b.steps, a.steps);
    EXPECT_EQ(b.precise, a.precise);
    // Compares pointers, not text: reading the name again has to give the object that a already
    // holds.
    EXPECT_EQ(b.notes, a.notes);  // the same cached asset
}

TEST(Serialize, DumpWritesReferencesAsPaths) {
    World world;
    GameObject* root = world.CreateGameObject("Root");
    GameObject* child = world.CreateGameObject("Child", &root->transform());
    auto* s = child->AddComponent<Spinner>();
    s->target = root;
    s->partner = s;
    s->anchor = &root->transform();
    // A null entry keeps its place in the list and is written as null, so the positions of the
    // others do not shift.
    s->pieces = {root, child, nullptr};
    Json d = DumpFields(*s);
    EXPECT_EQ(d["target"], "Root");
    // A game object is written as its path from the top of the hierarchy; a component adds a colon
    // and its class name, which tells apart components on one object.
    EXPECT_EQ(d["partner"], "Root/Child:scenetest::Spinner");
    EXPECT_EQ(d["anchor"], "Root:Transform");
    EXPECT_EQ(d["pieces"], Json::parse(R"(["Root", "Root/Child", null])"));
    EXPECT_TRUE(d["anything"].is_null());
    // s belongs to child, so it must not be used after this. The dump below goes through root,
    // which is still there, and shows that an engine class can be dumped like a test class.
    world.DestroyImmediate(child);
    EXPECT_TRUE(DumpFields(*root->GetComponent<Transform>()).contains("position"));
}

// --- JSON records ---------------------------------------------------------------

TEST(JsonRecords, ExactNamesDefaultsAndUnknownMembers) {
    // Starts with text so that the empty string below proves a successful call clears it.
    std::string err = "stale";
    // Members that match no field are skipped here, whereas ReadFields reports them as errors.
    // "Units" is such a member because of its capital, so units stays empty.
    auto c = FromJson<refltest::AdsConfig>(
        R"({"interval": 45, "levels": [1, 2], "banner": {"id": "b1"}, "extra": {"x": 1}, "Units": {}})",
        {.error = &err});
    ASSERT_TRUE(c);
    EXPECT_EQ(err, "");
    EXPECT_EQ(c->interval, 45);
    EXPECT_EQ(c->levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(c->banner.id, "b1");
    EXPECT_TRUE(c->banner.enabled);  // default kept
    EXPECT_TRUE(c->units.empty());

    auto exact = FromJson<refltest::AdsConfig>(R"({"Interval": 45})");
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->interval, 30);  // another spelling is another member
}

TEST(JsonRecords, CaseInsensitiveMembersButExactMapKeys) {
    // The option reaches into nested records, so "ID" and "ENABLED" match inside banner. Map keys
    // are data rather than member names: "Main" and "main" stay two entries, and "MAIN" finds
    // neither.
    auto c = FromJson<refltest::AdsConfig>(
        R"({"INTERVAL": 10, "Banner": {"ID": "x", "Floor": 0.5, "ENABLED": false},
            "units": {"Main": {"id": "m"}, "main": {"id": "n"}}, "banner2": null})",
        {.caseInsensitive = true});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->interval, 10);
    EXPECT_EQ(c->banner.id, "x");
    EXPECT_EQ(c->banner.floor, 0.5f);
    EXPECT_FALSE(c->banner.enabled);
    ASSERT_EQ(c->units.size(), 2u);
    EXPECT_EQ(c->units.at("Main").id, "m");
    EXPECT_EQ(c->units.at("main").id, "n");
    EXPECT_EQ(c->units.count("MAIN"), 0u);
}

TEST(JsonRecords, NullParseErrorsAndWrongTypes) {
    std::string err;
    // A JSON null gives no record but is not an error. A caller that must tell it from a failure
    // has to look at the error text, which is empty here and filled in the cases below.
    EXPECT_FALSE(FromJson<refltest::AdsConfig>(" null ", {.error = &err}));
    EXPECT_EQ(err, "");

    EXPECT_FALSE(FromJson<refltest::AdsConfig>(R"({"interval": )", {.error = &err}));
    EXPECT_NE(err.find("parse error at line 1"), std::string::npos) << err;

    EXPECT_FALSE(FromJson<refltest::AdsConfig>(R"({"interval": "soon"})", {.error = &err}));
    EXPECT_NE(err.find("member 'interval': expected an integer, found \"soon\""), std::string::npos) << err;

    EXPECT_FALSE(FromJson<refltest::AdsConfig>(R"([1, 2])", {.error = &err}));
    EXPECT_NE(err.find("expected an object"), std::string::npos) << err;

    // Null for a nested record gives its default.
    auto c = FromJson<refltest::AdsConfig>(R"({"banner": null, "levels": null})");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->banner.enabled);
}

TEST(JsonRecords, WritesDeclarationOrderAndReadsBack) {
    refltest::AdUnit u{"b1", 0.1f, false};
    EXPECT_EQ(ToJson(u), R"({"id":"b1","floor":0.1,"enabled":false})");

    refltest::AdsConfig c;
    c.interval = 12;
    c.levels = {3, 1};
    // The map sorts its keys by character code, and capitals come before small letters, so "Zed"
    // is written before "alpha". That fixed order makes comparing the texts below meaningful.
    c.units["Zed"] = {"z", 2, true};
    c.units["alpha"] = {"a", 0, true};
    std::string text = ToJson(c);
    // Index 0 is the opening brace, so 1 means that nothing comes before this member.
    EXPECT_EQ(text.find("\"interval\""), 1u);  // first declared, first written
    EXPECT_LT(text.find("\"levels\""), text.find("\"banner\""));
    auto back = FromJson<refltest::AdsConfig>(text);
    ASSERT_TRUE(back);
    // Comparing the texts covers the whole record, including banner, which was left at its
    // defaults.
    EXPECT_EQ(ToJson(*back), text);
    EXPECT_EQ(back->units.at("Zed").floor, 2);
}

// --- assets ---------------------------------------------------------------------

TEST(Assets, NamesCannotLeaveTheAssetsFolder) {
    TempAssets assets;
    const std::string root = assets.dir().string();
    struct Case {
        const char* name;
        const char* path;  // relative to the root; null: rejected
    };
    // No file is written in this test, so PathOf works from the name alone. Dots are resolved
    // first: "texts/../a.txt" stays inside, "texts/../../a.txt" climbs one level too far. An
    // absolute path is refused, and so are "" and ".", which name no file.
    const Case cases[] = {
        {"a.txt", "a.txt"},
        {"./texts/a.txt", "texts/a.txt"},
        {"texts/../a.txt", "a.txt"},
        {"../a.txt", nullptr},
        {"texts/../../a.txt", nullptr},
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        std::string p = Assets::PathOf(c.name);
        // The if and else need no braces because gtest's macros are built so that this else pairs
        // with the outer if.
        if (c.path) EXPECT_EQ(p, (fs::path(root) / c.path).string()) << c.name;
        else EXPECT_EQ(p, "") << c.name;
    }
}

TEST(Assets, LoadsThroughTheClassLoaderOnceAndReportsFaults) {
    TempAssets assets;
    assets.Write("texts/a.txt", "one");
    std::string err;
    auto a = Assets::Load<TextAsset>("texts/a.txt", err);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "one");
    EXPECT_EQ(Assets::Load<TextAsset>("texts/../texts/a.txt", err), a);  // cached by its normal name

    EXPECT_FALSE(Assets::Load<TextAsset>("texts/none.txt", err));
    EXPECT_NE(err.find("'texts/none.txt' not found"), std::string::npos) << err;
    EXPECT_FALSE(Assets::LoadUntyped("NoSuchAssetClass", "texts/a.txt", err));
    EXPECT_NE(err.find("no loader for assets of class NoSuchAssetClass"), std::string::npos) << err;

    // The loader captures the pointer by value, so the counter lives as long as the loader does.
    // Capturing a local int by reference would leave a dangling reference once the test ends.
    auto calls = std::make_shared<int>(0);  // the loader stays registered after the test
    // No file called "x" exists in the folder, so the loader alone decides whether a name can be
    // loaded. On failure it returns null and sets e, and that text reaches the caller's err
    // unchanged.
    Assets::RegisterLoader("ReflTestCounted", [calls](const std::string& name, std::string& e) -> std::shared_ptr<Asset> {
        ++*calls;
        if (name == "bad") {
            e = "bad asset";
            return nullptr;
        }
        return std::make_shared<Asset>();
    });
    EXPECT_TRUE(Assets::HasLoader("ReflTestCounted"));
    EXPECT_TRUE(Assets::LoadUntyped("ReflTestCounted", "x", err));
    // Served from the cache, so the count stays at 1.
    EXPECT_TRUE(Assets::LoadUntyped("ReflTestCounted", "x", err));
    EXPECT_EQ(*calls, 1);
    EXPECT_FALSE(Assets::LoadUntyped("ReflTestCounted", "bad", err));
    EXPECT_EQ(err, "bad asset");
    // The count so far is 2: one for "x" and one for the failed "bad". With the cache emptied, "x"
    // goes to the loader again and makes it 3.
    Assets::ClearCache();
    EXPECT_TRUE(Assets::LoadUntyped("ReflTestCounted", "x", err));
    EXPECT_EQ(*calls, 3);
}
