/*
 * Moves a handle sideways by touch and, once it gets to the track end, glides it to a settle point
 * and swaps two objects. Start records the rest position, which is both the left limit of a drag
 * and the place an unfinished handle returns to. Update has two stages divided by isCompleted_:
 * before it is set touches drive the handle, afterwards they are ignored and only the settling
 * runs. Nothing in this class clears the flag, so the slide completes once per component.
 */
#include "game/flow/DragLoading.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace pp {

ENG_REFLECT(DragLoading) {
    r.field("checkPoints", &DragLoading::checkPoints);
    r.field("menuObject", &DragLoading::menuObject);
    r.field("loading2", &DragLoading::loading2);
    r.field("canvasRect", &DragLoading::canvasRect);
    r.field("dragable", &DragLoading::dragable);
    r.readonly("_isCompleted", &DragLoading::isCompleted);
    r.validator([](const DragLoading& d, const auto& report) {
        if (d.checkPoints.size() != 2) {
            report("checkPoints", "needs exactly 2 points (the track end, then the settle point), found " +
                                      std::to_string(d.checkPoints.size()));
            return;
        }
        if (!d.checkPoints[0] || !d.checkPoints[1]) {
            report("checkPoints", "both points must be set");
            return;
        }
        // The checks below need the owning object's position and collider, so an unattached
        // component gets no further than the points themselves.
        if (!d.attached()) return;
        const eng::Vec3 handle = d.transform().position();
        const eng::Vec3 end = d.checkPoints[0]->position();
        if (end.x <= handle.x) report("checkPoints[0]", "the track end must lie right of the handle (the handle only moves right)");
        if (std::fabs(end.y - handle.y) >= 0.1f)
            report("checkPoints[0]", "the track end must be level with the handle (|dy| < 0.1); the handle only moves sideways");
        if (std::fabs(end.z) > 1e-4f) report("checkPoints[0]", "the track end must be at z 0 (the dragged handle is at z 0)");
        if (!d.gameObject().GetComponent<eng::Collider2D>())
            report("checkPoints", "the handle needs a 2D collider to be grabbed");
    });
}

void DragLoading::Start() { initialPosition_ = transform().position(); }

void DragLoading::Update() {
    if (checkPoints.size() < 2 || !checkPoints[0] || !checkPoints[1]) {
        if (!warned_) eng::Debug::LogError("DragLoading '" + gameObject().path() + "': needs two checkPoints");
        warned_ = true;
        return;
    }
    eng::Transform& handle = transform();
    const float dt = eng::Time::deltaTime();

    if (!isCompleted_) {
        if (eng::Input::touchCount() == 0) {
            // Let go: glide back with a 0.2 s time constant.
            const eng::Vec3 p = handle.position();
            const float d = eng::Vec3::Distance(p, initialPosition_);
            // The step is a fixed share of the distance left, so the handle slows as it nears: at
            // dt 0.02 it covers 0.2 of 2 units, then 0.18 of the remaining 1.8.
            if (d > 0) handle.setPosition(eng::Vec3::MoveTowards(p, initialPosition_, d / 0.2f * dt));
        } else if (eng::Camera* cam = eng::Camera::main()) {
            const eng::Touch touch = eng::Input::GetTouch(0);
            eng::Vec3 point = cam->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
            point.z = 0;
            if (touch.phase == eng::TouchPhase::Began) {
                const eng::Vec3 p = handle.position();
                // Nothing under the finger: drop the last grab, so a later drag
                // that starts elsewhere does not move the handle.
                dragable = nullptr;
                for (eng::Collider2D* hit : eng::Physics2D::OverlapPointAll({point.x, point.y})) {
                    dragable = &hit->transform();
                    // Keeps the handle from jumping to the finger: touched at x 3.2 with the
                    // handle at 3, the offset is -0.2, and a move to x 4 puts the handle at 3.8.
                    offset_ = {p.x - point.x, p.y - point.y, p.z};
                }
            } else if (touch.phase == eng::TouchPhase::Moved && dragable) {
                const float x = point.x + offset_.x;
                // A target at or left of the start is dropped, not clamped, so the handle stays
                // where the last accepted move left it.
                if (x > initialPosition_.x) handle.setPosition({x, handle.position().y, 0});
                if (eng::Vec3::Distance(dragable->position(), checkPoints[0]->position()) <= 0.1f) isCompleted_ = true;
            }
        } else if (!warned_) {
            eng::Debug::LogError("DragLoading '" + gameObject().path() + "': no main camera to read the touch");
            warned_ = true;
        }
    }

    // Not an else branch: the frame that completes the slide also takes the first settling step.
    if (isCompleted_) {
        const eng::Vec3 p = handle.position();
        const eng::Vec3 settle = checkPoints[1]->position();
        const float d = eng::Vec3::Distance(p, settle);
        handle.setPosition(eng::Vec3::MoveTowards(p, settle, d / 0.1f * dt));
        // Tests the distance from before this frame's step. From 1 unit away at dt 0.02 each frame
        // leaves 0.8 of it, so the swap comes on the twelfth frame, at about 0.086.
        if (d <= 0.1f) {
            if (menuObject) menuObject->SetActive(true);
            if (loading2) loading2->SetActive(false);
        }
    }
}

}  // namespace pp
