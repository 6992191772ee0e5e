/*
 * Turns each frame's sampled touches into pointer events on UI objects. Register creates a world's
 * system, with its Input hook and overlay pass, when the first canvas arrives, and Unregister
 * erases it with the last one. Process lays out the canvases, releases vanished fingers as
 * canceled, then drives Press, Move and Release on a Pointer kept per finger id. These pick
 * targets by raycasting and climbing to the nearest live handler, and deliver through Send. Since
 * handlers can destroy or disable objects, targets are kept as Refs between steps and looked up
 * again before use.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

namespace eng {

namespace {

// Shared by the event systems of all worlds, in the same pixels as touch positions.
float g_dragThreshold = 10;

// Components that are not Behaviours have no enabled flag to test, so for them the object's active
// state decides.
bool Receives(const Component& c) {
    if (c.destroyRequested()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
    return c.gameObject().activeInHierarchy();
}

template <class I>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components())
        if (dynamic_cast<I*>(c.get()) && Receives(*c)) return true;
    return false;
}

// The first object from `start` up through its parents with a live handler of
// any of the interfaces I.
template <class... I>
GameObject* HandlerAbove(GameObject* start) {
    // An object whose handlers are all disabled is passed over, so the event can reach a handler
    // on a parent instead.
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent())
        if ((HasHandler<I>(t->gameObject()) || ...)) return &t->gameObject();
    return nullptr;
}

// Sends the event to every live handler of I on `go`. A handler may destroy
// or deactivate things: components are held by Ref and re-checked.
template <class I>
void Send(GameObject* go, PointerEventData& e, void (I::*fn)(PointerEventData&), const char* name) {
    if (!go) return;
    // The targets are gathered before any handler runs, because a handler may add or remove
    // components and so disturb a loop over the object's own list.
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components())
        if (dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !Receives(*c)) continue;
        // A throwing handler is logged and skipped; the remaining handlers and the rest of the
        // frame's events still run.
        try {
            (dynamic_cast<I*>(c)->*fn)(e);
        } catch (...) {
            Debug::LogError(std::string("Exception in ") + c->type().name + "." + name + " on '" + c->gameObject().name +
                            "': " + CurrentExceptionText());
        }
    }
}

GameObject* ObjectOf(Graphic* g) { return g ? &g->gameObject() : nullptr; }

// Scripted taps may name UI objects: their target is the centre of their screen rect.
[[maybe_unused]] const int g_resolver = TouchScript::AddTargetResolver(
    [](const GameObject& go) -> std::optional<TouchScript::Target> {
        auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
        if (!rt || !rt->canvas()) return std::nullopt;
        Vec2 c = rt->screenRect().center();
        return TouchScript::Target{{c.x, c.y, 0}, true};
    },
    100);

// The effect is passed by value, so a group changes its own subtree but not its siblings. Groups
// are folded in before graphics are listed, so a group also covers graphics that precede it among
// the object's components. Only activeSelf is tested here, so the caller must have checked the
// ancestors.
void CollectUnder(const Transform& t, CanvasGroup::Effect effect, std::vector<EventSystem::Entry>& out) {
    const GameObject& go = t.gameObject();
    if (!go.activeSelf()) return;
    for (const auto& c : go.components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->destroyRequested())
            g->CombineInto(effect);
    for (const auto& c : go.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->destroyRequested())
            out.push_back({g, effect.alpha, effect.blocksRaycasts});
    for (const Transform* child : t.children()) CollectUnder(*child, effect, out);
}

}  // namespace

EventSystem::EventSystem(World& world) : world_(world) {}

EventSystem::~EventSystem() {
    world_.RemoveHook(hookId_);
    RenderSystem::RemoveOverlayPass(world_, overlayId_);
}

EventSystem* EventSystem::For(const World& world) { return world.context().find<EventSystem>(); }

EventSystem* EventSystem::current() {
    World* w = World::currentOrNull();
    return w ? For(*w) : nullptr;
}

float EventSystem::dragThreshold() { return g_dragThreshold; }
// Negative values become 0. With 0, the first Move after a press begins a drag even if the finger
// stayed still, since the test is distance >= threshold.
void EventSystem::setDragThreshold(float pixels) { g_dragThreshold = std::max(0.f, pixels); }

void EventSystem::Register(Canvas& canvas) {
    World& world = canvas.gameObject().world();
    EventSystem* es = For(world);
    if (!es) {
        // The constructor is private, so std::make_shared could not build the object.
        std::shared_ptr<EventSystem> sys(new EventSystem(world), [](EventSystem* p) { delete p; });
        // The hook holds the system while it runs, so it outlives a handler
        // that disables the last canvas during the pass.
        std::weak_ptr<EventSystem> weak = sys;
        sys->hookId_ = world.AddHook(FramePhase::Input, [weak] {
            if (auto s = weak.lock()) s->Process();
        });
        sys->overlayId_ = RenderSystem::AddOverlayPass(world, UIRenderer::kOverlayOrder,
                                                       [&world](DrawList& out) { UIRenderer::DrawWorld(world, out); });
        es = &world.context().insert(std::move(sys));
    }
    // A canvas is held once however often it registers, so a single Unregister removes it and the
    // empty test there stays correct.
    if (std::find(es->canvases_.begin(), es->canvases_.end(), &canvas) == es->canvases_.end())
        es->canvases_.push_back(&canvas);
}

void EventSystem::Unregister(Canvas& canvas) {
    World& world = canvas.gameObject().world();
    EventSystem* es = For(world);
    if (!es) return;
    std::erase(es->canvases_, &canvas);
    if (es->canvases_.empty()) world.context().erase<EventSystem>();  // its destructor removes the hook and the pass
}

std::vector<Canvas*> EventSystem::SortedCanvases() const {
    std::vector<Canvas*> out;
    // Nested canvases are left out because their graphics are collected with the outer canvas;
    // listing them would draw and hit them twice.
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSerial() < b->enableSerial();
    });
    return out;
}

void EventSystem::CollectGraphics(const Canvas& canvas, std::vector<Entry>& out) {
    CanvasGroup::Effect above;
    // Groups above the canvas count too.
    if (const Transform* p = canvas.transform().parent()) above = CanvasGroup::EffectOn(p->gameObject());
    // Checks the canvas's ancestors once, which CollectUnder relies on as it descends.
    if (canvas.gameObject().activeInHierarchy()) CollectUnder(canvas.transform(), above, out);
}

void EventSystem::CollectHits(Vec2 screen, bool firstOnly, std::vector<Graphic*>& hits) const {
    std::vector<Entry> entries;
    auto canvases = SortedCanvases();
    // Front to back: the last canvas drawn and, in it, the last graphic drawn first.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        entries.clear();
        CollectGraphics(**it, entries);
        const Vec3 world = (*it)->ScreenToWorld(screen);
        for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
            // A graphic that fails either test does not end the search; whatever lies behind it
            // can still be hit.
            if (!e->blocksRaycasts || !e->graphic->HitTestWorld(world)) continue;
            hits.push_back(e->graphic);
            if (firstOnly) return;
        }
    }
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 screen) const {
    std::vector<Graphic*> hits;
    CollectHits(screen, false, hits);
    return hits;
}

Graphic* EventSystem::Raycast(Vec2 screen) const {
    std::vector<Graphic*> hits;
    CollectHits(screen, true, hits);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI(int fingerId) const {
    for (const Touch& t : Input::touches())
        if (t.fingerId == fingerId) return Raycast(t.position) != nullptr;
    return false;
}

// Refreshes the raw pointers in the event data from the Refs. Call it for each Send, so that a
// handler does not receive a pointer to something an earlier handler destroyed.
PointerEventData& EventSystem::Data(Pointer& p) {
    p.data.pointerPressRaycast = p.pressRaycast.get();
    p.data.pointerCurrentRaycast = p.currentRaycast.get();
    p.data.pointerPress = p.press.get();
    p.data.pointerDrag = p.drag.get();
    return p.data;
}

void EventSystem::Press(Pointer& p, Vec2 pos) {
    p.data.position = pos;
    p.data.pressPosition = pos;
    p.data.delta = {};
    p.data.dragging = false;
    p.data.eligibleForClick = true;
    Graphic* hit = Raycast(pos);
    p.pressRaycast = hit;
    p.currentRaycast = hit;
    // The down receiver and the pressed object can differ. With a click-only child inside a parent
    // that handles down, the parent gets the down while the child becomes the pressed object.
    GameObject* down = HandlerAbove<IPointerDownHandler>(ObjectOf(hit));
    p.down = down;
    // The press goes to the nearest down or click handler.
    p.press = HandlerAbove<IPointerDownHandler, IPointerClickHandler>(ObjectOf(hit));
    p.drag = HandlerAbove<IBeginDragHandler, IDragHandler, IEndDragHandler>(ObjectOf(hit));
    // Sent last, so the handler sees the press and drag targets already filled in.
    if (down) Send(down, Data(p), &IPointerDownHandler::OnPointerDown, "OnPointerDown");
}

void EventSystem::Move(Pointer& p, Vec2 pos) {
    // Must come before position is overwritten, as it measures the step since the previous update.
    p.data.delta = pos - p.data.position;
    p.data.position = pos;
    p.currentRaycast = Raycast(pos);
    bool began = false;
    // Measured from the press position, so slow movement adds up over frames. At a threshold of
    // 10, a press at (0,0) now at (6,8) is exactly 10 away and begins the drag.
    if (!p.data.dragging && Vec2::Distance(pos, p.data.pressPosition) >= g_dragThreshold) {
        p.data.dragging = true;
        p.data.eligibleForClick = false;
        began = true;
        if (GameObject* d = p.drag.get()) Send(d, Data(p), &IBeginDragHandler::OnBeginDrag, "OnBeginDrag");
        // The press belongs to the drag now: whatever was pressed beneath it is released, unclicked.
        if (GameObject* d = p.down.get(); d && d != p.drag.get()) {
            Send(d, Data(p), &IPointerUpHandler::OnPointerUp, "OnPointerUp");
            // Cleared so that Release does not send a second up.
            p.down = nullptr;
        }
        if (p.press.get() != p.drag.get()) p.press = nullptr;
    }
    // The frame that begins a drag also sends OnDrag; after that, a resting finger sends none.
    if (p.data.dragging && (began || p.data.delta.sqrMagnitude() > 0))
        if (GameObject* d = p.drag.get()) Send(d, Data(p), &IDragHandler::OnDrag, "OnDrag");
}

// Handlers run in the order up, click, end-drag, and each target is read from its Ref just before
// its turn.
void EventSystem::Release(Pointer& p, bool canceled) {
    if (GameObject* d = p.down.get()) Send(d, Data(p), &IPointerUpHandler::OnPointerUp, "OnPointerUp");
    // Looked up after the up handlers have run, so a click handler they disabled no longer counts.
    // An object that was pressed only for its down handler cannot match here either.
    GameObject* clickUnder = HandlerAbove<IPointerClickHandler>(ObjectOf(p.currentRaycast.get()));
    if (!canceled && p.data.eligibleForClick && p.press && clickUnder == p.press.get())
        Send(p.press.get(), Data(p), &IPointerClickHandler::OnPointerClick, "OnPointerClick");
    if (p.data.dragging)
        if (GameObject* d = p.drag.get()) Send(d, Data(p), &IEndDragHandler::OnEndDrag, "OnEndDrag");
    p.data.eligibleForClick = false;
}

void EventSystem::Process() {
    // Hit tests below use this frame's screen size.
    for (Canvas* c : SortedCanvases()) c->UpdateLayout();
    // Copy: a handler may change what the canvases hold, never the sampled touches.
    const std::vector<Touch> touches = Input::touches();
    // Fingers that vanished without an end (input reset) are released as canceled.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        const bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == it->first; });
        if (present) {
            ++it;
            continue;
        }
        // Taken out of the map before Release, so the finger is already forgotten while its
        // handlers run.
        Pointer p = std::move(it->second);
        it = pointers_.erase(it);
        Release(p, true);
    }
    for (const Touch& t : touches) {
        auto it = pointers_.find(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (it != pointers_.end()) {  // a reused finger id whose end was never seen
                Pointer old = std::move(it->second);
                pointers_.erase(it);
                Release(old, true);
            }
            // Any old entry is gone by now, so this creates a fresh Pointer with no targets left
            // from an earlier press.
            Pointer& p = pointers_[t.fingerId];
            p.data.pointerId = t.fingerId;
            Press(p, t.position);
            continue;
        }
        if (it == pointers_.end()) continue;  // pressed before the UI existed
        Pointer& p = it->second;
        // Runs for resting and ending touches too, so currentRaycast follows UI that moves under a
        // still finger and Release judges the click at the final position.
        Move(p, t.position);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            Pointer done = std::move(p);
            pointers_.erase(t.fingerId);
            Release(done, t.phase == TouchPhase::Canceled);
        }
    }
}

}  // namespace eng
