/*
 * Plays a JSON script of waits and finger gestures into the InputSystem, one frame per Update
 * call. Parse checks the whole text up front and turns it into steps. Run then walks them by
 * index: BeginStep fixes a step's screen points and sends its down or back press, and later frames
 * send the moves and the up. Objects named by path become screen points through resolvers and a
 * world-to-screen mapping that all scripts share. With cover closing on, HandleCover goes first in
 * each frame and can hold the steps, and their clock, while something lies over the game.
 */
#include "engine/input/TouchScript.h"

#include "engine/core/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

using json = nlohmann::json;

// Shortest press of a tap, also used for the tap that closes a cover. At 60 frames a second the up
// goes out three frames after the down (3/60 = 0.05).
constexpr double kTapSeconds = 0.05;
// Added to elapsed time before it is compared with a duration. Three frames may sum to just under
// 0.05, and without the slack a tap would last a fourth frame.
constexpr double kEps = 1e-9;  // frame sums of 1/60 s are not exact
constexpr int kMaxFinger = 9;
// Checked before a coordinate is narrowed from double to float. The range message in parsePoint
// spells the number out, so the two must change together.
constexpr double kMaxCoordinate = 1e6;
// Timeout of a waitFor step that gives no "seconds".
constexpr double kDefaultWaitForSeconds = 10;

// This and the lists below are function-local statics: each is built on first use, so code that
// registers during static initialisation finds it ready whatever the file order.
std::function<Vec2(Vec3)>& WorldToScreenFn() {
    static std::function<Vec2(Vec3)> fn;
    return fn;
}

// Kept sorted by falling priority; AddTargetResolver does the sorting and ResolveTarget relies on
// it.
struct ResolverEntry {
    int id;
    int priority;
    TouchScript::Resolver fn;
};
std::vector<ResolverEntry>& Resolvers() {
    static std::vector<ResolverEntry> list;
    return list;
}
// Ids only count up, so the id of a removed resolver does not come to mean a newer one.
int& NextResolverId() {
    static int id = 1;
    return id;
}

// Probes have no priority: they are asked in the order they were added.
struct CoverProbeEntry {
    int id;
    TouchScript::CoverProbe fn;
};
std::vector<CoverProbeEntry>& CoverProbes() {
    static std::vector<CoverProbeEntry> list;
    return list;
}
int& NextCoverProbeId() {
    static int id = 1;
    return id;
}

// A parse failure: the message is complete apart from the "name: step n (kind): " prefix.
struct Fault {
    // Thrown and caught inside Parse, whose handler adds the prefix.
    std::string message;
};

const char* kPointForm = "[x, y] or {\"object\": \"Path/To/Object\"}";

// The kind is tested first because get<double> throws on a value that is not a number.
bool FiniteNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// Seconds for messages: "10", "0.5".
std::string SecondsText(double s) {
    char buf[32];
    // %.6g drops trailing zeros, where std::to_string would turn 10 into "10.000000".
    std::snprintf(buf, sizeof buf, "%.6g", s);
    return buf;
}

// A value type whose JSON form can be read without a scene (no references or assets inside).
bool PlainValue(const ValueType& t) {
    // Containers are as plain as their elements, checked recursively; one without an element type
    // counts as not plain. Parse converts "equals" through the field's type only when this returns
    // true.
    switch (t.kind) {
        case ValueKind::ObjectRef:
        case ValueKind::Asset: return false;
        case ValueKind::Array:
        case ValueKind::Map: return t.element && PlainValue(*t.element);
        case ValueKind::Record: return !ContainsReferences(t);
        default: return true;
    }
}

}  // namespace

// These are the same words Parse accepts for "do", so a new kind needs an entry in both places.
const char* TouchScript::KindName(Kind k) {
    switch (k) {
        case Kind::Wait: return "wait";
        case Kind::WaitFor: return "waitFor";
        case Kind::Tap: return "tap";
        case Kind::Hold: return "hold";
        case Kind::Drag: return "drag";
        case Kind::Path: return "path";
        case Kind::Back: return "back";
    }
    return "?";
}

