// A cup of the shell game: rises to show what is under it, then returns.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"

namespace pp {

class Tossable : public eng::MonoBehaviour {
    ENG_CLASS(Tossable, eng::MonoBehaviour)
public:
    bool isShowing = false;
    bool isShowed = false;
    float distanceShowUp = 1;
    float speedShowUp = 5;
    int index = 0;
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Vec3 lastPos;
    eng::Vec3 target;

    // Rise by distanceShowUp, hold 0.8 s, return to lastPos.
    void ShowTarget();
    void MoveToTarget(eng::Vec3 to, std::function<void()> done);
    // A rise, its hold, its return or a MoveToTarget is under way.
    bool isMoving() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Rises to `target`, holds, returns to lastPos (the pick and the show).
    eng::Routine RiseAndReturn();
    // Straight to `to` at speedShowUp; waits while the level is won.
    eng::Routine MoveTo(eng::Vec3 to);
    eng::Routine MoveThen(eng::Vec3 to, std::function<void()> done);
    void Begin(eng::Routine r);
    void SetOrder(int order);

    int initSortingOrder_ = 0;
    eng::Coroutine move_;
    bool moving_ = false;
};

}  // namespace pp
