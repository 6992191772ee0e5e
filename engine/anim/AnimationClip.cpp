/*
 * Turns the JSON text of an animation clip into a checked AnimationClip and answers time lookups
 * on it. Text and asset loading both go through the shared JSON helpers, while FromJson reads the
 * members, binds each track to its property, and settles the length last, once the tracks and
 * events are known. The first problem ends the load with a null clip and a message naming the
 * place. The lookups lean on what the load enforces: a positive length, and step tracks that have
 * at least one key and are in time order.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/JsonAsset.h"
#include "engine/core/Text.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

// The shared member checks plus the binding of a track.
struct ClipReader : JsonMemberReader {
    // "path", "type", "property" of a track.
    bool Binding(const Json& j, const std::string& where, std::string& path, std::string& type, std::string& property,
                 const char* defaultType) {
        // The path is optional and may be empty. "Body/Arm" passes, while "/Body" and "Body/" are
        // refused.
        if (j.contains("path") && !String(j["path"], where + ".path", path)) return false;
        if (!path.empty() && (path.front() == '/' || path.back() == '/'))
            return Fail(where + ".path", "'" + path + "' is a relative path without a leading or trailing '/'");
        // Curves pass "Transform" as the default type; steps pass null, so a step track has to
        // name its type.
        if (j.contains("type")) {
            if (!String(j["type"], where + ".type", type)) return false;
        } else if (defaultType) {
            type = defaultType;
        } else {
            return Fail(where, "missing \"type\" (a component class, \"GameObject\" or \"Transform\")");
        }
        if (!j.contains("property")) return Fail(where, "missing \"property\"");
        return String(j["property"], where + ".property", property);
    }
};

// Starting from 0 means an empty clip gives 0 and negative times never show here; FromJson looks
// for those separately. The last key of a step track is its latest because keys are kept in time
// order, and back() needs the track to be non-empty.
float LastTime(const AnimationClip& c) {
    float t = 0;
    for (const auto& cv : c.curves) t = std::max(t, cv.curve.endTime());
    for (const auto& s : c.steps) t = std::max(t, s.keys.back().time);
    for (const auto& e : c.events) t = std::max(t, e.time);
    return t;
}

}  // namespace

// Finds the first key later than time and returns the one before it, so a key holds from its own
// time until the next. With keys at 0, 0.5 and 1, time 0.5 and time 0.7 both give the key at 0.5.
// A time before the first key gives the first key, and of several keys at one time the last wins.
// The track must not be empty.
const SteppedKey& ClipSteps::At(float time) const {
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const SteppedKey& k) { return t < k.time; });
    return it == keys.begin() ? keys.front() : *(it - 1);
}

// Looping wraps into 0 up to but not including length; otherwise t is clamped and length itself
// can be returned. With length 2, t = 5 gives 1, and t = -0.5 gives 1.5, because fmod keeps the
// sign of t and needs the added length. The length must be above 0, since fmod by 0 is not a
// number.
float AnimationClip::ClipTime(double t) const {
    if (loop) {
        double w = std::fmod(t, static_cast<double>(length));
        if (w < 0) w += length;
        const auto f = static_cast<float>(w);
        return f >= length ? 0.f : f;  // a value just below length can round up to it
    }
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length)));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, const std::string& file, std::string& error) {
    ClipReader r{{file, error}};
    // For checks made here. Calls on r that fail have their message written by r, so those
    // branches just return null.
    auto fail = [&](const std::string& where, const std::string& message) -> std::shared_ptr<AnimationClip> {
        r.Fail(where, message);
        return nullptr;
    };
    auto clip = std::make_shared<AnimationClip>();
    clip->assetName = file;  // the asset cache sets the normalised name when it loaded the file
    if (!r.Members(j, "", {"length", "loop", "curves", "steps", "events"})) return nullptr;
    bool hasLength = j.contains("length");
    if (hasLength) {
        if (!r.Number(j["length"], "length", clip->length)) return nullptr;
        // Written as a negated comparison so that a NaN is refused too.
        if (!(clip->length > 0)) return fail("length", "must be more than 0, found " + DescribeJson(j["length"]));
    }
    if (j.contains("loop") && !r.Bool(j["loop"], "loop", clip->loop)) return nullptr;

    // Comes before the array is used: an absent member passes, and a present one is known to be an
    // array afterwards.
    if (!r.OptionalArray(j, "curves", "curves")) return nullptr;
    if (j.contains("curves")) {
        const Json& arr = j["curves"];
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const std::string where = "curves[" + std::to_string(i) + "]";
            const Json& c = arr[i];
            if (!r.Members(c, where, {"path", "type", "property", "keys"})) return nullptr;
            ClipCurve cv;
            if (!r.Binding(c, where, cv.path, cv.typeName, cv.property, "Transform")) return nullptr;
            std::string why;
            // Binding happens at load, so a property that cannot be animated is reported with its
            // place in the file.
            if (!ResolveCurveProperty(cv.typeName, cv.property, cv.target, why)) return fail(where + ".property", why);
            if (!c.contains("keys")) return fail(where, "missing \"keys\"");
            if (!AnimationCurve::FromJson(c["keys"], cv.curve, why)) return fail(where, why);
            // The time checks further down ask each curve for its first and last key.
            if (cv.curve.length() == 0) return fail(where + ".keys", "a curve needs at least one key");
            clip->curves.push_back(std::move(cv));
        }
    }

    if (!r.OptionalArray(j, "steps", "steps")) return nullptr;
    if (j.contains("steps")) {
        const Json& arr = j["steps"];
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const std::string where = "steps[" + std::to_string(i) + "]";
            const Json& s = arr[i];
            if (!r.Members(s, where, {"path", "type", "property", "keys"})) return nullptr;
            ClipSteps st;
            if (!r.Binding(s, where, st.path, st.typeName, st.property, nullptr)) return nullptr;
            std::string why;
            if (!ResolveSteppedProperty(st.typeName, st.property, st.target, why)) return fail(where + ".property", why);
            // At and LastTime take the first or last key without testing for an empty track.
            if (!s.contains("keys") || !s["keys"].is_array() || s["keys"].empty())
                return fail(where + ".keys", "expected an array of at least one {\"time\", \"value\"} key");
            const Json& keys = s["keys"];
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const std::string kw = where + ".keys[" + std::to_string(k) + "]";
                if (!r.Members(keys[k], kw, {"time", "value"})) return nullptr;
                if (!keys[k].contains("time") || !keys[k].contains("value"))
                    return fail(kw, "a key needs both \"time\" and \"value\"");
                SteppedKey key;
                if (!r.Number(keys[k]["time"], kw + ".time", key.time)) return nullptr;
                // Equal times are allowed: with two keys at 0.5 the later one in the file takes
                // effect from 0.5 on. Going back in time is refused because At does a binary
                // search.
                if (!st.keys.empty() && key.time < st.keys.back().time)
                    return fail(kw + ".time", "keys are in time order; " + ShortestFloat(key.time) + " comes after " +
                                                    ShortestFloat(st.keys.back().time));
                const Json& v = keys[k]["value"];
                // Targets other than a field take a plain true or false; a field's value is read
                // according to the field's own type.
                if (st.target.kind != AnimatedKind::Field) {
                    if (!r.Bool(v, kw + ".value", key.flag)) return nullptr;
                } else {
                    const ValueType& vt = *st.target.field->type;
                    // The type is known only at run time, so the value is held as void with the
                    // type's own destroy as deleter. Owning it before the read means it is also
                    // released when the read fails.
                    key.value = std::shared_ptr<void>(vt.create(), vt.destroy);
                    ReadContext ctx;
                    ctx.path = kw + ".value";
                    if (!ReadValue(vt, v, key.value.get(), ctx)) {
                        const ValueError& e = ctx.errors.front();
                        return fail(e.path, e.message);
                    }
                }
                st.keys.push_back(std::move(key));
            }
            clip->steps.push_back(std::move(st));
        }
    }

    if (!r.OptionalArray(j, "events", "events")) return nullptr;
    if (j.contains("events")) {
        const Json& arr = j["events"];
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const std::string where = "events[" + std::to_string(i) + "]";
            const Json& e = arr[i];
            if (!r.Members(e, where, {"time", "method", "int", "float", "string"})) return nullptr;
            AnimationEvent ev;
            if (!e.contains("time") || !e.contains("method")) return fail(where, "an event needs \"time\" and \"method\"");
            if (!r.Number(e["time"], where + ".time", ev.time)) return nullptr;
            if (!r.String(e["method"], where + ".method", ev.method)) return nullptr;
            if (ev.method.empty()) return fail(where + ".method", "is empty");
            if (e.contains("int")) {
                const Json& v = e["int"];
                // The type test has to come first, because get throws on a value that is not a
                // number. The range is checked in 64 bits before narrowing, so 3000000000 is
                // refused instead of wrapping.
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                    return fail(where + ".int", "expected a whole number, found " + DescribeJson(v));
                ev.intParameter = static_cast<int>(v.get<int64_t>());
            }
            if (e.contains("float") && !r.Number(e["float"], where + ".float", ev.floatParameter)) return nullptr;
            if (e.contains("string") && !r.String(e["string"], where + ".string", ev.stringParameter)) return nullptr;
            clip->events.push_back(std::move(ev));
        }
        // Unlike keys, events may be listed in any order. The stable sort keeps file order for
        // equal times: A at 0.5, B at 0.2, C at 0.5 becomes B, A, C.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }

    const float last = LastTime(*clip);
    if (!hasLength) {
        // A pose clip (every key at 0) lasts one frame at 60 frames a second.
        clip->length = last > 0 ? last : 1.f / 60.f;
    } else if (last > clip->length) {
        // A length beyond the last key is fine, but a shorter one would cut keys or events off:
        // length 1 with a key at 1.2 fails.
        return fail("length", ShortestFloat(clip->length) + " ends before the last key or event at " + ShortestFloat(last));
    }
    for (const auto& ev : clip->events)
        if (ev.time < 0) return fail("events", "event '" + ev.method + "' has a negative time");
    for (std::size_t i = 0; i < clip->curves.size(); ++i)
        if (clip->curves[i].curve.startTime() < 0)
            return fail("curves[" + std::to_string(i) + "].keys", "a key has a negative time");
    // Keys are in time order, so testing the first one covers the track.
    for (std::size_t i = 0; i < clip->steps.size(); ++i)
        if (clip->steps[i].keys.front().time < 0)
            return fail("steps[" + std::to_string(i) + "].keys", "a key has a negative time");
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromText(std::string_view text, const std::string& file, std::string& error) {
    return JsonAssetFromText<AnimationClip>(text, file, error);
}

std::shared_ptr<Asset> AnimationClip::LoadAsset(const std::string& name, std::string& error) {
    return LoadJsonAsset<AnimationClip>(name, "clip file", error);
}

namespace {
// The constant exists for its initialiser, which registers the clip loader for .clip.json during
// static initialisation.
const bool kClipLoader = RegisterJsonAsset<AnimationClip>(".clip.json");
}  // namespace

}  // namespace eng