// Steps are numbered from 1 in messages: index 2 of a tap gives "name: step 3 (tap): ". The index
// must be that of an existing step.
std::string TouchScript::StepPrefix(std::size_t i) const {
    return name_ + ": step " + std::to_string(i + 1) + " (" + KindName(steps_[i].kind) + "): ";
}

// --- loading ---------------------------------------------------------------------

std::optional<TouchScript> TouchScript::Load(const std::string& path, std::string& error) {
    // The path becomes the script's name, so errors raised later while it runs also start with the
    // path.
    std::string text;
    switch (ReadTextFile(path, text)) {
        case TextFileStatus::Ok: return Parse(text, path, error);
        case TextFileStatus::NotFound: error = path + ": cannot open the script: no such file"; break;
        case TextFileStatus::Unreadable: error = path + ": cannot read the script"; break;
    }
    return std::nullopt;
}

// Stops at the first problem, describes it in error and returns nullopt; on success error is left
// as it was. Component and field names are checked here too, so a misspelled one fails before any
// input is sent.
std::optional<TouchScript> TouchScript::Parse(std::string_view text, std::string name, std::string& error) {
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        error = name + ": not valid JSON: " + JsonErrorMessage(e);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = name + ": the script must be a JSON object with \"steps\"";
        return std::nullopt;
    }
    for (const auto& [key, value] : doc.items()) {
        // Unknown keys are refused rather than ignored, so a misspelled key cannot silently drop
        // part of a script.
        if (key != "steps" && key != "comment") {
            error = name + ": unknown key \"" + key + "\" (expected \"steps\")";
            return std::nullopt;
        }
    }
    if (!doc.contains("steps") || !doc["steps"].is_array()) {
        error = name + ": \"steps\" must be an array of steps";
        return std::nullopt;
    }

    TouchScript script;
    // The parameter is moved from here on, so later messages must read script.name_.
    script.name_ = std::move(name);
    const json& steps = doc["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& s = steps[i];
        // Has no kind yet, since "do" is still unchecked; the handler at the end of the loop adds
        // it.
        const std::string at = script.name_ + ": step " + std::to_string(i + 1);
        if (!s.is_object()) {
            error = at + ": must be an object with \"do\"";
            return std::nullopt;
        }
        if (!s.contains("do") || !s["do"].is_string()) {
            error = at + ": missing \"do\" (one of wait, waitFor, tap, hold, drag, path, back)";
            return std::nullopt;
        }
        const std::string kind = s["do"].get<std::string>();
        Step step;
        if (kind == "wait") step.kind = Kind::Wait;
        else if (kind == "waitFor") step.kind = Kind::WaitFor;
        else if (kind == "tap") step.kind = Kind::Tap;
        else if (kind == "hold") step.kind = Kind::Hold;
        else if (kind == "drag") step.kind = Kind::Drag;
        else if (kind == "path") step.kind = Kind::Path;
        else if (kind == "back") step.kind = Kind::Back;
        else {
            error = at + ": unknown \"do\": \"" + kind + "\" (expected wait, waitFor, tap, hold, drag, path or back)";
            return std::nullopt;
        }

        try {
            // The keys this kind of step accepts. Anything else fails the step, so a "seconds" on
            // a tap is reported instead of being left without effect.
            std::vector<std::string> allowed = {"do", "comment"};
            if (Presses(step.kind)) allowed.insert(allowed.end(), {"finger", "screen"});
            if (step.kind != Kind::Tap && step.kind != Kind::Back) allowed.push_back("seconds");
            if (step.kind == Kind::Tap || step.kind == Kind::Hold) allowed.insert(allowed.end(), {"at", "object"});
            if (step.kind == Kind::Drag) allowed.insert(allowed.end(), {"from", "to"});
            if (step.kind == Kind::Path) allowed.push_back("points");
            if (step.kind == Kind::WaitFor) allowed.insert(allowed.end(), {"object", "component", "field", "equals"});
            for (const auto& [key, value] : s.items()) {
                if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
                std::string msg = "unknown key \"" + key + "\"";
                // Reached only for kinds that take no "object" of their own, such as a drag, where
                // the path belongs inside "from" or "to".
                if (key == "object") msg += " (here a point takes the form {\"object\": \"Path/To/Object\"})";
                if (key == "seconds" && step.kind == Kind::Tap) msg += " (a tap is a short press; use hold for a longer one)";
                throw Fault{msg};
            }

            if (s.contains("comment") && !s["comment"].is_string()) throw Fault{"\"comment\" must be a string"};
            // "seconds" has three cases: optional for waitFor, required for wait, hold, drag and
            // path, and fixed for tap and back. Run ends a back step by frame count, so the value
            // does not matter there.
            if (step.kind == Kind::WaitFor && !s.contains("seconds")) {
                step.seconds = kDefaultWaitForSeconds;  // the timeout
            } else if (step.kind != Kind::Tap && step.kind != Kind::Back) {
                if (!s.contains("seconds")) throw Fault{"missing \"seconds\""};
                const json& v = s["seconds"];
                // Zero is allowed: a wait of 0 ends in the frame it begins, and a drag of 0 goes
                // down, jumps to its end in the next frame and lifts in the one after.
                if (!FiniteNumber(v) || v.get<double>() < 0) throw Fault{"\"seconds\" must be a number >= 0"};
                step.seconds = v.get<double>();
            } else {
                step.seconds = kTapSeconds;
            }
            if (s.contains("finger")) {
                const json& v = s["finger"];
                // Compared at full 64-bit width before the conversion to int, which could
                // otherwise cut 4294967296 down to 0. A number written as 1.0 is a float in JSON
                // and is refused.
                const bool ok = v.is_number_unsigned() ? v.get<unsigned long long>() <= kMaxFinger
                                : v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= kMaxFinger;
                if (!ok) throw Fault{"\"finger\" must be an integer from 0 to " + std::to_string(kMaxFinger)};
                step.finger = v.get<int>();
            }
            if (s.contains("screen")) {
                if (!s["screen"].is_boolean()) throw Fault{"\"screen\" must be true or false"};
                step.screen = s["screen"].get<bool>();
            }

            // Reads either form of a point. A non-empty object path marks the object form, and
            // BeginStep tests exactly that, so an empty path has to be refused here. Which origin
            // and units the plain x and y have is settled later by the step's "screen" flag.
            auto parsePoint = [](const json& v, const std::string& what) {
                Point p;
                if (v.is_array() && v.size() == 2 && FiniteNumber(v[0]) && FiniteNumber(v[1])) {
                    const double x = v[0].get<double>(), y = v[1].get<double>();
                    if (std::abs(x) > kMaxCoordinate || std::abs(y) > kMaxCoordinate)
                        throw Fault{what + " is out of range (at most 1000000 from the origin on each axis)"};
                    p.xy = {float(x), float(y)};
                    return p;
                }
                if (v.is_object() && v.size() == 1 && v.contains("object") && v["object"].is_string() &&
                    !v["object"].get<std::string>().empty()) {
                    p.object = v["object"].get<std::string>();
                    return p;
                }
                throw Fault{what + " must be " + kPointForm};
            };

            switch (step.kind) {
                case Kind::Wait:
                case Kind::Back: break;
                case Kind::WaitFor: {
                    if (!s.contains("object") || !s["object"].is_string() || s["object"].get<std::string>().empty())
                        throw Fault{"needs \"object\": a path such as \"Root/Child\""};
                    step.object = s["object"].get<std::string>();
                    // Counts how many of the three keys are there: 0 waits only for the object to
                    // be active, 3 also compares a field, and 1 or 2 is an error.
                    const int given = int(s.contains("component")) + int(s.contains("field")) + int(s.contains("equals"));
                    if (given == 0) break;
                    if (given != 3)
                        throw Fault{"a field wait needs all of \"component\", \"field\" and \"equals\""};
                    if (!s["component"].is_string() || !s["field"].is_string())
                        throw Fault{"\"component\" and \"field\" must be names"};
                    step.component = s["component"].get<std::string>();
                    step.field = s["field"].get<std::string>();
                    // CheckWait uses the result of FindField without testing it, so it depends on
                    // the component and field having been found here.
                    const TypeInfo* type = TypeInfo::Find(step.component);
                    if (!type || !type->isComponent) throw Fault{"unknown component \"" + step.component + "\""};
                    const FieldInfo* field = type->FindField(step.field);
                    if (!field)
                        throw Fault{"component \"" + step.component + "\" has no field \"" + step.field + "\""};
                    // A copy, because it may be replaced by the converted value while the error
                    // message still shows what the script wrote.
                    json want = s["equals"];
                    if (PlainValue(*field->type)) {
                        // Read as the field's type and written back, so 0.1 matches a float field's 0.1f.
                        void* value = field->type->create();
                        ReadContext ctx;
                        const bool ok = ReadValue(*field->type, want, value, ctx);
                        if (ok) want = WriteValue(*field->type, value);
                        // Destroyed before the throw below, so a value of the wrong form does not
                        // leak the object.
                        field->type->destroy(value);
                        if (!ok)
                            throw Fault{"\"equals\" must be " + ExpectedForm(*field->type) + " for " + step.component +
                                        "." + step.field + " (is " + DescribeJson(s["equals"]) + ")"};
                    }
                    // Kept as JSON text, which CheckWait parses again and also prints in its
                    // timeout message.
                    step.equals = want.dump();
                    break;
                }
                case Kind::Tap:
                case Kind::Hold:
                    // The two tests are equal when both keys are present or both are missing, and
                    // either case is an error.
                    if (s.contains("at") == s.contains("object"))
                        throw Fault{"needs exactly one of \"at\": [x, y] and \"object\": \"Path/To/Object\""};
                    if (s.contains("at")) {
                        step.points.push_back(parsePoint(s["at"], "\"at\""));
                    } else {
                        const json& v = s["object"];
                        if (!v.is_string() || v.get<std::string>().empty())
                            throw Fault{"\"object\" must be a path such as \"Root/Child\""};
                        Point p;
                        p.object = v.get<std::string>();
                        step.points.push_back(p);
                    }
                    break;
                case Kind::Drag:
                    // The order matters: PointAt takes points 0 and 1 as start and end.
                    for (const char* key : {"from", "to"}) {
                        if (!s.contains(key)) throw Fault{std::string("missing \"") + key + "\""};
                        step.points.push_back(parsePoint(s[key], std::string("\"") + key + "\""));
                    }
                    break;
                case Kind::Path: {
                    if (!s.contains("points")) throw Fault{"missing \"points\""};
                    const json& pts = s["points"];
                    // With two points or more there is at least one segment for PointAt to walk.
                    if (!pts.is_array() || pts.size() < 2) throw Fault{"\"points\" must be an array of at least 2 points"};
                    for (std::size_t k = 0; k < pts.size(); ++k)
                        step.points.push_back(parsePoint(pts[k], "\"points\" item " + std::to_string(k + 1)));
                    break;
                }
            }
        } catch (const Fault& f) {
            error = at + " (" + kind + "): " + f.message;
            return std::nullopt;
        }
        // Reached only when every check on the step has passed.
        script.steps_.push_back(std::move(step));
    }
    // An empty "steps" array is accepted and gives a script without steps.
    return script;
}

