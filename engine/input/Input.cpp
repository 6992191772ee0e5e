#include "engine/input/Input.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {

enum class EventKind { Down, Move, Up, Cancel, CancelAll };

struct RawEvent {
    EventKind kind;
    int finger = 0;
    Vec2 pos;
};

enum class FingerState { Down, Ended, Canceled };

bool SamePosition(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

struct InputSystem::State {
    struct Finger {
        int id = 0;
        std::uint64_t order = 0;  // down order: smaller is older
        Vec2 pos;                 // latest position from the events
        Vec2 sampledPos;          // position reported by the previous sample
        Vec2 downPos;
        FingerState state = FingerState::Down;
        bool began = false;       // went down in the sample being built
        float sinceChange = 0;    // seconds since the touch last began or moved
    };

    std::vector<RawEvent> events;
    std::vector<Finger> fingers;  // in down order
    std::vector<Touch> touches;
    std::uint64_t nextOrder = 0;
    Vec3 mousePos;
    bool mouseDown = false, mouseHeld = false, mouseUp = false;
    bool back = false, backPending = false;

    struct CaptureEntry {
        int id;
        std::shared_ptr<const Capture> fn;
    };
    std::vector<CaptureEntry> captures;  // in the order added
    int nextCaptureId = 1;

    Finger* find(int id) {
        for (auto& f : fingers)
            if (f.id == id) return &f;
        return nullptr;
    }

    void Apply(std::vector<RawEvent>& deferred, std::vector<int>& blocked);
    void Build(float dt);
};

// Applies the queued events in order. A finger changes state at most once per
// sample (goes down, or ends): every later event for it waits for the next
// sample, so a down and up between two samples still shows Began for one
// frame with the down position, then Ended at the up position. Moves right
// after a down also wait, so the Began frame always reports the down position.
void InputSystem::State::Apply(std::vector<RawEvent>& deferred, std::vector<int>& blocked) {
    auto isBlocked = [&](int id) { return std::find(blocked.begin(), blocked.end(), id) != blocked.end(); };
    auto block = [&](int id) {
        if (!isBlocked(id)) blocked.push_back(id);
    };

    for (const RawEvent& ev : events) {
        if (ev.kind == EventKind::CancelAll) {
            // Fingers already changed this sample are cancelled in the next one,
            // after whatever else was queued for them.
            std::vector<int> ids = blocked;
            for (const auto& f : fingers)
                if (f.state == FingerState::Down && !isBlocked(f.id)) ids.push_back(f.id);
            for (int id : ids) {
                if (isBlocked(id)) {
                    deferred.push_back({EventKind::Cancel, id, {}});
                } else if (Finger* f = find(id)) {
                    f->state = FingerState::Canceled;
                    block(id);
                }
            }
            continue;
        }
        if (isBlocked(ev.finger)) {
            deferred.push_back(ev);
            continue;
        }
        Finger* f = find(ev.finger);
        switch (ev.kind) {
            case EventKind::Down:
                if (f) {
                    // A second down for a finger that is already down: a source
                    // glitch; keep the touch and follow the new position.
                    f->pos = ev.pos;
                } else {
                    Finger nf;
                    nf.id = ev.finger;
                    nf.order = nextOrder++;
                    nf.pos = nf.sampledPos = nf.downPos = ev.pos;
                    nf.began = true;
                    fingers.push_back(nf);
                    block(ev.finger);
                }
                break;
            case EventKind::Move:
                if (f) f->pos = ev.pos;
                break;
            case EventKind::Up:
                if (f) {
                    f->pos = ev.pos;
                    f->state = FingerState::Ended;
                    block(ev.finger);
                }
                break;
            case EventKind::Cancel:
                if (f) {
                    f->state = FingerState::Canceled;
                    block(ev.finger);
                }
                break;
            case EventKind::CancelAll:
                break;
        }
    }
}

void InputSystem::State::Build(float dt) {
    touches.clear();
    touches.reserve(fingers.size());
    for (auto& f : fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.pos;
        t.rawPosition = f.downPos;
        t.deltaPosition = f.pos - f.sampledPos;
        if (f.began) {
            t.phase = TouchPhase::Began;
            t.deltaPosition = Vec2{};
            f.sinceChange = 0;
            t.deltaTime = 0;
        } else {
            f.sinceChange += dt;
            if (f.state == FingerState::Ended) t.phase = TouchPhase::Ended;
            else if (f.state == FingerState::Canceled) t.phase = TouchPhase::Canceled;
            else t.phase = SamePosition(f.pos, f.sampledPos) ? TouchPhase::Stationary : TouchPhase::Moved;
            t.deltaTime = f.sinceChange;
            if (t.phase != TouchPhase::Stationary) f.sinceChange = 0;
        }
        f.sampledPos = f.pos;
        f.began = false;
        touches.push_back(t);
    }

    if (!touches.empty()) {
        const Touch& t0 = touches.front();
        const bool over = t0.phase == TouchPhase::Ended || t0.phase == TouchPhase::Canceled;
        mouseDown = t0.phase == TouchPhase::Began;
        mouseHeld = !over;
        mouseUp = over;
        mousePos = Vec3(t0.position);
    } else {
        mouseDown = mouseHeld = mouseUp = false;
    }
}

InputSystem::InputSystem() : state_(std::make_unique<State>()) {}
InputSystem::~InputSystem() = default;

// Every world samples the touches at the start of its Input phase, before
// the Input hooks that read them (event system, audio).
namespace {
const bool kSamplingInstalled = [] {
    World::AddWorldSetup([](World& world) {
        World* w = &world;
        w->AddHook(FramePhase::Input, [w] { InputSystem::instance().Sample(w->clock().unscaledDeltaTime); },
                   std::numeric_limits<int>::min());
    });
    return true;
}();
}  // namespace

InputSystem& InputSystem::instance() {
    static InputSystem system;
    return system;
}

bool InputSystem::Offer(const RawPointerEvent& ev) {
    if (state_->captures.empty()) return false;
    // A snapshot: captures may add or remove captures while they run. One
    // removed during this offer is skipped.
    const std::vector<State::CaptureEntry> list = state_->captures;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const auto& live = state_->captures;
        if (std::none_of(live.begin(), live.end(), [&](const State::CaptureEntry& e) { return e.id == it->id; })) continue;
        try {
            if ((*it->fn)(ev)) return true;
        } catch (...) {
            Debug::LogError("Exception in an input capture: " + CurrentExceptionText());
        }
    }
    return false;
}

