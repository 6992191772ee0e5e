// The level's drag: picks the front-most Movable under a new first touch,
// moves it with the finger (the grab offset kept) inside the screen's side
// edges and above a bottom limit, and drops it when the finger lifts. One
// object at a time; nothing happens once the level is over or while paused.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "game/levels/LevelController.h"
#include "game/mechanics/Movable.h"

namespace eng {
class Transform;
}

namespace pp {

class MoveController : public LevelController {
    ENG_CLASS(MoveController, LevelController)
public:
    // How far above the bottom screen edge the lowest accepted position lies.
    static constexpr float kBottomMargin = 1.2f;
    // A Movable must sort above this to be grabbed.
    static constexpr int kStartingBestOrder = -5;

    std::shared_ptr<eng::AudioClip> audioClipPick;
    std::shared_ptr<eng::AudioClip> audioClipPlace;
    bool isCanVibrate = false;

    void Start() override;
    void Update() override;

    void MoveObject();
    // Whether a move by `d` keeps `obj` inside the limits: a move that would
    // push further out past a limit is refused whole.
    bool IsZonable(const eng::Transform& obj, eng::Vec2 d) const;

    // The held object (null: none), the limits and the grab offset, for the
    // level objects and the tests.
    Movable* held() const { return _movable.get(); }
    float maxPosX() const { return _maxPosX; }
    float minPosX() const { return _minPosX; }
    float minPosY() const { return _minPosY; }
    eng::Vec3 offset() const { return _offset; }

private:
    void Grab();
    void Drop();
    void Pin(Movable& m);

    eng::Vec3 _offset;
    eng::Ref<Movable> _movable;
    eng::Vec3 _touchPosition;
    float _maxPosX = 0, _minPosX = 0, _minPosY = 0;
    eng::Vec3 _lastPos;
    std::vector<eng::Collider2D*> hits_;
};

}  // namespace pp