// --- targets -----------------------------------------------------------------------

void TouchScript::SetWorldToScreen(std::function<Vec2(Vec3)> fn) { WorldToScreenFn() = std::move(fn); }

// Returns a copy, empty when no mapping is set, so a caller can keep it and set it again later.
std::function<Vec2(Vec3)> TouchScript::worldToScreen() { return WorldToScreenFn(); }

Vec2 TouchScript::WorldToScreen(Vec3 world) {
    // Without a mapping, the screen height spans 19.2 world units and the world origin sits at the
    // screen centre. On 1080 x 1920 that is 100 pixels a unit, so world (1, 2) lands at (640,
    // 1160). z is ignored.
    if (const auto& fn = WorldToScreenFn()) return fn(world);
    const auto& in = InputSystem::instance();
    const float w = float(in.screenWidth()), h = float(in.screenHeight());
    const float pxPerUnit = h / (2 * 9.6f);
    return {world.x * pxPerUnit + w / 2, world.y * pxPerUnit + h / 2};
}

int TouchScript::AddTargetResolver(Resolver fn, int priority) {
    auto& list = Resolvers();
    const int id = NextResolverId()++;
    // Stable: equal priorities keep the order they were added in.
    auto pos = std::find_if(list.begin(), list.end(), [&](const ResolverEntry& e) { return e.priority < priority; });
    // Goes in before the first entry of lower priority: adding a 5 to 5, 5, 1 gives 5, 5, 5, 1
    // with the new one third.
    list.insert(pos, {id, priority, std::move(fn)});
    return id;
}

