/*
 * Registers the test components and records with the engine's reflection and records their
 * lifecycle calls. The ENG_REFLECT blocks tie the names used as text to members, accessors and
 * methods, so a renamed string no longer matches scenes or tests that use the old one. Spinner's
 * four lifecycle overrides append to the one list that CallLog returns, which lets a test compare
 * the order of calls across objects.
 */
#include "support/SceneTestTypes.h"

ENG_ENUM(scenetest::Mode, Idle, Spin, Bounce)

namespace scenetest {

std::vector<std::string>& CallLog() {
    // Built on first use and shared by the whole process, so entries stay until someone clears
    // them, as SceneFixtureTest::SetUp does.
    static std::vector<std::string> log;
    return log;
}

void Spinner::Awake() { CallLog().push_back("Awake " + gameObject().name); }
void Spinner::OnEnable() { CallLog().push_back("OnEnable " + gameObject().name); }
void Spinner::OnDisable() { CallLog().push_back("OnDisable " + gameObject().name); }
void Spinner::Start() { CallLog().push_back("Start " + gameObject().name); }

}  // namespace scenetest

ENG_REFLECT(scenetest::Tuning) {
    r.field("delay", &scenetest::Tuning::delay);
    r.field("count", &scenetest::Tuning::count);
    // Spinner holds this record both as a single field (tuning) and as list elements (stages).
    r.field("focus", &scenetest::Tuning::focus);
}

ENG_REFLECT(scenetest::Spinner) {
    using S = scenetest::Spinner;
    // Fields go by member pointer. `radius` needs its getter and setter because radius_ is
    // private, and `spun` has only a getter, hence readonly.
    r.field("speed", &S::speed)
        .field("turns", &S::turns)
        .field("level", &S::level)
        .field("clockwise", &S::clockwise)
        .field("precise", &S::precise)
        .field("label", &S::label)
        .field("mode", &S::mode)
        .field("offset", &S::offset)
        .field("axis", &S::axis)
        .field("spin", &S::spin)
        .field("tint", &S::tint)
        .field("area", &S::area)
        .field("steps", &S::steps)
        .field("tuning", &S::tuning)
        .field("stages", &S::stages)
        .field("scores", &S::scores)
        .field("target", &S::target)
        .field("partner", &S::partner)
        .field("anchor", &S::anchor)
        .field("anything", &S::anything)
        .field("pieces", &S::pieces)
        .field("notes", &S::notes)
        .property("radius", &S::radius, &S::setRadius)
        .readonly("spun", &S::spun);
    // The signatures differ on purpose of coverage: no argument, an int, a float, a string and an
    // object pointer.
    r.method("Reset", &S::Reset)
        .method("SetTurns", &S::SetTurns)
        .method("Scale", &S::Scale)
        .method("Rename", &S::Rename)
        .method("Follow", &S::Follow);
    r.validator([](const S& s, const auto& report) {
        // Zero is accepted; -1 is reported under the field's name.
        if (s.speed < 0) report("speed", "must not be negative");
    });
}

ENG_REFLECT(scenetest::Counter) {
    r.field("value", &scenetest::Counter::value);
    r.field("next", &scenetest::Counter::next);
}

ENG_REFLECT(scenetest::Base) { r.field("shared", &scenetest::Base::shared); }

// Only the member Derived adds is listed; `shared` is registered with Base.
ENG_REFLECT(scenetest::Derived) { r.field("own", &scenetest::Derived::own); }
