// A draggable object: how it looks and behaves while the player holds it and
// after the drop. Grabbed: physics off (gravity 0), hint shown, lifted to the
// front, straightened, grown, passing through others. Dropped: hint hidden,
// solid again, a body falls with gravity 0.7. MoveController decides when.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace pp {

class Movable : public eng::MonoBehaviour {
    ENG_CLASS(Movable, eng::MonoBehaviour)
public:
    // Sorting order while held (unless isHoldSortingOrder).
    static constexpr int kHeldSortingOrder = 100;
    // Gravity scale a body falls with after the drop.
    static constexpr float kDropGravityScale = 0.7f;
    // Length of the straighten, tilt and scale tweens.
    static constexpr float kTweenSeconds = 0.2f;

    bool isChoosed = false;
    bool isCanRotate = false;
    eng::Ref<eng::Rigidbody2D> rb;
    eng::Ref<eng::Collider2D> coll;
    eng::Ref<eng::SpriteRenderer> spriteHint;
    eng::Ref<eng::SpriteRenderer> spriteRenderer;
    eng::Ref<eng::BoxCollider2D> boxLeft;
    eng::Ref<eng::BoxCollider2D> boxRight;
    bool isHoldSortingOrder = false;
    eng::Vec3 _initScale;
    std::shared_ptr<eng::Sprite> initSprite;
    std::shared_ptr<eng::Sprite> spriteMover;
    float scaleMultiple = 0;

    void Start() override;

    void IsChoosed();  // grab effects
    void IsDroped();   // drop effects
    void Rotate();
    void Scale(float multi);
    void RandomRotateMovable();
    void DisableHint();

    int initialSortingOrder() const { return _initialSortingOrder; }
    bool initialIsTrigger() const { return _initialIsTrigger; }

private:
    int _initialSortingOrder = 0;
    bool _initialIsTrigger = false;
    bool _isLockRotation = false;
    eng::Quat _initialRotation = eng::Quat::identity();
};

}  // namespace pp