void TouchScript::RemoveTargetResolver(int id) {
    std::erase_if(Resolvers(), [&](const ResolverEntry& e) { return e.id == id; });
}

// The first resolver that returns a target wins, so a higher priority overrides a lower one. If
// none answers, the transform's position is used as a world point.
TouchScript::Target TouchScript::ResolveTarget(const GameObject& go) {
    for (const auto& r : Resolvers())
        if (auto t = r.fn(go)) return *t;
    return {go.transform().position(), false};
}

// A target marked as screen is already in screen pixels and only loses its z; the others go
// through the mapping.
Vec2 TouchScript::ScreenPoint(const Target& t) { return t.screen ? t.position.xy() : WorldToScreen(t.position); }

// --- covers ------------------------------------------------------------------------

int TouchScript::AddCoverProbe(CoverProbe fn) {
    // Ids start at 1, so the 0 returned for an empty function matches nothing in RemoveCoverProbe.
    if (!fn) return 0;
    const int id = NextCoverProbeId()++;
    CoverProbes().push_back({id, std::move(fn)});
    return id;
}

void TouchScript::RemoveCoverProbe(int id) {
    std::erase_if(CoverProbes(), [&](const CoverProbeEntry& e) { return e.id == id; });
}

// The first probe that reports a cover decides, even if later ones would report another.
std::optional<TouchScript::Cover> TouchScript::CurrentCover() {
    // A snapshot: a probe may add or remove probes.
    const std::vector<CoverProbeEntry> list = CoverProbes();
    // Runs on the copied functions, so a probe removed during this pass is still asked once more.
    for (const auto& p : list)
        if (auto c = p.fn()) return c;
    return std::nullopt;
}

