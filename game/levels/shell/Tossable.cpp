#include "game/levels/shell/Tossable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/flow/GameManager.h"

namespace pp {

namespace {

constexpr float kArriveDistance = 0.001f;
constexpr float kHoldSeconds = 0.8f;
constexpr int kTossableRaisedOrder = 100;

bool LevelWon() { return GameManager::Singleton && GameManager::Singleton->isCompleted; }

}  // namespace

ENG_REFLECT(Tossable) {
    r.field("isShowing", &Tossable::isShowing);
    r.field("isShowed", &Tossable::isShowed);
    r.field("distanceShowUp", &Tossable::distanceShowUp).min(0);
    r.field("speedShowUp", &Tossable::speedShowUp).above(0);  // at 0 the cup would never arrive
    r.field("index", &Tossable::index);
    r.field("spriteRenderer", &Tossable::spriteRenderer);
    r.method("ShowTarget", &Tossable::ShowTarget);
}

void Tossable::Start() {
    if (!spriteRenderer) spriteRenderer = GetComponent<eng::SpriteRenderer>();
    if (spriteRenderer) initSortingOrder_ = spriteRenderer->sortingOrder;
    lastPos = transform().position();
}

void Tossable::Update() {
    // The controller picked this cup: it set target and the drawing order.
    if (isShowing && !moving_) Begin(RiseAndReturn());
}

void Tossable::OnDisable() {
    // Routines end with the object's activity; a later activation starts clean.
    if (!gameObject().activeInHierarchy()) moving_ = false;
}

void Tossable::ShowTarget() {
    target = transform().position() + transform().up() * distanceShowUp;
    SetOrder(kTossableRaisedOrder);
    Begin(RiseAndReturn());
}

void Tossable::MoveToTarget(eng::Vec3 to, std::function<void()> done) { Begin(MoveThen(to, std::move(done))); }

bool Tossable::isMoving() const { return moving_; }

void Tossable::Begin(eng::Routine r) {
    // One movement at a time: a new one replaces the one under way.
    if (move_) StopCoroutine(move_);
    moving_ = true;
    move_ = StartCoroutine(std::move(r));
    if (!move_) moving_ = false;
}

void Tossable::SetOrder(int order) {
    if (spriteRenderer) spriteRenderer->sortingOrder = order;
}

eng::Routine Tossable::MoveTo(eng::Vec3 to) {
    for (;;) {
        if (!LevelWon()) {
            eng::Transform& t = transform();
            const eng::Vec3 p = t.position();
            // A cup that cannot move (speed 0) is put there at once rather than never arriving.
            if (eng::Vec3::Distance(p, to) <= kArriveDistance || !(speedShowUp > 0)) {
                t.setPosition(to);
                co_return;
            }
            t.setPosition(eng::Vec3::MoveTowards(p, to, speedShowUp * eng::Time::deltaTime()));
        }
        co_await eng::NextFrame{};
    }
}

eng::Routine Tossable::RiseAndReturn() {
    SetOrder(kTossableRaisedOrder);
    co_await MoveTo(target);
    isShowing = false;
    isShowed = true;
    co_await eng::WaitForSeconds{kHoldSeconds};
    co_await MoveTo(lastPos);
    SetOrder(initSortingOrder_);
    isShowed = false;
    moving_ = false;
}

eng::Routine Tossable::MoveThen(eng::Vec3 to, std::function<void()> done) {
    co_await MoveTo(to);
    moving_ = false;
    if (done) done();
}

}  // namespace pp
