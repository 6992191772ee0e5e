/*
 * Builds an AnimatorController from JSON: parameters, states with their clips, transitions and the
 * entry state. FromJson reads them in an order that lets names become indexes: parameters first,
 * then all state names, then the states, then the transitions through ReadTransition. The first
 * problem ends the load, with the message in error and a null result, so a caller never gets a
 * half-built controller. Names are also stored as hashes, which FindState matches. A registration
 * during static initialisation ties the class to the .controller.json suffix.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/JsonAsset.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

// Builds the lookup table of the common reflected CRC-32, one entry per byte value. Each entry
// runs its byte through eight single-bit steps. For i = 128, seven shifts bring it to 1 and the
// eighth step turns it into 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
// Being a compile-time constant, the table is ready before static initialisers run, so hashes can
// be taken in them.
constexpr auto kCrcTable = MakeCrcTable();

using Reader = JsonMemberReader;

std::string Names(const std::vector<AnimatorParameter>& ps) {
    std::string s;
    for (const auto& p : ps) s += (s.empty() ? "" : ", ") + p.name;
    return s.empty() ? "none" : s;
}

// Reads one transition into t and turns its names into indexes. All of c's parameters and every
// state name must already be collected, since a transition may lead to a state listed later. On
// false, t may be partly filled and has to be thrown away, as the callers do.
bool ReadTransition(Reader& r, const Json& j, const std::string& where, const AnimatorController& c,
                    const std::vector<std::string>& stateNames, AnimatorTransition& t) {
    if (!r.Members(j, where, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"})) return false;
    std::string to;
    if (!j.contains("to")) return r.Fail(where, "missing \"to\" (the name of the state it goes to)");
    if (!r.String(j["to"], where + ".to", to)) return false;
    auto it = std::find(stateNames.begin(), stateNames.end(), to);
    if (it == stateNames.end()) return r.Fail(where + ".to", "no state named '" + to + "'");
    // The position in stateNames serves as the index into the controller's states, so both lists
    // must keep the same order.
    t.to = static_cast<int>(it - stateNames.begin());
    // Presence alone sets hasExitTime: an exit time of 0 is still an exit time and differs from
    // leaving the key out.
    if (j.contains("exitTime")) {
        t.hasExitTime = true;
        if (!r.Number(j["exitTime"], where + ".exitTime", t.exitTime)) return false;
        if (t.exitTime < 0) return r.Fail(where + ".exitTime", "must not be negative");
    }
    if (j.contains("duration")) {
        if (!r.Number(j["duration"], where + ".duration", t.duration)) return false;
        if (t.duration < 0) return r.Fail(where + ".duration", "must not be negative");
    }
    if (j.contains("canTransitionToSelf") && !r.Bool(j["canTransitionToSelf"], where + ".canTransitionToSelf", t.canTransitionToSelf))
        return false;
    if (!r.OptionalArray(j, "conditions", where + ".conditions")) return false;
    if (j.contains("conditions")) {
        const Json& arr = j["conditions"];
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const std::string cw = where + ".conditions[" + std::to_string(i) + "]";
            const Json& cj = arr[i];
            if (!r.Members(cj, cw, {"parameter", "mode", "threshold"})) return false;
            AnimatorCondition cond;
            std::string name;
            if (!cj.contains("parameter")) return r.Fail(cw, "missing \"parameter\"");
            if (!r.String(cj["parameter"], cw + ".parameter", name)) return false;
            cond.parameter = c.FindParameter(name);
            if (cond.parameter < 0)
                return r.Fail(cw + ".parameter", "no parameter named '" + name + "' (parameters: " + Names(c.parameters) + ")");
            const AnimatorParameter& p = c.parameters[static_cast<std::size_t>(cond.parameter)];
            std::string mode;
            // A missing mode stays empty. That means "set" for a trigger and "true" for a bool,
            // but a float has no default direction and fails.
            if (cj.contains("mode") && !r.String(cj["mode"], cw + ".mode", mode)) return false;
            switch (p.type) {
                case AnimatorParameterType::Trigger:
                    if (!mode.empty() && mode != "set") return r.Fail(cw + ".mode", "trigger '" + name + "' takes no mode (or \"set\"), found '" + mode + "'");
                    cond.mode = AnimatorConditionMode::If;
                    break;
                case AnimatorParameterType::Bool:
                    if (mode.empty() || mode == "true") cond.mode = AnimatorConditionMode::If;
                    else if (mode == "false") cond.mode = AnimatorConditionMode::IfNot;
                    else return r.Fail(cw + ".mode", "bool '" + name + "' takes \"true\" or \"false\", found '" + mode + "'");
                    break;
                case AnimatorParameterType::Float:
                    if (mode == "greater") cond.mode = AnimatorConditionMode::Greater;
                    else if (mode == "less") cond.mode = AnimatorConditionMode::Less;
                    else return r.Fail(cw + ".mode", "float '" + name + "' takes \"greater\" or \"less\", found '" + mode + "'");
                    if (!cj.contains("threshold")) return r.Fail(cw, "missing \"threshold\" for float '" + name + "'");
                    if (!r.Number(cj["threshold"], cw + ".threshold", cond.threshold)) return false;
                    break;
            }
            if (p.type != AnimatorParameterType::Float && cj.contains("threshold"))
                return r.Fail(cw + ".threshold", "only float conditions have a threshold");
            t.conditions.push_back(cond);
        }
    }
    // An empty conditions array counts as none. With no exit time either, nothing would hold the
    // transition back.
    if (!t.hasExitTime && t.conditions.empty())
        return r.Fail(where, "a transition needs at least one condition or an exit time");
    return true;
}

}  // namespace

// Computes the usual CRC-32 of the bytes, so case matters. "123456789" gives 0xCBF43926, which as
// an int is -873187034: a negative hash is valid and must not be taken for "not found".
int AnimatorStringToHash(std::string_view s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) c = kCrcTable[(c ^ ch) & 0xFFu] ^ (c >> 8);
    c ^= 0xFFFFFFFFu;
    return static_cast<int>(c);  // modular conversion (defined since C++20)
}

// Accepts the hash of the short name or of the full path and returns an index, or -1. The first
// match wins, so FromJson refuses two states that share a short-name hash or a full-path hash.
int AnimatorController::FindState(int hash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].fullPathHash == hash || states[i].shortNameHash == hash) return static_cast<int>(i);
    return -1;
}

// Exact, case-sensitive match, -1 if absent. Conditions and speed parameters store the index,
// which holds because FromJson only appends; reordering parameters after loading would break them.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& file, std::string& error) {
    Reader r{file, error};
    auto fail = [&](const std::string& where, const std::string& message) -> std::shared_ptr<AnimatorController> {
        r.Fail(where, message);
        return nullptr;
    };
    if (!r.Members(j, "", {"parameters", "entry", "states", "anyState"})) return nullptr;
    auto c = std::make_shared<AnimatorController>();
    c->assetName = file;  // the asset cache sets the normalised name when it loaded the file

    if (!r.OptionalArray(j, "parameters", "parameters")) return nullptr;
    if (j.contains("parameters")) {
        const Json& arr = j["parameters"];
        for (std::size_t i = 0; i < arr.size(); ++i) {
            const std::string where = "parameters[" + std::to_string(i) + "]";
            const Json& pj = arr[i];
            if (!r.Members(pj, where, {"name", "type", "default"})) return nullptr;
            AnimatorParameter p;
            if (!pj.contains("name") || !pj.contains("type")) return fail(where, "a parameter needs \"name\" and \"type\"");
            if (!r.String(pj["name"], where + ".name", p.name)) return nullptr;
            if (p.name.empty()) return fail(where + ".name", "is empty");
            if (c->FindParameter(p.name) >= 0) return fail(where + ".name", "a second parameter named '" + p.name + "'");
            std::string type;
            if (!r.String(pj["type"], where + ".type", type)) return nullptr;
            if (type == "Float") p.type = AnimatorParameterType::Float;
            else if (type == "Bool") p.type = AnimatorParameterType::Bool;
            else if (type == "Trigger") p.type = AnimatorParameterType::Trigger;
            else return fail(where + ".type", "expected \"Float\", \"Bool\" or \"Trigger\", found '" + type + "'");
            if (pj.contains("default")) {
                if (p.type == AnimatorParameterType::Float) {
                    if (!r.Number(pj["default"], where + ".default", p.defaultFloat)) return nullptr;
                } else if (p.type == AnimatorParameterType::Bool) {
                    if (!r.Bool(pj["default"], where + ".default", p.defaultBool)) return nullptr;
                } else {
                    return fail(where + ".default", "a trigger has no default (it starts unset)");
                }
            }
            p.nameHash = AnimatorStringToHash(p.name);
            c->parameters.push_back(std::move(p));
        }
    }

    // contains() has to come first: operator[] on a const JSON object with an absent key is
    // undefined behaviour.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        return fail("states", "expected an array of at least one state");
    const Json& states = j["states"];
    std::vector<std::string> names;
    // First pass: every name is collected and checked before a transition is read, so states[0]
    // can go to states[1].
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string where = "states[" + std::to_string(i) + "]";
        if (!r.Members(states[i], where, {"name", "clip", "speed", "speedParameter", "transitions"})) return nullptr;
        std::string name;
        if (!states[i].contains("name")) return fail(where, "missing \"name\"");
        if (!r.String(states[i]["name"], where + ".name", name)) return nullptr;
        if (name.empty()) return fail(where + ".name", "is empty");
        if (std::find(names.begin(), names.end(), name) != names.end()) return fail(where + ".name", "a second state named '" + name + "'");
        names.push_back(name);
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string where = "states[" + std::to_string(i) + "]";
        const Json& sj = states[i];
        AnimatorState s;
        s.name = names[i];
        s.shortNameHash = AnimatorStringToHash(s.name);
        s.fullPathHash = AnimatorStringToHash(std::string(kLayerName) + "." + s.name);
        // The names already differ, so a match here is a hash collision, and FindState could then
        // reach only the earlier state by that hash. Comparing with the states before this one
        // covers each pair once.
        for (const auto& other : c->states)
            if (other.shortNameHash == s.shortNameHash || other.fullPathHash == s.fullPathHash)
                return fail(where + ".name", "'" + s.name + "' has the same hash as state '" + other.name + "'; rename one");
        // A null clip is the same as no clip: the state is kept and s.clip is not touched.
        if (sj.contains("clip") && !sj["clip"].is_null()) {
            std::string clipName;
            if (!r.String(sj["clip"], where + ".clip", clipName)) return nullptr;
            std::string why;
            // Clips load together with the controller, so one bad clip fails the whole controller,
            // with the clip's own reason in the message.
            s.clip = Assets::Load<AnimationClip>(clipName, why);
            if (!s.clip) return fail(where + ".clip", why);
        }
        // Unlike duration and exitTime, speed has no sign check: a negative one plays the state
        // backwards.
        if (sj.contains("speed") && !r.Number(sj["speed"], where + ".speed", s.speed)) return nullptr;
        if (sj.contains("speedParameter")) {
            std::string pn;
            if (!r.String(sj["speedParameter"], where + ".speedParameter", pn)) return nullptr;
            s.speedParameter = c->FindParameter(pn);
            if (s.speedParameter < 0) return fail(where + ".speedParameter", "no parameter named '" + pn + "' (parameters: " + Names(c->parameters) + ")");
            // The parameter's value multiplies the speed, so a Bool or Trigger would have no
            // number to give.
            if (c->parameters[static_cast<std::size_t>(s.speedParameter)].type != AnimatorParameterType::Float)
                return fail(where + ".speedParameter", "'" + pn + "' is not a Float parameter");
        }
        c->states.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string where = "states[" + std::to_string(i) + "].transitions";
        if (!r.OptionalArray(states[i], "transitions", where)) return nullptr;
        if (!states[i].contains("transitions")) continue;
        const Json& arr = states[i]["transitions"];
        for (std::size_t k = 0; k < arr.size(); ++k) {
            AnimatorTransition t;
            if (!ReadTransition(r, arr[k], where + "[" + std::to_string(k) + "]", *c, names, t)) return nullptr;
            // File order is kept, and it matters: the animator takes the first transition whose
            // conditions hold.
            c->states[i].transitions.push_back(std::move(t));
        }
    }
    // These go through the same checks as a state's own transitions but are stored on the
    // controller, as they have no source state.
    if (!r.OptionalArray(j, "anyState", "anyState")) return nullptr;
    if (j.contains("anyState")) {
        const Json& arr = j["anyState"];
        for (std::size_t k = 0; k < arr.size(); ++k) {
            AnimatorTransition t;
            if (!ReadTransition(r, arr[k], "anyState[" + std::to_string(k) + "]", *c, names, t)) return nullptr;
            c->anyStateTransitions.push_back(std::move(t));
        }
    }
    // Without an "entry" key entryState keeps its initial value. The index again comes from names,
    // which matches c->states one to one.
    if (j.contains("entry")) {
        std::string entry;
        if (!r.String(j["entry"], "entry", entry)) return nullptr;
        auto it = std::find(names.begin(), names.end(), entry);
        if (it == names.end()) return fail("entry", "no state named '" + entry + "'");
        c->entryState = static_cast<int>(it - names.begin());
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(std::string_view text, const std::string& file, std::string& error) {
    return JsonAssetFromText<AnimatorController>(text, file, error);
}

std::shared_ptr<Asset> AnimatorController::LoadAsset(const std::string& name, std::string& error) {
    return LoadJsonAsset<AnimatorController>(name, "controller file", error);
}

namespace {
// The bool exists so that the call runs during static initialisation; a bare function call is not
// allowed at namespace scope.
const bool kControllerLoader = RegisterJsonAsset<AnimatorController>(".controller.json");
}  // namespace

}  // namespace eng
