/*
 * Runs a controller's state machine and writes the blended pose of its clips to the bound objects.
 * Advance does one step: Sync adopts a newly assigned controller, CheckTransitions may start a
 * transition, the play heads move, the events they crossed are fired, and WritePose applies the
 * result. Enter binds each track of a clip to an entry in slots_; Sample adds weighted values into
 * those slots, and WritePose normalizes, writes and resets them. Parameters, play heads and slots
 * belong to synced_, not to controller, so code that changes them calls Sync first.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

// Events of one clip crossed when a play head moved from `from` to `to`
// (seconds of state time). Forward: (from, to]; backward: [to, from); a fresh
// play head also includes its start point. Looping clips repeat their events
// every `length`, so an event on the seam fires once per pass.
template <class F>
void ForEachCrossed(const AnimationClip& clip, double from, double to, bool fresh, F&& fn) {
    // A head that did not move crosses nothing, unless it was just placed; then the events at its
    // start point are still due.
    if (from == to && !fresh) return;
    const bool forward = to >= from;
    const double lo = forward ? from : to;
    const double hi = forward ? to : from;
    const double L = clip.length;
    for (const AnimationEvent& e : clip.events) {
        // The start is excluded and the end included, so an event exactly at `to` fires now and
        // not again in the next step, which starts there. A fresh head takes its start point only
        // from pass 0: starting a loop at 0 fires an event at time 0, but not one at `length`
        // whose previous repeat also falls on 0.
        auto inside = [&](double p, bool ownPass) {
            if (p == from) return fresh && ownPass;
            return p > lo && p < hi ? true : p == to;
        };
        if (!clip.loop) {
            if (inside(e.time, true)) fn(e, static_cast<double>(e.time));
            continue;
        }
        // Passes k with e.time + k * L in [lo, hi]; bounded so a huge step stays cheap.
        const double kMin = std::ceil((lo - e.time) / L);
        // With length 1, an event at 0.25 and a head going from 0.9 to 2.3, kMin is ceil(0.65) = 1
        // and kMax is floor(2.05) = 2, so it fires at 1.25 and 2.25.
        const double kMax = std::floor((hi - e.time) / L);
        int guard = 0;
        for (double k = kMin; k <= kMax && guard < 1000; k += 1, ++guard) {
            const double p = e.time + k * L;
            if (inside(p, k == 0)) fn(e, p);
        }
    }
}

}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // Either hash matches, so callers may pass the full path or the short name.
    const int h = AnimatorStringToHash(name);
    return h == fullPathHash || h == shortNameHash;
}

Animator::Animator() = default;

Animator::~Animator() {
    // Freed without the usual messages (world teardown of an awake object, tooling).
    if (system_) {
        // activeSlot_ is SIZE_MAX while the animator is not registered as active, so Deactivate
        // runs only for a registered one.
        if (activeSlot_ != SIZE_MAX) system_->Deactivate(*this);
        World& w = system_->world_;
        system_ = nullptr;
        AnimatorSystem::Release(w);
    }
}

// --- lifecycle ---------------------------------------------------------------

void Animator::Awake() {
    if (!system_) system_ = &AnimatorSystem::Acquire(gameObject().world());
}

void Animator::OnEnable() {
    // Awake normally did this already; the null test keeps it to one Acquire, to be matched by one
    // Release.
    if (!system_) system_ = &AnimatorSystem::Acquire(gameObject().world());
    system_->Activate(*this);
    // Enabling always restarts in the entry state, even when Sync finds the same controller.
    // Parameter values survive that restart, because only a change of controller resets them.
    if (Sync()) {
        inTransition_ = false;
        Enter(current_, synced_->entryState, 0);
    }
}

void Animator::OnDisable() {
    if (system_ && activeSlot_ != SIZE_MAX) system_->Deactivate(*this);
}

void Animator::OnDestroy() {
    if (system_) {
        // A non-null system_ stands for an Acquire still to be released. Clearing it here keeps
        // the destructor from releasing a second time, and the world is read before the pointer is
        // cleared.
        if (activeSlot_ != SIZE_MAX) system_->Deactivate(*this);
        World& w = system_->world_;
        system_ = nullptr;
        AnimatorSystem::Release(w);
    }
}

bool Animator::Sync() {
    // Compares pointers only: the same controller object keeps all run-time state, and no
    // controller on either side returns false.
    if (controller == synced_) return synced_ != nullptr;
    synced_ = controller;
    // Everything below refers to the old controller: slots point at properties inside its clips,
    // touched_ holds indices into slots_, and reportedMissing_ holds addresses of its events.
    // Replacing synced_ may have freed those, so they are all dropped before anything new is
    // bound.
    slots_.clear();
    touched_.clear();
    reportedMissing_.clear();
    current_ = {};
    next_ = {};
    inTransition_ = false;
    params_.clear();
    if (!synced_) return false;
    // params_ runs parallel to the controller's parameters; conditions and speed parameters use
    // the same index for both.
    for (const auto& p : synced_->parameters) params_.push_back({p.defaultFloat, p.defaultBool});
    Enter(current_, synced_->entryState, 0);
    return true;
}

// --- parameters --------------------------------------------------------------

namespace {
const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Bool: return "Bool";
        case AnimatorParameterType::Trigger: return "Trigger";
    }
    return "?";
}
}  // namespace

// Looks in `controller` rather than synced_, so a parameter of a just assigned controller is found
// at once. A parameter of the wrong type is reported like a missing one, and the -1 makes the
// setters do nothing and the getters return a default value.
int Animator::ParamIndex(std::string_view name, AnimatorParameterType type, const char* what) const {
    const AnimatorController* c = controller.get();
    const int i = c ? c->FindParameter(name) : -1;
    if (i < 0 || c->parameters[static_cast<std::size_t>(i)].type != type) {
        Debug::LogWarning("Animator on '" + gameObject().path() + "': " + what + ": no " + TypeName(type) + " parameter '" +
                          std::string(name) + "'" + (c ? " in " + c->assetName : std::string(" (no controller)")));
        return -1;
    }
    return i;
}

int Animator::ParamIndex(int hash, AnimatorParameterType type, const char* what) const {
    const AnimatorController* c = controller.get();
    if (c)
        for (std::size_t i = 0; i < c->parameters.size(); ++i)
            if (c->parameters[i].nameHash == hash && c->parameters[i].type == type) return static_cast<int>(i);
    Debug::LogWarning("Animator on '" + gameObject().path() + "': " + what + ": no " + TypeName(type) +
                      " parameter with hash " + std::to_string(hash));
    return -1;
}

Animator::Param* Animator::WritableParam(int index) {
    // The index was found in `controller`, so Sync must rebuild params_ for it before the access.
    // Setting a parameter right after assigning a controller therefore adopts that controller
    // immediately. The pointer is only good until the next Sync that changes controllers.
    if (index < 0 || !Sync()) return nullptr;
    return &params_[static_cast<std::size_t>(index)];
}

Animator::Param Animator::ReadParam(int index) const {
    // From here on the index is valid, which also means that a controller is assigned: ParamIndex
    // gives -1 without one.
    if (index < 0) return {};
    const auto i = static_cast<std::size_t>(index);
    // A controller assigned since the last frame: its defaults until it is synced.
    if (controller != synced_) return {controller->parameters[i].defaultFloat, controller->parameters[i].defaultBool};
    return params_[i];
}

void Animator::SetTrigger(std::string_view name) {
    // A trigger is stored as a bool that stays set until a transition that tests it starts, or
    // until ResetTrigger.
    if (Param* p = WritableParam(ParamIndex(name, AnimatorParameterType::Trigger, "SetTrigger"))) p->b = true;
}
void Animator::SetTrigger(int hash) {
    if (Param* p = WritableParam(ParamIndex(hash, AnimatorParameterType::Trigger, "SetTrigger"))) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = WritableParam(ParamIndex(name, AnimatorParameterType::Trigger, "ResetTrigger"))) p->b = false;
}
void Animator::ResetTrigger(int hash) {
    if (Param* p = WritableParam(ParamIndex(hash, AnimatorParameterType::Trigger, "ResetTrigger"))) p->b = false;
}
void Animator::SetFloat(std::string_view name, float v) {
    if (Param* p = WritableParam(ParamIndex(name, AnimatorParameterType::Float, "SetFloat"))) p->f = v;
}
void Animator::SetFloat(int hash, float v) {
    if (Param* p = WritableParam(ParamIndex(hash, AnimatorParameterType::Float, "SetFloat"))) p->f = v;
}
void Animator::SetBool(std::string_view name, bool v) {
    if (Param* p = WritableParam(ParamIndex(name, AnimatorParameterType::Bool, "SetBool"))) p->b = v;
}
void Animator::SetBool(int hash, bool v) {
    if (Param* p = WritableParam(ParamIndex(hash, AnimatorParameterType::Bool, "SetBool"))) p->b = v;
}
float Animator::GetFloat(std::string_view name) const { return ReadParam(ParamIndex(name, AnimatorParameterType::Float, "GetFloat")).f; }
float Animator::GetFloat(int hash) const { return ReadParam(ParamIndex(hash, AnimatorParameterType::Float, "GetFloat")).f; }
bool Animator::GetBool(std::string_view name) const { return ReadParam(ParamIndex(name, AnimatorParameterType::Bool, "GetBool")).b; }
bool Animator::GetBool(int hash) const { return ReadParam(ParamIndex(hash, AnimatorParameterType::Bool, "GetBool")).b; }
bool Animator::IsTriggerSet(std::string_view name) const {
    return ReadParam(ParamIndex(name, AnimatorParameterType::Trigger, "IsTriggerSet")).b;
}

// --- states --------------------------------------------------------------------

bool Animator::CheckLayer(int layer, const char* what) const {
    // Both 0 and -1 stand for the single layer; any other value is logged and the call has no
    // effect.
    if (layer == 0 || layer == -1) return true;
    Debug::LogError("Animator on '" + gameObject().path() + "': " + what + ": layer " + std::to_string(layer) +
                    " does not exist (controllers have one layer, 0)");
    return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(AnimatorStringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
    if (!CheckLayer(layer, "Play") || !Sync()) return;
    const int s = synced_->FindState(stateHash);
    if (s < 0) {
        Debug::LogWarning("Animator on '" + gameObject().path() + "': Play: no state with hash " + std::to_string(stateHash) +
                          " in " + synced_->assetName);
        return;
    }
    // Play cuts: a running transition is dropped together with its target state. Parameters,
    // including set triggers, are left alone.
    inTransition_ = false;
    next_ = {};
    const double len = synced_->states[static_cast<std::size_t>(s)].length();
    // Normalized time becomes seconds of state time: 0.25 in a 2 second state starts at 0.5. It is
    // not wrapped, so 1.5 starts in the middle of the second pass of a loop.
    Enter(current_, s, std::isfinite(normalizedTime) ? normalizedTime * len : 0.0);
}

void Animator::Enter(Playhead& ph, int state, double time) {
    ph.state = state;
    // With both times equal nothing has been crossed yet; `fresh` lets the next event collection
    // include the start point itself.
    ph.time = ph.prevTime = time;
    ph.fresh = true;
    // The slot lists run parallel to the clip's curves and steps, with -1 for a track whose target
    // is not found. Sample relies on that one-to-one order.
    ph.curveSlots.clear();
    ph.stepSlots.clear();
    const AnimationClip* clip = synced_->states[static_cast<std::size_t>(state)].clip.get();
    if (!clip) return;
    // Bound on entry, so objects renamed, added or destroyed meanwhile are followed.
    for (const ClipCurve& c : clip->curves) ph.curveSlots.push_back(SlotFor(c.target, ResolveTarget(c.path, c.target)));
    for (const ClipSteps& s : clip->steps) ph.stepSlots.push_back(SlotFor(s.target, ResolveTarget(s.path, s.target)));
}

Object* Animator::ResolveTarget(const std::string& path, const AnimatedProperty& prop) const {
    Transform* t = path.empty() ? &transform() : transform().Find(path);
    if (!t) return nullptr;
    // The pointer type behind the returned Object follows from the kind: a Transform, a GameObject
    // or a component. WritePose casts back by the same kind, so the two switches must agree.
    switch (prop.kind) {
        case AnimatedKind::TransformPosition:
        case AnimatedKind::TransformEuler:
        case AnimatedKind::TransformScale: return t;
        case AnimatedKind::GameObjectActive: return &t->gameObject();
        case AnimatedKind::BehaviourEnabled:
        case AnimatedKind::Field: return t->gameObject().GetComponent(*prop.componentType);
    }
    return nullptr;
}

// Gives the index of the slot for this object and property group, adding one if needed. Channels
// of one group share a slot, and so do both heads of a transition, which is how their values come
// to be blended. Slots are only appended until Sync clears them, so indices kept in play heads
// stay valid.
int Animator::SlotFor(const AnimatedProperty& prop, Object* target) {
    if (!target) return -1;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].target.get() == target && slots_[i].prop->group == prop.group) return static_cast<int>(i);
    Slot s;
    s.prop = &prop;
    s.target.reset(target);
    // A field made of floats needs a buffer for its whole value, so that WritePose can replace
    // single channels and keep the rest. Other fields are written straight from a stepped key.
    if (prop.kind == AnimatedKind::Field && FloatParts(prop.field->type->kind) > 0)
        s.scratch = std::shared_ptr<void>(prop.field->type->create(), prop.field->type->destroy);
    slots_.push_back(std::move(s));
    return static_cast<int>(slots_.size() - 1);
}

float Animator::SpeedOf(int state) const {
    const AnimatorState& s = synced_->states[static_cast<std::size_t>(state)];
    // A negative speedParameter index means that no parameter scales the speed. The product may be
    // negative, and the head then runs backwards.
    const float mul = s.speedParameter >= 0 ? params_[static_cast<std::size_t>(s.speedParameter)].f : 1.f;
    return s.speed * mul;
}

bool Animator::ExitTimePassed(const Playhead& ph, const AnimatorTransition& t) const {
    if (!t.hasExitTime) return true;
    const AnimatorState& s = synced_->states[static_cast<std::size_t>(ph.state)];
    const double len = s.length();
    const double n = ph.time / len;
    if (s.loop() && t.exitTime < 1) {
        // Once per pass: the last advance crossed the exit point of a loop.
        const double before = ph.prevTime / len;
        // Compares how many exit points lie behind the head before and after its last move. With
        // exitTime 0.75, going from 0.7 to 0.8 gives floor(-0.05) = -1 < floor(0.05) = 0, so it
        // passes; 0.8 to 0.9 gives 0 < 0 and does not; 1.7 to 1.8 passes again. If the conditions
        // fail at that moment, the transition waits for the next pass.
        return std::floor(before - t.exitTime) < std::floor(n - t.exitTime);
    }
    // Time is not wrapped, so for a loop an exitTime of 2.5 means halfway through the third pass.
    // Once reached, it stays passed while the head moves forward.
    return n >= t.exitTime;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    // All conditions must hold, and an empty list holds, which leaves the decision to the exit
    // time. Greater and Less are strict, so a value equal to the threshold meets neither.
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[static_cast<std::size_t>(c.parameter)];
        switch (c.mode) {
            case AnimatorConditionMode::If: if (!p.b) return false; break;
            case AnimatorConditionMode::IfNot: if (p.b) return false; break;
            case AnimatorConditionMode::Greater: if (!(p.f > c.threshold)) return false; break;
            case AnimatorConditionMode::Less: if (!(p.f < c.threshold)) return false; break;
        }
    }
    return true;
}

void Animator::StartTransition(const AnimatorTransition& t) {
    // Uses up only the triggers this transition tests; others stay set for later transitions.
    for (const AnimatorCondition& c : t.conditions)
        if (synced_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            params_[static_cast<std::size_t>(c.parameter)].b = false;
    // Without a duration the state is replaced in place, and inTransition_ stays false. Otherwise
    // current_ keeps running as the source of the blend while next_ starts at 0.
    if (t.duration <= 0) {
        Enter(current_, t.to, 0);
        return;
    }
    Enter(next_, t.to, 0);
    inTransition_ = true;
    transitionElapsed_ = 0;
    transitionDuration_ = t.duration;
}

void Animator::CheckTransitions() {
    // Any-state transitions go before the state's own, and within each list the first match wins.
    // At most one transition starts per call. An exit time on an any-state transition is measured
    // against the current state.
    for (const AnimatorTransition& t : synced_->anyStateTransitions) {
        // Without this skip, a condition that stays true would restart the state at every check.
        if (t.to == current_.state && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t) && ExitTimePassed(current_, t)) return StartTransition(t);
    }
    for (const AnimatorTransition& t : synced_->states[static_cast<std::size_t>(current_.state)].transitions)
        if (ConditionsHold(t) && ExitTimePassed(current_, t)) return StartTransition(t);
}

// --- the frame -------------------------------------------------------------------

void Animator::Advance(float dt) {
    if (!Sync()) return;
    // Event handlers can destroy this animator; the Ref shows that before any member is touched
    // again.
    Ref<Animator> self(this);
    // A dt of 0 moves no head, checks no transition and fires no event, but the pose is still
    // written.
    if (dt > 0) {
        // No transition is looked for while one is running, so a blend goes on to its end unless
        // Play, a restart or a new controller cuts it. The exit-time test sees the interval of the
        // previous step, because the heads move only afterwards.
        if (!inTransition_) CheckTransitions();
        auto step = [&](Playhead& ph) {
            ph.prevTime = ph.time;
            ph.time += static_cast<double>(dt) * SpeedOf(ph.state);
        };
        // The blend timer counts plain dt, while each head is scaled by the speed of its own
        // state.
        step(current_);
        if (inTransition_) {
            step(next_);
            transitionElapsed_ += dt;
        }
        std::vector<std::pair<const AnimationEvent*, double>> events;
        // Collected before a finished transition replaces current_, so the outgoing state's events
        // of this last step are not lost. They come before those of the incoming state.
        CollectEvents(current_, events);
        if (inTransition_) CollectEvents(next_, events);
        current_.fresh = false;
        next_.fresh = false;
        if (inTransition_ && transitionElapsed_ >= transitionDuration_) {
            inTransition_ = false;
            // The incoming head is moved over with its time and slots, so its clip goes on without
            // a restart. With duration 0.25 and dt 0.1 this happens on the third step.
            current_ = std::move(next_);
            next_ = {};
        }
        if (!events.empty()) {
            // Handlers may switch the controller or state; the clips stay alive meanwhile.
            std::shared_ptr<AnimatorController> keep = synced_;
            // Handlers run after the heads are settled and before the pose is written, so a Play
            // call inside one already shows in this step's pose. Afterwards the animator may be
            // destroyed, disabled or without a controller, and then nothing is written.
            FireEvents(events);
            if (!self || !isActiveAndEnabled() || !Sync()) return;
        }
    }
    WritePose();
}

void Animator::CollectEvents(const Playhead& ph, std::vector<std::pair<const AnimationEvent*, double>>& out) const {
    const AnimationClip* clip = synced_->states[static_cast<std::size_t>(ph.state)].clip.get();
    if (!clip || clip->events.empty()) return;
    const std::size_t first = out.size();
    ForEachCrossed(*clip, ph.prevTime, ph.time, ph.fresh, [&](const AnimationEvent& e, double at) { out.emplace_back(&e, at); });
    // In the order the play head meets them.
    const bool forward = ph.time >= ph.prevTime;
    // Collection goes event by event, so several passes come out of order: events at 0.2 and 0.8
    // over two passes arrive as 0.2, 1.2, 0.8, 1.8. Only the part added here is sorted, which
    // leaves the other head's events in place. Events at the same time keep their clip order.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [forward](const auto& a, const auto& b) { return forward ? a.second < b.second : a.second > b.second; });
}

void Animator::FireEvents(const std::vector<std::pair<const AnimationEvent*, double>>& events) {
    Ref<Animator> self(this);
    Ref<GameObject> owner(&gameObject());
    for (const auto& [e, at] : events) {
        // Checked before each event because the previous one may have destroyed either. Switching
        // state or controller in a handler does not stop the remaining events.
        if (!self || !owner) return;
        // Snapshot: a handler may add or destroy components.
        std::vector<Ref<Component>> targets;
        for (const auto& c : owner->components()) targets.emplace_back(c.get());
        int received = 0;
        for (auto& r : targets) {
            Component* c = r.get();
            if (!c || c->destroyRequested()) continue;
            const MethodInfo* m = c->type().FindMethod(e->method);
            // Components without the method are passed over silently. Each component of the
            // animator's own object that has it is called; children are not searched.
            if (!m || !m->call) continue;
            MethodArg arg;
            switch (m->arg) {
                case ArgKind::None: break;
                case ArgKind::Int: arg = e->intParameter; break;
                case ArgKind::Float: arg = e->floatParameter; break;
                case ArgKind::String: arg = e->stringParameter; break;
                // Clip events carry no object, so a method that takes one receives null.
                case ArgKind::Object: arg = static_cast<Object*>(nullptr); break;
            }
            // Counted before the call, so a handler that throws is not also reported as missing.
            ++received;
            try {
                m->call(static_cast<void*>(static_cast<Object*>(c)), arg);
            } catch (...) {
                Debug::LogError("animation event '" + e->method + "' on '" + owner->path() + ":" + c->type().name +
                                "' threw: " + CurrentExceptionText());
            }
        }
        if (received == 0 && owner && std::find(reportedMissing_.begin(), reportedMissing_.end(), e) == reportedMissing_.end()) {
            reportedMissing_.push_back(e);  // once per event, not on every pass of a loop
            Debug::LogError("animation event '" + e->method + "' at " + ShortestFloat(e->time) + " s has no receiver on '" +
                            owner->path() + "' (no component has a reflected method of that name)");
        }
    }
}

void Animator::Sample(const Playhead& ph, float weight) {
    const AnimationClip* clip = synced_->states[static_cast<std::size_t>(ph.state)].clip.get();
    if (!clip) return;
    const float t = clip->ClipTime(ph.time);
    for (std::size_t i = 0; i < clip->curves.size(); ++i) {
        const int si = ph.curveSlots[i];
        if (si < 0) continue;
        Slot& s = slots_[static_cast<std::size_t>(si)];
        const ClipCurve& c = clip->curves[i];
        // Lists the slot once, however many channels or heads write to it, so WritePose handles it
        // once.
        if (!s.touched) {
            s.touched = true;
            touched_.push_back(si);
        }
        // Sum and weight are kept per channel so that WritePose can divide: 2 at weight 0.75 and 6
        // at weight 0.25 add up to 3.
        s.sum[c.target.channel] += weight * c.curve.Evaluate(t);
        s.weight[c.target.channel] += weight;
    }
    for (std::size_t i = 0; i < clip->steps.size(); ++i) {
        const int si = ph.stepSlots[i];
        if (si < 0) continue;
        Slot& s = slots_[static_cast<std::size_t>(si)];
        if (!s.touched) {
            s.touched = true;
            touched_.push_back(si);
        }
        // Stepped values cannot be mixed, so the head with the greater weight supplies the key. On
        // a tie at 0.5 the outgoing state keeps it, because it is sampled first. WritePose resets
        // stepWeight to -1, so even a weight of 0 counts when there is no other candidate.
        if (weight > s.stepWeight) {
            s.step = &clip->steps[i].At(t);
            s.stepWeight = weight;
        }
    }
}

void Animator::WritePose() {
    if (inTransition_) {
        const float w = transitionDuration_ > 0 ? std::clamp(transitionElapsed_ / transitionDuration_, 0.f, 1.f) : 1.f;
        Sample(current_, 1 - w);
        Sample(next_, w);
    } else {
        Sample(current_, 1);
    }
    // Snapshot and reset first: writing flags runs OnEnable / OnDisable handlers.
    std::vector<int> touched;
    touched.swap(touched_);
    for (int si : touched) {
        Slot& s = slots_[static_cast<std::size_t>(si)];
        s.touched = false;
        float vals[4];
        bool has[4];
        for (int c = 0; c < 4; ++c) {
            // Dividing by the collected weight means that a channel animated by only one of the
            // two states gets its full value, not one faded towards 0: 6 at weight 0.25 gives 1.5
            // / 0.25 = 6. A channel with no weight is left as it is on the object.
            has[c] = s.weight[c] > 0;
            vals[c] = has[c] ? s.sum[c] / s.weight[c] : 0.f;
            s.sum[c] = s.weight[c] = 0;
        }
        const SteppedKey* step = s.step;
        s.step = nullptr;
        s.stepWeight = -1;
        Object* target = s.target.get();
        // Tested only after the slot is reset, so a vanished target leaves no stale sums behind.
        if (!target) continue;
        const AnimatedProperty& p = *s.prop;
        // Lays the animated channels over the present value: a clip that moves only y leaves x and
        // z to whatever else sets them.
        auto mix = [&](Vec3 v) {
            if (has[0]) v.x = vals[0];
            if (has[1]) v.y = vals[1];
            if (has[2]) v.z = vals[2];
            return v;
        };
        switch (p.kind) {
            case AnimatedKind::TransformPosition: {
                auto* t = static_cast<Transform*>(target);
                const Vec3 old = t->localPosition();
                const Vec3 v = mix(old);
                if (v.x != old.x || v.y != old.y || v.z != old.z) t->setLocalPosition(v);
                break;
            }
            case AnimatedKind::TransformEuler: {
                auto* t = static_cast<Transform*>(target);
                // Only what the clip names changes; the other angles keep their read-back values.
                const bool all = has[0] && has[1] && has[2];
                // With all three angles animated nothing of the old value survives mix, so it is
                // not read.
                const Vec3 old = all ? Vec3{} : t->localEulerAngles();
                t->setLocalEulerAngles(mix(old));
                break;
            }
            case AnimatedKind::TransformScale: {
                auto* t = static_cast<Transform*>(target);
                const Vec3 old = t->localScale();
                const Vec3 v = mix(old);
                if (v.x != old.x || v.y != old.y || v.z != old.z) t->setLocalScale(v);
                break;
            }
            case AnimatedKind::GameObjectActive: {
                auto* go = static_cast<GameObject*>(target);
                // Compared with the object's own flag, and set only on a difference, so a held key
                // does not set it again at each step.
                if (step && go->activeSelf() != step->flag) go->SetActive(step->flag);
                break;
            }
            case AnimatedKind::BehaviourEnabled: {
                // The target is known only as a Component, and one that is not a Behaviour has no
                // enabled flag, so it is skipped.
                auto* b = dynamic_cast<Behaviour*>(static_cast<Component*>(target));
                if (step && b && b->enabled() != step->flag) b->setEnabled(step->flag);
                break;
            }
            case AnimatedKind::Field: {
                void* self = SelfOf(*target);
                const FieldInfo& f = *p.field;
                const ValueType& vt = *f.type;
                if (s.scratch) {
                    void* buf = s.scratch.get();
                    // Read, patch, write back: the whole value goes into the scratch buffer, the
                    // animated channels are replaced, and the result is stored. Fields without an
                    // address go through their getter and setter instead. assign takes the source
                    // first, so the two calls have opposite argument orders.
                    if (f.address) vt.assign(f.address(self), buf);
                    else f.get(self, buf);
                    for (int c = 0; c < 4; ++c)
                        if (has[c]) *FloatPart(vt.kind, buf, c) = vals[c];
                    if (f.address) vt.assign(buf, f.address(self));
                    else f.set(self, buf);
                } else if (step) {
                    if (f.address) vt.assign(step->value.get(), f.address(self));
                    else f.set(self, step->value.get());
                }
                break;
            }
        }
    }
    touched.clear();
    if (touched_.empty()) touched_.swap(touched);  // keep the capacity
}

// --- state info ----------------------------------------------------------------

AnimatorStateInfo Animator::InfoOf(const AnimatorController& c, const Playhead& ph) const {
    // Takes the controller as an argument because GetCurrentAnimatorStateInfo also describes one
    // that has not been synced yet.
    AnimatorStateInfo info;
    if (ph.state < 0) return info;
    const AnimatorState& s = c.states[static_cast<std::size_t>(ph.state)];
    info.fullPathHash = s.fullPathHash;
    info.shortNameHash = s.shortNameHash;
    info.length = s.length();
    // Whole passes plus the fraction of the current one: 5 seconds into a 2 second loop gives 2.5.
    info.normalizedTime = static_cast<float>(ph.time / info.length);
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter >= 0 ? ReadParam(s.speedParameter).f : 1.f;
    info.loop = s.loop();
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!CheckLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
    if (controller != synced_) {
        // Assigned since the last frame: it starts in its entry state.
        if (!controller) return {};
        Playhead entry;
        entry.state = controller->entryState;
        return InfoOf(*controller, entry);
    }
    return InfoOf(*synced_, current_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    // A newly assigned controller that is not synced yet has no transition, whatever inTransition_
    // still says about the old one.
    if (!CheckLayer(layer, "GetNextAnimatorStateInfo") || controller != synced_ || !inTransition_) return {};
    return InfoOf(*synced_, next_);
}

bool Animator::IsInTransition(int layer) const {
    if (!CheckLayer(layer, "IsInTransition")) return false;
    return controller == synced_ && inTransition_;
}

std::string Animator::currentStateName() const {
    if (!synced_ || controller != synced_ || current_.state < 0) return {};
    return synced_->states[static_cast<std::size_t>(current_.state)].name;
}

// A form with a single string parameter, which an animation event can call with its "string"
// value.
void Animator::PlayByName(std::string_view stateName) { Play(stateName, -1, 0); }

float Animator::normalizedTimeForDump() const { return GetCurrentAnimatorStateInfo(0).normalizedTime; }

ENG_REFLECT(Animator) {
    r.field("controller", &Animator::controller);
    r.readonly("state", &Animator::currentStateName);
    // The cast picks the overload taking a name; the one taking a hash has the same method name.
    r.method("SetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger));
    r.method("ResetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::ResetTrigger));
    r.readonly("normalizedTime", &Animator::normalizedTimeForDump);
    r.readonly("inTransition", &Animator::inTransitionForDump);
    r.method("Play", &Animator::PlayByName);
    // Every track of every state's clip must find its object and component
    // under this animator: at run time a track that finds none animates nothing.
    r.validator([](const Animator& a, const auto& report) {
        if (!a.controller || !a.attached()) return;
        for (const AnimatorState& st : a.controller->states) {
            if (!st.clip) continue;
            auto check = [&](const std::string& track, const std::string& path, const std::string& typeName,
                             const AnimatedProperty& prop) {
                // Uses the same lookup as Enter, so a track reported here is one that would get
                // slot -1 at run time.
                if (a.ResolveTarget(path, prop)) return;
                // Looks the path up again only to tell a missing object from an object that lacks
                // the component.
                const bool noObject = !(path.empty() ? &a.transform() : a.transform().Find(path));
                report("controller", "state '" + st.name + "': clip '" + st.clip->assetName + "': " + track + ": " +
                                         (noObject ? "no object '" + path + "' under '" + a.gameObject().path() + "'"
                                                   : "no " + typeName + " on '" + (path.empty() ? a.gameObject().path() : path) + "'"));
            };
            for (std::size_t i = 0; i < st.clip->curves.size(); ++i) {
                const ClipCurve& c = st.clip->curves[i];
                check("curves[" + std::to_string(i) + "]", c.path, c.typeName, c.target);
            }
            for (std::size_t i = 0; i < st.clip->steps.size(); ++i) {
                const ClipSteps& c = st.clip->steps[i];
                check("steps[" + std::to_string(i) + "]", c.path, c.typeName, c.target);
            }
        }
    });
}

}  // namespace eng