// Returns true when the steps must not run this frame. The stages are checked in order: finish a
// closing tap already down, let the script go on when no cover is left, note a new cover and break
// off the current press, then tap the cover's close control.
bool TouchScript::HandleCover(const ObjectLocator& locate) {
    auto& in = InputSystem::instance();
    // A tap on a close control ends like a tap step, whether the cover is still up or not
    // (the cover owns the finger until it lifts).
    if (coverTapDown_) {
        // The same rule as for a tap step: at least one frame after the down and at least
        // kTapSeconds on the cover clock, since now_ stands still here.
        if (frame_ > coverTapFrame_ && coverClock_ - coverTapStart_ + kEps >= kTapSeconds) {
            in.FingerUp(0, coverTapAt_);
            coverTapDown_ = false;
            lastUpFrame_ = frame_;
            lastUpFinger_ = 0;
        }
        return true;
    }
    const std::optional<Cover> cover = CurrentCover();
    if (!cover) {
        // covered_ keeps the message to one per cover. Returning false lets the steps run in this
        // same frame.
        if (covered_) {
            covered_ = false;
            Debug::Log(name_ + ": the game is uncovered; the script goes on");
        }
        return false;
    }
    if (!covered_) {
        covered_ = true;
        // The closing tap waits for a later frame than this one.
        coveredFrame_ = frame_;
        std::string message = name_ + ": " + cover->what + " covers the game; the script waits to close it";
        // A press in progress is broken off; it starts again once the cover is gone.
        if (!finished() && started_) {
            const Step& s = steps_[index_];
            // Only steps that hold a finger start over. A wait or waitFor stays started and goes
            // on with the time it had left, as now_ does not advance while covered.
            if (Presses(s.kind)) {
                // A cancel rather than an up, so the game is not handed a completed tap. Clearing
                // started_ makes Run call BeginStep again, which resolves the points anew.
                in.FingerCancel(s.finger);
                lastUpFrame_ = frame_;
                lastUpFinger_ = s.finger;
                started_ = false;
                message += "; step " + std::to_string(index_ + 1) + " (" + KindName(s.kind) + ") starts again after it";
            }
        }
        Debug::Log(message);
    }
    // The closing tap uses finger 0, which must not go down in the frame it was lifted or
    // cancelled.
    const bool fingerFree = !(lastUpFrame_ == frame_ && lastUpFinger_ == 0);
    // A cover that names no close control is simply waited out.
    if (!cover->close.empty() && frame_ > coveredFrame_ && fingerFree) {
        const std::optional<Vec2> at = locate ? locate(cover->close) : std::nullopt;
        if (!at) {
            // Once an error is set, Run no longer calls HandleCover.
            error_ = name_ + ": no object \"" + cover->close + "\" to close " + cover->what + " with";
            return true;
        }
        in.FingerDown(0, *at);
        coverTapDown_ = true;
        coverTapFrame_ = frame_;
        coverTapStart_ = coverClock_;
        // Remembered because the control may have moved or gone by the time the finger lifts.
        coverTapAt_ = *at;
        ++coverTaps_;
        Debug::Log(name_ + ": taps " + cover->close + " to close " + cover->what);
    }
    return true;
}

