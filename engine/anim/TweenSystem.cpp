/*
 * Keeps the list of one world's root tweens and drives them once a frame from the Tweens hook. A
 * tween enters through Add and stays listed until the sweep at the end of Update, which drops
 * those killed or taken over by a sequence. Because callbacks can add tweens while a loop runs,
 * the loops go by index up to a count taken beforehand.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/anim/TweenCore.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng::detail {

namespace {
bool Matches(const std::shared_ptr<Life>& life, const Object& target) {
    if (!life || !life->object) return false;
    if (life->object == &target) return true;
    // A game object also stands for its components (a transform's tweens).
    if (const auto* go = dynamic_cast<const GameObject*>(&target)) {
        const auto* c = dynamic_cast<const Component*>(life->object);
        return c && c->attached() && &c->gameObject() == go;
    }
    return false;
}

}  // namespace

TweenSystem& TweenSystem::For(World& w) {
    if (TweenSystem* sys = w.context().find<TweenSystem>()) return *sys;
    auto made = std::make_shared<TweenSystem>();
    std::weak_ptr<TweenSystem> weak = made;
    World* world = &w;
    // The hook holds the system weakly. A shared pointer would keep the system alive through its
    // own hook, which only the destructor removes.
    made->hookId_ = w.AddHook(FramePhase::Tweens, [weak, world] {
        if (auto sys = weak.lock()) sys->Update(world->clock().deltaTime);
    });
    made->world_ = world;
    return w.context().insert(std::move(made));
}

// Handles may keep a tween alive longer than the system, so the back pointers are cleared rather
// than left dangling.
TweenSystem::~TweenSystem() {
    if (world_) world_->RemoveHook(hookId_);
    for (auto& t : tweens_) t->system = nullptr;
}

// Null and unattached components fail both casts and get the current world.
World& TweenSystem::WorldOf(const Object* target) {
    if (const auto* c = dynamic_cast<const Component*>(target); c && c->attached()) return c->gameObject().world();
    if (const auto* go = dynamic_cast<const GameObject*>(target)) return go->world();
    return World::current();
}

void TweenSystem::Add(std::shared_ptr<TweenCore> t) {
    t->system = this;
    tweens_.push_back(std::move(t));
}

void TweenSystem::Update(double dt) {
    // Time scale 0 (or a frame of no time): everything stands still, nothing starts.
    if (dt > 0) {
        // Tweens made by callbacks during the pass wait for the next frame.
        // Nothing leaves the list before the sweep below, so the pointers hold.
        const std::size_t n = tweens_.size();
        for (std::size_t i = 0; i < n; ++i) {
            TweenCore* t = tweens_[i].get();
            if (t->killed || t->parent || t->paused) continue;
            if (!t->TargetAlive()) {
                t->MarkKilled();  // its object is gone: no callbacks, no writes
                continue;
            }
            t->appliedEarly = false;
            // Elapsed time includes the delay: with delay 1 and duration 2, an elapsed 1.5 is 0.5
            // into the first cycle.
            t->elapsed += dt;
            t->GotoSafely(t->elapsed);
            if (t->complete) t->MarkKilled();
        }
    }
    // Runs even when dt is 0, so killed tweens leave the list while time stands still.
    std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& t) {
        if (!t->killed && !t->parent) return false;
        t->system = nullptr;
        return true;
    });
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
    int killed = 0;
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The copied pointer keeps the tween alive during Kill, whatever happens to the list.
        const std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed || t->parent) continue;
        if (!Matches(t->target, target) && !Matches(t->link, target)) continue;
        TweenAccess::Make(t).Kill(complete);
        ++killed;
    }
    return killed;
}

int TweenSystem::KillAll(bool complete) {
    int killed = 0;
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::shared_ptr<TweenCore> t = tweens_[i];
        if (t->killed || t->parent) continue;
        TweenAccess::Make(t).Kill(complete);
        ++killed;
    }
    return killed;
}

// Paused tweens count as active; killed ones still awaiting the sweep do not.
int TweenSystem::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const std::shared_ptr<TweenCore>& t) {
        return !t->killed && !t->parent;
    }));
}

}  // namespace eng::detail
