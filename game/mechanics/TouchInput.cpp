/*
 * Stateless helpers that take a mechanic from finger to collider: FirstTouch gives the touch,
 * WorldPoint maps it to the plane at depth 0, and a probe looks up what lies there. GateOpen is a
 * separate check that callers make themselves.
 */
#include "game/mechanics/TouchInput.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/flow/GameManager.h"

namespace pp::touch {

std::optional<eng::Touch> FirstTouch() {
    if (eng::Input::touchCount() <= 0) return std::nullopt;
    return eng::Input::GetTouch(0);
}

eng::Vec3 WorldPoint(const eng::Touch& t) {
    if (const eng::Camera* cam = eng::Camera::main()) {
        eng::Vec3 p = cam->ScreenToWorldPoint({t.position.x, t.position.y, 0});
        p.z = 0;
        return p;
    }
    // No camera (tools, bare fixtures): the default logical view, half-height
    // 9.6 units around the origin, the same mapping scripted touches assume.
    return {(t.position.x - eng::Screen::width() * 0.5f) / 100.f, (t.position.y - eng::Screen::height() * 0.5f) / 100.f,
            0};
}

// A zero direction turns the ray into a test of the point itself.
eng::Collider2D* ProbeSingle(eng::Vec2 p) { return eng::Physics2D::Raycast(p, {0, 0}).collider; }

std::vector<eng::Collider2D*> ProbeAll(eng::Vec2 p) {
    std::vector<eng::Collider2D*> out;
    for (const eng::RaycastHit2D& h : eng::Physics2D::RaycastAll(p, {0, 0})) out.push_back(h.collider);
    return out;
}

bool GateOpen() {
    const GameManager* gm = GameManager::Singleton;
    // A missing manager counts as not completed, so play stays open without one; a time scale of 0
    // is the pause.
    return !(gm && gm->isCompleted) && eng::Time::timeScale() != 0;
}

}  // namespace pp::touch