// --- running -----------------------------------------------------------------------

void TouchScript::Update(World& world, double dt) {
    // Joins the path lookup, the resolvers and the screen mapping into one locator, used only
    // during this call. The world is passed as well because waitFor needs the object itself, not
    // just its position.
    Run([&world](std::string_view path) -> std::optional<Vec2> {
        GameObject* go = world.FindByPath(path);
        if (!go) return std::nullopt;
        return ScreenPoint(ResolveTarget(*go));
    }, &world, dt);
}

// Runs without a world, so reaching a waitFor step is an error.
void TouchScript::Update(const ObjectLocator& locate, double dt) { Run(locate, nullptr, dt); }

// True once the wait is met. False means either keep waiting or, when error_ has been set, that
// the wait failed. The condition is tested before the timeout, so a match in the last frame counts
// and a waitFor of 0 seconds still gets one test.
bool TouchScript::CheckWait(const World* world, double elapsed) {
    const Step& s = steps_[index_];
    if (!world) {
        error_ = StepPrefix(index_) + "needs the scene (this script runs without a world)";
        return false;
    }
    const GameObject* go = world->FindByPath(s.object);
    const bool active = go && go->activeInHierarchy();
    std::string last;  // the field's value when the object is active, for the timeout message
    if (active && !s.component.empty()) {
        const TypeInfo* type = TypeInfo::Find(s.component);
        const Component* c = type ? go->GetComponent(*type) : nullptr;
        // A missing or inactive object may still turn up and is waited for, but an active one
        // without the component fails at once.
        if (!c) {
            error_ = StepPrefix(index_) + "\"" + s.object + "\" has no " + s.component;
            return false;
        }
        const FieldInfo* f = type->FindField(s.field);
        const json value = WriteField(*f, SelfOf(*c));
        // Compared as JSON values, not as text, so 1 and 1.0 are equal.
        if (value == json::parse(s.equals)) return true;
        last = value.dump();
    } else if (active) {
        return true;
    }
    // The message tells the two failures apart: the object was not active, or it was active and
    // the field held another value.
    if (elapsed + kEps >= s.seconds) {
        const std::string after = " after " + SecondsText(s.seconds) + " s";
        if (!active || s.component.empty())
            error_ = StepPrefix(index_) + "\"" + s.object + "\" not active" + after;
        else
            error_ = StepPrefix(index_) + "\"" + s.object + "\" " + s.component + "." + s.field + " is not " + s.equals +
                     after + " (it is " + last + ")";
    }
    return false;
}

