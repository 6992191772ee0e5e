#include "game/levels/drag/MoveController.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(MoveController) {
    r.field("audioClipPick", &MoveController::audioClipPick);
    r.field("audioClipPlace", &MoveController::audioClipPlace);
    r.field("isCanVibrate", &MoveController::isCanVibrate);
}

namespace {

int MovableSortingOrder(const Movable& m) {
    if (m.spriteRenderer) return m.spriteRenderer->sortingOrder;
    const auto* sr = m.GetComponent<eng::SpriteRenderer>();
    return sr ? sr->sortingOrder : 0;
}

}  // namespace

void MoveController::Start() {
    const eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        eng::Debug::LogError("MoveController on '" + gameObject().name + "': no main camera, so no move limits");
        return;
    }
    const float h = cam->orthographicSize * cam->aspect();
    const float H = cam->orthographicSize;
    _maxPosX = h;
    _minPosX = -h;
    _minPosY = -H + kBottomMargin;
}

void MoveController::Update() {
    if (TouchesOpen()) MoveObject();
}

void MoveController::MoveObject() {
    const std::optional<eng::Touch> t = FirstTouch();
    if (!t) return;
    _touchPosition = WorldPoint(*t);
    _touchPosition.z = 0;

    switch (t->phase) {
        case eng::TouchPhase::Began:
            Grab();
            break;
        case eng::TouchPhase::Moved: {
            Movable* m = _movable.get();
            if (!m || !m->isChoosed) break;
            if (isCanVibrate)
                if (VibrateController* vc = VibrateController::Singleton) vc->Vibrate();
            const eng::Vec3 d3 = _touchPosition - _lastPos;
            eng::Transform& tr = m->transform();
            if (IsZonable(tr, {d3.x, d3.y}) && m->enabled()) {
                tr.setPosition(_touchPosition + _offset);
                _lastPos = _touchPosition;
            }
            Pin(*m);
            break;
        }
        case eng::TouchPhase::Stationary:
            if (Movable* m = _movable.get(); m && m->isChoosed) Pin(*m);
            break;
        case eng::TouchPhase::Ended:
        case eng::TouchPhase::Canceled:
            Drop();
            break;
    }
}

void MoveController::Grab() {
    // A new first touch while something is still held (its lift was missed,
    // say during a pause) drops that object first: one drag at a time.
    Drop();
    ProbeAll(_touchPosition.xy(), hits_);
    int best = kStartingBestOrder;
    Movable* found = nullptr;
    for (eng::Collider2D* c : hits_) {
        Movable* m = c->GetComponent<Movable>();
        if (!m || !m->isActiveAndEnabled()) continue;
        const int order = MovableSortingOrder(*m);
        if (order <= best) continue;
        PlaySound(audioClipPick);
        found = m;
        best = order;
        _lastPos = _touchPosition;
        if (eng::Rigidbody2D* body = m->GetComponent<eng::Rigidbody2D>()) {
            if (body->bodyType() == eng::RigidbodyType2D::Dynamic) {
                body->setGravityScale(0);
                body->setFreezeRotation(true);
                body->setVelocity({0, 0});
            } else if (body->bodyType() == eng::RigidbodyType2D::Static) {
                body->setBodyType(eng::RigidbodyType2D::Dynamic);
            }
        }
    }
    if (!found) return;
    _movable = found;
    found->IsChoosed();
    found->isChoosed = true;
    _offset = found->transform().position() - _touchPosition;
}

// A held object stays where the finger put it. The physics step may push a
// held body whose collider stays solid (no `coll`) out of what it overlaps;
// it goes back to its last accepted place, at rest, so it neither drifts
// from a still finger nor jumps back at the next move or flies off at the drop.
void MoveController::Pin(Movable& m) {
    if (!m.enabled()) return;
    eng::Transform& tr = m.transform();
    const eng::Vec3 place = _lastPos + _offset;
    if (!(tr.position() == place)) tr.setPosition(place);
    if (eng::Rigidbody2D* body = m.GetComponent<eng::Rigidbody2D>();
        body && body->bodyType() == eng::RigidbodyType2D::Dynamic) {
        body->setVelocity({0, 0});
        body->setAngularVelocity(0);
    }
}

void MoveController::Drop() {
    Movable* m = _movable.get();
    _movable = nullptr;
    if (!m) return;
    PlaySound(audioClipPlace);
    m->isChoosed = false;
    m->IsDroped();
}

bool MoveController::IsZonable(const eng::Transform& obj, eng::Vec2 d) const {
    const eng::Vec3 p = obj.position();
    if (d.x > 0 && p.x >= _maxPosX) return false;
    if (d.x < 0 && p.x <= _minPosX) return false;
    if (p.y <= _minPosY && d.y < 0) return false;
    return true;
}

}  // namespace pp
