// The UI's event system, one per world. It exists while the world has an
// enabled canvas: the first canvas enabled in a world makes it and the last
// one disabled ends it, so no scene needs an extra object for it. It runs as
// a World hook in the Input phase, right after the touches are sampled, and
// turns the frame's touches (eng::Input) into pointer events on the UI
// (PointerEvents.h). It also adds the render system's overlay pass that draws
// the world's canvases (UIRenderer).
//
// The UI does not consume touches: world components keep reading the same
// raw touches through eng::Input, whatever the UI did with them.
//
// Per touch:
//  - Began: the topmost raycast target under it is hit; down goes to the
//    first down handler from the hit graphic up through its parents. The
//    pressed object (the one a click may go to) is the nearest object above
//    the hit with a down or a click handler; the first object with any drag
//    handler is the drag target.
//  - Moving at least dragThreshold pixels from the press position starts a
//    drag: begin-drag (and drag) to the drag target, and the click is
//    cancelled; the object that got the down gets its up at once unless it is
//    the drag target. This holds even without a drag target, so a swipe that
//    starts on a button never clicks it. Without reaching the threshold there
//    is no begin-drag, drag or end-drag at all.
//  - Ended: up to the object that got the down, click to the pressed object
//    when the release is over the same click handler and no drag began, then
//    end-drag when a drag began.
//    Movement seen only in the release frame counts: a fast flick past the
//    threshold begins and ends its drag in that frame. Canceled: the same
//    without the click.
// Hit testing: canvases from the highest sortingOrder down (ties: the later
// enabled on top), within a canvas the graphics in reverse hierarchy order;
// the first active, enabled raycastTarget graphic whose rect holds the point
// (and whose canvas groups block raycasts) wins.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Canvas;
class GameObject;
class Graphic;
class World;

class EventSystem {
public:
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The event system of `world`, null while it has no enabled canvas.
    static EventSystem* For(const World& world);
    static EventSystem* current();

    // Pixels a touch must move from its press position to start a drag (10 by default).
    static float dragThreshold();
    static void setDragThreshold(float pixels);

    // A graphic as a canvas draws it: the product of its canvas groups.
    struct Entry {
        Graphic* graphic = nullptr;
        float groupAlpha = 1;
        bool blocksRaycasts = true;
    };
    // Enabled root canvases of the world, in draw order (back to front).
    std::vector<Canvas*> SortedCanvases() const;
    // The active, enabled graphics under `canvas` in draw order (hierarchy
    // order: parents before children, siblings in order).
    static void CollectGraphics(const Canvas& canvas, std::vector<Entry>& out);

    // The topmost raycast target under a screen point; null when none.
    Graphic* Raycast(Vec2 screen) const;
    // Every raycast target under the point, topmost first.
    std::vector<Graphic*> RaycastAll(Vec2 screen) const;
    // Whether the finger's touch is over a raycast target this frame.
    bool IsPointerOverUI(int fingerId) const;

    // One frame of pointer events from eng::Input (the World hook calls it).
    void Process();

    // Called by canvases when they are enabled and disabled.
    static void Register(Canvas& canvas);
    static void Unregister(Canvas& canvas);

private:
    struct Pointer {
        PointerEventData data;
        Ref<Graphic> pressRaycast, currentRaycast;
        Ref<GameObject> down, press, drag;
    };
    explicit EventSystem(World& world);
    // Raycast targets under the point, topmost first; only the topmost when `firstOnly`.
    void CollectHits(Vec2 screen, bool firstOnly, std::vector<Graphic*>& hits) const;
    void Press(Pointer& p, Vec2 pos);
    void Move(Pointer& p, Vec2 pos);
    void Release(Pointer& p, bool canceled);
    PointerEventData& Data(Pointer& p);

    World& world_;
    int hookId_ = 0;
    int overlayId_ = 0;
    std::vector<Canvas*> canvases_;
    std::map<int, Pointer> pointers_;  // by finger id
};

}  // namespace eng