// Resolves the step's points and sends the finger down. False on an error.
bool TouchScript::BeginStep(const ObjectLocator& locate) {
    // Points are resolved once, at the start of the step. An object that moves during the gesture
    // does not pull the finger along.
    const Step& s = steps_[index_];
    screenPts_.clear();
    cumLen_.clear();
    const float screenH = float(InputSystem::instance().screenHeight());
    for (const Point& p : s.points) {
        if (!p.object.empty()) {
            std::optional<Vec2> at = locate ? locate(p.object) : std::nullopt;
            if (!at) {
                error_ = StepPrefix(index_) + "no object \"" + p.object + "\" in the scene";
                return false;
            }
            screenPts_.push_back(*at);
        } else if (s.screen) {
            screenPts_.push_back({p.xy.x, screenH - p.xy.y});  // top-left origin -> bottom-left
        } else {
            screenPts_.push_back(WorldToScreen(Vec3(p.xy)));
        }
    }
    // Running length at each point, for PointAt. Points (0, 0), (30, 40) and (30, 140) give 0, 50
    // and 150.
    if (s.kind == Kind::Path) {
        double len = 0;
        cumLen_.push_back(0);
        for (std::size_t i = 1; i < screenPts_.size(); ++i) {
            len += Vec2::Distance(screenPts_[i - 1], screenPts_[i]);
            cumLen_.push_back(len);
        }
    }
    // now_ advances only at the end of Run, so elapsed time is 0 for the rest of this frame.
    stepStart_ = now_;
    started_ = true;
    reachedEnd_ = false;
    if (Presses(s.kind)) {
        InputSystem::instance().FingerDown(s.finger, screenPts_.front());
        // Run compares this with frame_ to keep the up, the first move or the end of a back step
        // out of the frame of the down.
        downFrame_ = frame_;
    } else if (s.kind == Kind::Back) {
        InputSystem::instance().PressBack();
        downFrame_ = frame_;
    }
    return true;
}

// Where the finger of a drag or path is after the given time. BeginStep must have filled
// screenPts_, and cumLen_ for a path. A step of 0 seconds counts as complete, which also avoids
// dividing by zero.
Vec2 TouchScript::PointAt(double elapsed) const {
    const Step& s = steps_[index_];
    const double t = s.seconds > 0 ? std::clamp(elapsed / s.seconds, 0.0, 1.0) : 1.0;
    if (s.kind == Kind::Drag) {
        const Vec2 a = screenPts_[0], b = screenPts_[1];
        return a + (b - a) * float(t);
    }
    // Constant speed along the polyline.
    const double d = t * cumLen_.back();
    // Finds the segment that holds distance d and interpolates in it. With lengths 0, 50, 150 and
    // half the time gone, d is 75: a quarter into the second segment, so (30, 65) for points (0,
    // 0), (30, 40), (30, 140).
    for (std::size_t i = 1; i < screenPts_.size(); ++i) {
        // The second test takes the last segment even if rounding leaves d just past the total
        // length.
        if (d <= cumLen_[i] || i + 1 == screenPts_.size()) {
            const double seg = cumLen_[i] - cumLen_[i - 1];
            // Two equal neighbouring points make a segment of length 0; u = 1 avoids the division
            // and gives their shared position.
            const float u = seg > 0 ? float(std::clamp((d - cumLen_[i - 1]) / seg, 0.0, 1.0)) : 1.f;
            return screenPts_[i - 1] + (screenPts_[i] - screenPts_[i - 1]) * u;
        }
    }
    return screenPts_.back();
}

