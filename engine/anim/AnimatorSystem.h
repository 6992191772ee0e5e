// Runs every enabled Animator of one World once a frame, in the World's
// FramePhase::Animation hook (after Update, delayed calls and routines, before
// tweens and LateUpdate), on the frame's scaled delta time.
//
// Installation: nothing to call. The first Animator that wakes in a world
// creates that world's system and adds the hook; the system and its hook go
// away when the last Animator of the world is destroyed (at the latest while
// the world itself is torn down). Worlds without animators carry no hook.
// The system is kept in the world's context (WorldContext.h).
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Animator;
class World;

class AnimatorSystem {
public:
    // The system of `world`, or null while it has no awake animator.
    static AnimatorSystem* Of(const World& world);

    // Animators enabled and active in the hierarchy, in the order they were enabled.
    std::size_t activeCount() const;
    // One pass over the active animators with `dt` seconds of game time
    // (what the hook runs with the world's scaled frame delta).
    void Tick(float dt);

private:
    friend class Animator;
    explicit AnimatorSystem(World& world);
    ~AnimatorSystem();
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    // Awake / destruction of an animator: the world's system is made on the
    // first and dropped after the last.
    static AnimatorSystem& Acquire(World& world);
    static void Release(World& world);
    // OnEnable / OnDisable.
    void Activate(Animator& a);
    void Deactivate(Animator& a);

    World& world_;
    int hookId_ = 0;
    int users_ = 0;
    // Null slots are left by animators disabled during a pass and compacted after it.
    std::vector<Animator*> active_;
};

}  // namespace eng
