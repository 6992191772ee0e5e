// Field attributes (required, min, above, range, finite) as the scene
// validator applies them: each refused value is named by file, object,
// component and field, nested records and lists of records included.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"

namespace eng {
namespace {

// Declares a small component with one field or more for each kind of limit, then feeds it bad
// values and compares the resulting errors word for word. Most cases travel as scene text through
// the loader with its validation hooks on, and the helper turns each error into a string. Numbers
// that JSON cannot express are set on a live component and given to the validator directly. All
// other fields stay valid, so an error can come only from the value under test.
struct LimitStep {
    ENG_RECORD(LimitStep)
    int count = 1;
};

// The defaults satisfy the limits declared below except for `target`, which is null until a test
// or the scene text sets it.
class LimitFixture : public MonoBehaviour {
    ENG_CLASS(LimitFixture, MonoBehaviour)
public:
    int countSwap = 1;
    float alpha = 0.5f;
    float size = 1;
    float scale = 0;
    Ref<GameObject> target;
    std::string token = "t";
    std::vector<std::string> lines{"a"};
    std::vector<LimitStep> steps;
};

}  // namespace

// The limit is declared once on the record and applies to each element of a list that holds it.
ENG_REFLECT(LimitStep) { r.field("count", &LimitStep::count).min(1); }

ENG_REFLECT(LimitFixture) {
    r.field("countSwap", &LimitFixture::countSwap).min(1);
    r.field("alpha", &LimitFixture::alpha).range(0, 1);
    r.field("size", &LimitFixture::size).above(0);
    r.field("scale", &LimitFixture::scale).finite();
    r.field("target", &LimitFixture::target).required();
    r.field("token", &LimitFixture::token).required();
    r.field("lines", &LimitFixture::lines).required();
    r.field("steps", &LimitFixture::steps);
}

namespace {

// The fixture's errors with `fields` as its field values (a valid target is always there).
std::vector<std::string> Errors(const std::string& fields) {
    World world;
    SceneLoadOptions opt;
    opt.runValidateHooks = true;
    // Validation is all that is wanted, so the loaded objects are not woken.
    opt.wake = false;
    // `fields` lands right after the target's value, so it must be empty or start with a comma.
    // Naming `target` again there replaces the valid reference, which the null case relies on.
    const std::string text = R"({"objects": [{"name": "Other", "id": "other"}, {"name": "Box", "components": [{"type": "LimitFixture",
        "fields": {"target": {"ref": "other"})" + fields + "}}]}]}";
    std::vector<std::string> out;
    // The loop keeps the returned result alive while it reads `errors`. The messages are copied
    // out as strings, so they outlast the world.
    for (const SceneError& e : SceneLoader::LoadText(text, "scenes/limits.json", world, opt).errors) out.push_back(e.what());
    return out;
}

struct Case {
    const char* name;
    const char* fields;  // appended to the fixture's field object
    const char* want;    // the one error
};

TEST(FieldAttributes, TheSoundFixturePasses) { EXPECT_EQ(Errors(""), std::vector<std::string>{}); }

TEST(FieldAttributes, EachAttributeRefusesItsValueByFileObjectAndField) {
    const std::string at = "scenes/limits.json: object 'Box': component 'LimitFixture': field ";
    const Case cases[] = {
        {"min", R"(, "countSwap": 0)", "'countSwap': must be at least 1 (is 0)"},
        {"range low", R"(, "alpha": -0.25)", "'alpha': must be in 0..1 (is -0.25)"},
        {"range high", R"(, "alpha": 1.5)", "'alpha': must be in 0..1 (is 1.5)"},
        {"above", R"(, "size": 0)", "'size': must be greater than 0 (is 0)"},
        {"required reference", R"(, "target": null)", "'target': is required: not set"},
        {"required text", R"(, "token": "")", "'token': is required: empty"},
        {"required list", R"(, "lines": [])", "'lines': is required: empty"},
        {"nested record in a list", R"(, "steps": [{"count": 2}, {"count": 0}])",
         "'steps[1].count': must be at least 1 (is 0)"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = Errors(c.fields);
        // Also guards `errors[0]` below, and shows that one bad value raises no second error.
        ASSERT_EQ(errors.size(), 1u) << c.name << ": " << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0], at + c.want) << c.name;
    }
}

// Bounds imply a finite number; scene JSON has no NaN, so this goes through CheckObject.
TEST(FieldAttributes, BoundsAndFiniteRefuseNonFiniteNumbers) {
    World world;
    auto* box = world.CreateGameObject("Box");
    box->SetActive(false);
    auto* f = box->AddComponent<LimitFixture>();
    // Set so that the required check stays quiet and only the two numbers are reported.
    f->target = world.CreateGameObject("Other");
    // Infinity is greater than 0, so the bound alone would let it through; the finite check has to
    // catch it.
    f->size = std::numeric_limits<float>::infinity();
    f->scale = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::string> out;
    Validator::CheckObject(*f, [&](std::string_view field, std::string_view message) {
        out.push_back(std::string(field) + ": " + std::string(message));
    });
    // Errors come in the order the fields were declared for reflection, `size` before `scale`.
    EXPECT_EQ(out, (std::vector<std::string>{"size: must be a finite number (is inf)",
                                             "scale: must be a finite number (is nan)"}));
}

}  // namespace
}  // namespace eng
