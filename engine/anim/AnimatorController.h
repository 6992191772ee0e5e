// An animator state machine loaded from a JSON asset ("anim/cup.controller.json"):
//
//   {
//     "parameters": [ {"name": "Zoom", "type": "Trigger"},
//                     {"name": "Speed", "type": "Float", "default": 1},
//                     {"name": "Open", "type": "Bool"} ],
//     "entry": "Idle",                          // default: the first state
//     "states": [
//       { "name": "Idle", "clip": "anim/idle.clip.json", "speed": 1, "speedParameter": "Speed",
//         "transitions": [
//           { "to": "Zoomed", "conditions": [ {"parameter": "Zoom"} ], "duration": 0.1 },
//           { "to": "Done", "exitTime": 1, "conditions": [ {"parameter": "Speed", "mode": "greater", "threshold": 0.5} ] }
//         ] },
//       { "name": "Zoomed", "clip": "anim/zoom.clip.json" }
//     ],
//     "anyState": [ { "to": "Idle", "conditions": [ {"parameter": "Open", "mode": "false"} ],
//                     "canTransitionToSelf": false } ]
//   }
//
// One layer ("Base Layer"). Conditions: a trigger (mode left out), a bool
// ("mode": "true" or "false"), a float ("greater" or "less" than "threshold").
// "exitTime" is normalized (1 = one pass of the clip); "duration" is in seconds.
// A state without a clip lasts one second and animates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

namespace eng {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less };  // If: trigger set or bool true

struct AnimatorCondition {
    int parameter = 0;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int to = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;   // normalized
    float duration = 0;   // seconds
    bool canTransitionToSelf = true;
};

struct AnimatorState {
    std::string name;
    int fullPathHash = 0;   // StringToHash("Base Layer." + name)
    int shortNameHash = 0;  // StringToHash(name)
    std::shared_ptr<AnimationClip> clip;
    float speed = 1;
    int speedParameter = -1;  // a Float parameter multiplying the speed (signed), or -1
    std::vector<AnimatorTransition> transitions;  // priority order
    float length() const { return clip ? clip->length : 1.f; }
    bool loop() const { return clip && clip->loop; }
};

class AnimatorController : public Asset {
public:
    static constexpr const char* kAssetClass = "AnimatorController";
    static constexpr const char* kLayerName = "Base Layer";

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // checked before the current state's
    int entryState = 0;

    // Index of the state with this full-path or short-name hash, or -1.
    int FindState(int hash) const;
    int FindParameter(std::string_view name) const;

    // `file` names it in errors ("anim/x.controller.json: states[1].clip: ...").
    // Clips are loaded through the asset cache.
    static std::shared_ptr<AnimatorController> FromJson(const Json& j, const std::string& file, std::string& error);
    static std::shared_ptr<AnimatorController> FromText(std::string_view text, const std::string& file, std::string& error);
    static std::shared_ptr<Asset> LoadAsset(const std::string& name, std::string& error);
};

// The hash of a state or parameter name (CRC-32 of its UTF-8 bytes, as a signed int).
int AnimatorStringToHash(std::string_view s);

}  // namespace eng
