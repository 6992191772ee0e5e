#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {
// One system per world that has awake animators. An entry is erased when its
// last animator goes, which happens before the world itself is gone, so a
// later world at the same address never meets a stale entry.
std::unordered_map<const World*, AnimatorSystem*>& Systems() {
    static std::unordered_map<const World*, AnimatorSystem*> systems;
    return systems;
}
}  // namespace

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {
    hookId_ = world_.AddHook(FramePhase::Animation, [this] { Tick(world_.clock().deltaTime); });
}

AnimatorSystem::~AnimatorSystem() { world_.RemoveHook(hookId_); }

AnimatorSystem* AnimatorSystem::Of(const World& world) {
    auto it = Systems().find(&world);
    return it == Systems().end() ? nullptr : it->second;
}

AnimatorSystem& AnimatorSystem::Acquire(World& world) {
    AnimatorSystem*& s = Systems()[&world];
    if (!s) s = new AnimatorSystem(world);
    ++s->users_;
    return *s;
}

void AnimatorSystem::Release(World& world) {
    auto it = Systems().find(&world);
    if (it == Systems().end()) return;
    if (--it->second->users_ > 0) return;
    AnimatorSystem* s = it->second;
    Systems().erase(it);
    // Inside a pass the hook's lambda still runs this system: it is freed when the pass ends.
    if (s->ticking_) s->users_ = -1;
    else delete s;
}

std::size_t AnimatorSystem::activeCount() const {
    return static_cast<std::size_t>(std::count_if(active_.begin(), active_.end(), [](const Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::Activate(Animator& a) {
    if (a.activeSlot_ != SIZE_MAX) return;
    a.activeSlot_ = active_.size();
    active_.push_back(&a);
}

void AnimatorSystem::Deactivate(Animator& a) {
    if (a.activeSlot_ == SIZE_MAX) return;
    active_[a.activeSlot_] = nullptr;
    a.activeSlot_ = SIZE_MAX;
}

void AnimatorSystem::Tick(float dt) {
    ticking_ = true;
    // Animators enabled during the pass wait for the next frame.
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Animator* a = active_[i];
        if (!a) continue;
        try {
            a->Advance(dt);
        } catch (...) {
            Debug::LogError("Animator on '" + a->gameObject().path() + "': " + CurrentExceptionText());
        }
    }
    ticking_ = false;
    if (users_ < 0) {
        delete this;  // the last animator went during the pass (Release)
        return;
    }
    std::size_t w = 0;
    for (std::size_t r = 0; r < active_.size(); ++r) {
        if (Animator* a = active_[r]) {
            a->activeSlot_ = w;
            active_[w++] = a;
        }
    }
    active_.resize(w);
}

}  // namespace eng