void TouchScript::Run(const ObjectLocator& locate, const World* world, double dt) {
    // A bad time step counts as 0: the frame still advances, but the clocks neither run back nor
    // become NaN.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // While a cover holds the script only the cover clock runs.
    if (closesCovers_ && error_.empty() && HandleCover(locate)) {
        // now_ is left alone, so a waitFor with a 10 s timeout that is covered for 4 s still gets
        // its full 10 s uncovered.
        ++frame_;
        coverClock_ += dt;
        return;
    }
    auto& in = InputSystem::instance();
    // One frame can finish several steps: when a wait ends, the tap after it goes down in the same
    // frame. The loop stops at the first step that is not done.
    while (!finished()) {
        const Step& s = steps_[index_];
        // InputSystem changes a finger's state at most once a sample, so an up and a new down in
        // one frame would put the script a frame ahead of the touches the game sees. Two taps in a
        // row with one finger therefore go up in frame 3 and down in frame 4.
        if (!started_) {
            // A finger that went up this frame goes down again in the next one.
            if (Presses(s.kind) && lastUpFrame_ == frame_ && lastUpFinger_ == s.finger)
                break;
            if (!BeginStep(locate)) break;
        }
        const double elapsed = now_ - stepStart_;
        const bool timeUp = elapsed + kEps >= s.seconds;
        bool done = false;
        switch (s.kind) {
            case Kind::Wait:
                done = timeUp;
                break;
            case Kind::Back:
                done = frame_ > downFrame_;  // one press a frame: the game sees each
                break;
            case Kind::WaitFor:
                // False also when the wait failed; the loop then stops with the step index
                // unchanged.
                done = CheckWait(world, elapsed);
                break;
            case Kind::Tap:
            case Kind::Hold:
                // Down and up always in different frames.
                if (frame_ > downFrame_ && timeUp) {
                    // Lifts where the finger went down, even if the target object has moved since.
                    in.FingerUp(s.finger, screenPts_.front());
                    done = true;
                }
                break;
            case Kind::Drag:
            case Kind::Path:
                // A drag of 0.1 s at 60 frames a second goes down in frame 0, moves in frames 1 to
                // 6 and lifts in frame 7.
                if (frame_ == downFrame_) break;
                if (!reachedEnd_) {
                    // The last move goes to the exact end point and the up waits for the next
                    // frame, so the game sees the finger arrive before it lifts.
                    in.FingerMove(s.finger, timeUp ? screenPts_.back() : PointAt(elapsed));
                    reachedEnd_ = timeUp;
                } else {
                    in.FingerUp(s.finger, screenPts_.back());
                    done = true;
                }
                break;
        }
        if (!done) break;
        if (Presses(s.kind)) {
            // Read by the check at the top of the loop, which may already apply to the next step
            // in this frame.
            lastUpFrame_ = frame_;
            lastUpFinger_ = s.finger;
        }
        ++index_;
        started_ = false;
    }
    // Every break above leads here, so a frame that is waiting or has failed still counts. The
    // clocks move last, which lets a step begun in this call start at elapsed 0.
    ++frame_;
    now_ += dt;
    coverClock_ += dt;
}

}  // namespace eng
