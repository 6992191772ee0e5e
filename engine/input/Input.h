// Touches and the primary pointer, in screen pixels of the logical screen
// with the origin at the bottom-left and y up.
//
// Sources (SDL events, scripted touches) report raw finger events at any
// time; the world's Input phase turns them into this frame's touches:
//  - a touch is Began for exactly one frame, even when it went down and up
//    between two frames (its Ended then shows in the next frame);
//  - an Ended or Canceled touch still counts in touchCount() during its last frame;
//  - Moved when the position changed since the last frame, else Stationary;
//  - index 0 is the oldest finger still down.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    Vec2 rawPosition;  // where the finger went down
    TouchPhase phase = TouchPhase::Began;
    float deltaTime = 0;
    int tapCount = 1;
};

struct Input {
    static int touchCount();
    static Touch GetTouch(int index);  // index in [0, touchCount()); out of range returns a default touch
    static const std::vector<Touch>& touches();
    // The primary pointer mirrors touch 0: down in the frame touch 0 began.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec3 mousePosition();
    // Esc on desktop, the back key on a phone: true in the frame it was pressed.
    static bool backPressed();
};

struct Screen {
    static int width();   // logical pixels (1080)
    static int height();  // logical pixels (1920)
    static float dpi();
};

// A raw event as it enters the InputSystem, before any touch is built from it.
enum class RawPointerKind { Down, Move, Up, Cancel, Back };
struct RawPointerEvent {
    RawPointerKind kind = RawPointerKind::Down;
    int fingerId = 0;   // 0 for Back
    Vec2 position;      // logical screen pixels; (0, 0) for Cancel and Back
};

// Raw events from a platform source or a script; thread: main.
//
// Captures: something drawn over the whole game (a full-screen test ad, a
// modal dialog) takes events before the game sees them. FingerDown, FingerMove,
// FingerUp, FingerCancel and PressBack offer each event to the captures first,
// the most recently added first; when one returns true the event is dropped
// and neither the touches, the UI nor the back press see it. CancelAll is not
// offered: a capture calls it when it comes up, so fingers the game already
// holds end as Canceled. A capture may add or remove captures (itself too)
// and send events while it runs; those go through the captures again.
class InputSystem {
public:
    using Capture = std::function<bool(const RawPointerEvent&)>;

    static InputSystem& instance();
    void FingerDown(int fingerId, Vec2 screenPos);
    void FingerMove(int fingerId, Vec2 screenPos);
    void FingerUp(int fingerId, Vec2 screenPos);
    void FingerCancel(int fingerId);
    void CancelAll();
    void PressBack();

    // Returns an id > 0 for RemoveCapture. An empty function is never added (0).
    int AddCapture(Capture fn);
    // Unknown ids (and 0) do nothing.
    void RemoveCapture(int id);
    int captureCount() const;

    // Builds this frame's touches from the events since the last call.
    void Sample(float deltaTime);
    // Drops every finger, queued event, capture and the back press; the
    // screen goes back to the logical 1080 x 1920.
    void Reset();

    void SetScreenSize(int w, int h);
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

private:
    friend struct Input;
    struct State;  // fingers, queued events, captures and the primary pointer (Input.cpp)
    // True when a capture took the event.
    bool Offer(const RawPointerEvent& ev);
    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    std::unique_ptr<State> state_;
    int screenW_ = 1080, screenH_ = 1920;
};

}  // namespace eng
