// Animator: plays an AnimatorController's states on its object and descendants.
//
//   auto* a = go->AddComponent<eng::Animator>();
//   a->controller = loadedController;        // scene data: "controller": "anim/cup.controller.json"
//   a->SetTrigger("Zoom");                   // latched until a transition uses it
//   a->SetFloat("Speed", -1);                // a signed speed multiplier
//   a->Play("Base Layer.Idle", 0, 0);        // jumps at once
//   float n = a->GetCurrentAnimatorStateInfo(0).normalizedTime;   // unclamped
//
// Each frame (AnimatorSystem, after Update, on scaled time) an enabled animator
//   1. takes the first transition whose conditions hold and whose exit time
//      has passed, Any-State transitions first, and consumes its triggers;
//   2. advances the state time by dt x speed x multiplier (signed);
//   3. fires the events the play head crossed, in either direction;
//   4. writes the sampled values (overwriting what scripts wrote meanwhile).
// During a transition both states advance and their float values are blended
// by the transition's progress; stepped values follow the heavier state.
// At time scale 0 nothing advances and no transition starts, but the pose is
// still written. Enabling starts the entry state at time 0; disabling keeps
// the last pose. Parameters keep their values through disable and enable, so
// a trigger set in the same frame as enabled = true is still seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace eng {

class AnimatorSystem;

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    // State time / clip length, not clamped: > 1 after the end, < 0 when played backwards.
    float normalizedTime = 0;
    float length = 0;           // seconds
    float speed = 0;            // the state's base speed
    float speedMultiplier = 1;  // the value of its speed parameter (1 without one)
    bool loop = false;
    // `name` is the state's short name or "Base Layer.<name>".
    bool IsName(std::string_view name) const;
};

class Animator : public Behaviour {
    ENG_CLASS(Animator, Behaviour)
public:
    Animator();
    ~Animator() override;

    std::shared_ptr<AnimatorController> controller;

    // Parameters by name or by StringToHash(name). An unknown name, or one of
    // another type, logs a warning and changes nothing.
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int hash, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int hash) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    // A trigger is set and not yet consumed.
    bool IsTriggerSet(std::string_view name) const;

    // Jumps to the state at once (state info reads it straight away; the pose
    // follows in this frame's animation pass), ending any transition. The
    // state is a short name, "Base Layer.<name>" or either hash. Layer 0 or -1.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    void Play(int stateHash, int layer = -1, float normalizedTime = 0);

    // Layer 0 only (the one layer a controller has).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state a running transition goes to; empty (hash 0) otherwise.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    static int StringToHash(std::string_view s) { return AnimatorStringToHash(s); }

    // Name of the current state ("" without a controller).
    std::string currentStateName() const;

    // One frame of the state machine and the pose with `dt` seconds of game
    // time; the AnimatorSystem calls it for every active animator.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimatorSystem;

    struct Param {
        float f = 0;
        bool b = false;  // bools and triggers
    };
    // Where one state plays: its time and the slots its clip's tracks write.
    struct Playhead {
        int state = -1;
        double time = 0;      // seconds, unclamped and signed
        double prevTime = 0;  // before the last advance
        bool fresh = true;    // just entered or jumped: the first advance includes its start point
        std::vector<int> curveSlots;  // per clip curve: slot, or -1 when its target is missing
        std::vector<int> stepSlots;
    };
    // One written value: a transform vector, a reflected field, a flag.
    struct Slot {
        const AnimatedProperty* prop = nullptr;
        Ref<Object> target;                // Transform, GameObject or the component
        std::shared_ptr<void> scratch;     // a value of the field's type (reflected fields)
        float sum[4] = {0, 0, 0, 0};
        float weight[4] = {0, 0, 0, 0};
        const SteppedKey* step = nullptr;  // stepped tracks: the key in force
        float stepWeight = -1;
        bool touched = false;
    };

    bool Sync();  // parameters and state follow a changed controller; false without one
    int ParamIndex(std::string_view name, AnimatorParameterType type, const char* what) const;
    int ParamIndex(int hash, AnimatorParameterType type, const char* what) const;
    void Enter(Playhead& ph, int state, double time);
    int SlotFor(const AnimatedProperty& prop, Object* target);
    Object* ResolveTarget(const std::string& path, const AnimatedProperty& prop) const;
    float SpeedOf(int state) const;
    bool ExitTimePassed(const Playhead& ph, const AnimatorTransition& t) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void StartTransition(const AnimatorTransition& t);
    void CheckTransitions();
    void CollectEvents(const Playhead& ph, std::vector<std::pair<const AnimationEvent*, double>>& out) const;
    void FireEvents(const std::vector<std::pair<const AnimationEvent*, double>>& events);
    void Sample(const Playhead& ph, float weight);
    void WritePose();
    AnimatorStateInfo InfoOf(const AnimatorController& c, const Playhead& ph) const;
    Param* WritableParam(int index);
    Param ReadParam(int index) const;
    void PlayByName(std::string_view stateName);  // reflected "Play" (UI bindings, delayed calls)
    float normalizedTimeForDump() const;
    bool inTransitionForDump() const { return IsInTransition(0); }
    bool CheckLayer(int layer, const char* what) const;

    std::shared_ptr<AnimatorController> synced_;  // held so the clips the slots point into stay alive
    std::vector<Param> params_;
    Playhead current_;
    Playhead next_;
    bool inTransition_ = false;
    float transitionElapsed_ = 0;
    float transitionDuration_ = 0;
    std::vector<Slot> slots_;
    std::vector<int> touched_;
    std::vector<const AnimationEvent*> reportedMissing_;  // events without a receiver, logged once

    AnimatorSystem* system_ = nullptr;   // set from Awake until destruction
    std::size_t activeSlot_ = SIZE_MAX;  // index in the system's active list
};

}  // namespace eng