void InputSystem::FingerDown(int fingerId, Vec2 screenPos) {
    if (Offer({RawPointerKind::Down, fingerId, screenPos})) return;
    state_->events.push_back({EventKind::Down, fingerId, screenPos});
}
void InputSystem::FingerMove(int fingerId, Vec2 screenPos) {
    if (Offer({RawPointerKind::Move, fingerId, screenPos})) return;
    state_->events.push_back({EventKind::Move, fingerId, screenPos});
}
void InputSystem::FingerUp(int fingerId, Vec2 screenPos) {
    if (Offer({RawPointerKind::Up, fingerId, screenPos})) return;
    state_->events.push_back({EventKind::Up, fingerId, screenPos});
}
void InputSystem::FingerCancel(int fingerId) {
    if (Offer({RawPointerKind::Cancel, fingerId, {}})) return;
    state_->events.push_back({EventKind::Cancel, fingerId, {}});
}
void InputSystem::CancelAll() { state_->events.push_back({EventKind::CancelAll, 0, {}}); }
void InputSystem::PressBack() {
    if (Offer({RawPointerKind::Back, 0, {}})) return;
    state_->backPending = true;
}

int InputSystem::AddCapture(Capture fn) {
    if (!fn) return 0;
    const int id = state_->nextCaptureId++;
    state_->captures.push_back({id, std::make_shared<const Capture>(std::move(fn))});
    return id;
}

void InputSystem::RemoveCapture(int id) {
    std::erase_if(state_->captures, [&](const State::CaptureEntry& e) { return e.id == id; });
}

int InputSystem::captureCount() const { return static_cast<int>(state_->captures.size()); }

void InputSystem::Sample(float deltaTime) {
    State& s = *state_;
    // Touches that ended in the previous frame have had their last frame.
    std::erase_if(s.fingers, [](const State::Finger& f) { return f.state != FingerState::Down; });

    std::vector<RawEvent> deferred;
    std::vector<int> blocked;
    s.Apply(deferred, blocked);
    s.events = std::move(deferred);
    s.Build(deltaTime);

    s.back = s.backPending;
    s.backPending = false;
}

void InputSystem::Reset() {
    const int nextCapture = state_->nextCaptureId;
    *state_ = State{};  // in place: references from Input::touches() stay valid
    state_->nextCaptureId = nextCapture;  // an old id never removes a new capture
    screenW_ = 1080;
    screenH_ = 1920;
}

void InputSystem::SetScreenSize(int w, int h) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
}

// --- Input / Screen ----------------------------------------------------------

int Input::touchCount() { return static_cast<int>(InputSystem::instance().state_->touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& t = InputSystem::instance().state_->touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return InputSystem::instance().state_->touches; }

bool Input::GetMouseButtonDown(int button) { return button == 0 && InputSystem::instance().state_->mouseDown; }
bool Input::GetMouseButton(int button) { return button == 0 && InputSystem::instance().state_->mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && InputSystem::instance().state_->mouseUp; }
Vec3 Input::mousePosition() { return InputSystem::instance().state_->mousePos; }
bool Input::backPressed() { return InputSystem::instance().state_->back; }

int Screen::width() { return InputSystem::instance().screenWidth(); }
int Screen::height() { return InputSystem::instance().screenHeight(); }
// The logical screen is modelled as a 5.5-inch 1080 x 1920 phone; no game
// rule depends on the density.
float Screen::dpi() { return 400.f; }

}  // namespace eng
