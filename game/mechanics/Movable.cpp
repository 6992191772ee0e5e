/*
 * Gives a draggable object its held and dropped looks. Start records the resting state (sorting
 * order, trigger flag, scale, rotation lock, sprite); IsChoosed overrides parts of it for the
 * grab, and IsDroped puts back the trigger flag, rotation lock and sprite. Start must therefore
 * run before the first grab. Sorting order and scale are not reset by the drop;
 * initialSortingOrder() hands out the recorded order.
 */
#include "game/mechanics/Movable.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace pp {

ENG_REFLECT(Movable) {
    r.field("isChoosed", &Movable::isChoosed);
    r.field("isCanRotate", &Movable::isCanRotate);
    r.field("rb", &Movable::rb);
    r.field("coll", &Movable::coll);
    r.field("spriteHint", &Movable::spriteHint);
    r.field("spriteRenderer", &Movable::spriteRenderer);
    r.field("boxLeft", &Movable::boxLeft);
    r.field("boxRight", &Movable::boxRight);
    r.field("isHoldSortingOrder", &Movable::isHoldSortingOrder);
    r.field("_initScale", &Movable::_initScale);
    r.field("initSprite", &Movable::initSprite);
    r.field("spriteMover", &Movable::spriteMover);
    r.field("scaleMultiple", &Movable::scaleMultiple).min(0);
    // Checks the object itself, not the field, because Start overwrites spriteRenderer with the
    // component found there.
    r.validator([](const Movable& m, const auto& report) {
        if (!m.gameObject().GetComponent<eng::SpriteRenderer>())
            report("spriteRenderer", "a Movable needs a SpriteRenderer on its own object");
    });
}

namespace {

// Half the visible width of the main camera (orthographic size x aspect); 0 without one.
float MovableHalfWidth() {
    const eng::Camera* cam = eng::Camera::main();
    return cam ? cam->orthographicSize * cam->aspect() : 0.f;
}

// Puts a screen wall just outside one side edge: side -1 left, +1 right.
void PlaceMovableWall(eng::BoxCollider2D& wall, float halfWidth, float side) {
    // With no offset the box is centred on its transform, so half its world width is enough to
    // line up the inner edge. Half width 5, box size 2 and scale 1 put the left wall's centre at
    // -6 and its inner edge at -5.
    wall.setOffset({0, 0});
    const float halfWall = wall.size().x * 0.5f * wall.transform().lossyScale().x;
    wall.transform().setPosition({side * (halfWidth + halfWall), 0, 0});
}

}  // namespace

void Movable::Start() {
    eng::Transform& t = transform();
    if (isCanRotate) {
        const eng::Quat q = t.localRotation();
        t.setLocalRotation(eng::Quat::Euler(q.x, q.y, eng::Random::Range(-10.f, 10.f)));
    }
    spriteRenderer = GetComponent<eng::SpriteRenderer>();
    _initialSortingOrder = spriteRenderer ? spriteRenderer->sortingOrder : 0;
    // A zero scale means unset; a value already in the field is kept as the base for Scale.
    if (_initScale == eng::Vec3{}) _initScale = t.localScale();
    if (auto* anim = GetComponent<eng::Animator>()) anim->setEnabled(false);
    if (coll) _initialIsTrigger = coll->isTrigger();
    rb = GetComponent<eng::Rigidbody2D>();
    if (rb) _isLockRotation = rb->freezeRotation();
    if (spriteMover && spriteRenderer) initSprite = spriteRenderer->sprite();

    const float h = MovableHalfWidth();
    if (boxLeft) PlaceMovableWall(*boxLeft, h, -1);
    if (boxRight) PlaceMovableWall(*boxRight, h, +1);
}

void Movable::IsChoosed() {
    if (rb) rb->setGravityScale(0);
    if (spriteHint) spriteHint->setEnabled(true);
    if (!isHoldSortingOrder && spriteRenderer) spriteRenderer->sortingOrder = kHeldSortingOrder;
    Rotate();
    Scale(1.1f);
    // Held objects pass through the others.
    if (coll && !_initialIsTrigger) coll->setIsTrigger(true);
    if (spriteMover && spriteRenderer) spriteRenderer->setSprite(spriteMover);
}

void Movable::IsDroped() {
    if (spriteHint) spriteHint->setEnabled(false);
    if (coll && !_initialIsTrigger) coll->setIsTrigger(false);
    if (rb) {
        rb->setGravityScale(kDropGravityScale);
        // Clearing the constraints also drops the rotation freeze, so a body that started locked
        // must be frozen again afterwards, not before.
        rb->setConstraints(eng::RigidbodyConstraints2D::None);
        if (_isLockRotation) rb->setFreezeRotation(true);
    }
    if (spriteMover && spriteRenderer) spriteRenderer->setSprite(initSprite);
}

void Movable::Rotate() {
    if (!isCanRotate) return;
    // The dot product is the cosine of half the angle between the rotations, so a piece within
    // about 0.16 degrees of upright starts no tween.
    if (eng::Quat::Dot(transform().rotation(), _initialRotation) > 0.999999f) return;
    eng::Tweens::Rotate(transform(), {0, 0, 0}, kTweenSeconds).SetLink(this);
}

void Movable::Scale(float multi) {
    // A non-zero scaleMultiple is an absolute size and multi is ignored. With _initScale 2 and
    // multi 1.1 the target is 2.2; with scaleMultiple 1.5 it is 1.5 on each axis.
    const eng::Vec3 to = scaleMultiple != 0 ? eng::Vec3{scaleMultiple, scaleMultiple, scaleMultiple} : _initScale * multi;
    eng::Tweens::Scale(transform(), to, kTweenSeconds).SetLink(this);
}

void Movable::RandomRotateMovable() {
    // Tilts only pieces without a body; those with one keep the rotation physics gives them.
    if (!isCanRotate || rb) return;
    eng::Tweens::Rotate(transform(), {0, 0, eng::Random::Range(-15.f, 15.f)}, kTweenSeconds).SetLink(this);
}

void Movable::DisableHint() {
    if (spriteHint) spriteHint->setEnabled(false);
}

}  // namespace pp
