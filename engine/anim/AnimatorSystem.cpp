#include "engine/anim/AnimatorSystem.h"

#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

// One system per world that has awake animators, kept in the world's context
// and erased there when its last animator goes. The frame hook holds the
// system while it runs, so a pass in which the last animator goes finishes
// before the system is freed.

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {}

AnimatorSystem::~AnimatorSystem() { world_.RemoveHook(hookId_); }

AnimatorSystem* AnimatorSystem::Of(const World& world) { return world.context().find<AnimatorSystem>(); }

AnimatorSystem& AnimatorSystem::Acquire(World& world) {
    AnimatorSystem* s = Of(world);
    if (!s) {
        std::shared_ptr<AnimatorSystem> made(new AnimatorSystem(world), [](AnimatorSystem* p) { delete p; });
        std::weak_ptr<AnimatorSystem> weak = made;
        made->hookId_ = world.AddHook(FramePhase::Animation, [weak] {
            if (auto sys = weak.lock()) sys->Tick(sys->world_.clock().deltaTime);
        });
        s = &world.context().insert(std::move(made));
    }
    ++s->users_;
    return *s;
}

void AnimatorSystem::Release(World& world) {
    AnimatorSystem* s = Of(world);
    if (!s || --s->users_ > 0) return;
    world.context().erase<AnimatorSystem>();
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
