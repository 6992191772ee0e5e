#include "engine/input/SdlInput.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace eng {

SdlInput::SdlInput(SDL_Window* window) : window_(window) {}

void SdlInput::SetWindowToScreen(WindowToScreen fn) { mapping_ = std::move(fn); }

void SdlInput::SetWindowSize(int w, int h) {
    windowW_ = std::max(1, w);
    windowH_ = std::max(1, h);
}

void SdlInput::windowSize(int& w, int& h) const {
    w = windowW_;
    h = windowH_;
    if (window_) {
        SDL_GetWindowSize(window_, &w, &h);
        w = std::max(1, w);
        h = std::max(1, h);
    }
}

Vec2 SdlInput::Letterbox(Vec2 windowPx, int windowW, int windowH, int screenW, int screenH) {
    windowW = std::max(1, windowW);
    windowH = std::max(1, windowH);
    screenW = std::max(1, screenW);
    screenH = std::max(1, screenH);
    const float scale = std::min(float(windowW) / float(screenW), float(windowH) / float(screenH));
    const float offX = (float(windowW) - float(screenW) * scale) / 2;
    const float offY = (float(windowH) - float(screenH) * scale) / 2;
    const float x = (windowPx.x - offX) / scale;
    const float yDown = (windowPx.y - offY) / scale;
    return {x, float(screenH) - yDown};
}

Vec2 SdlInput::MapToScreen(Vec2 windowPx) const {
    if (mapping_) return mapping_(windowPx);
    int w = 0, h = 0;
    windowSize(w, h);
    const auto& in = InputSystem::instance();
    return Letterbox(windowPx, w, h, in.screenWidth(), in.screenHeight());
}

// SDL reports touch positions normalised to the window; they go through the
// same window -> screen mapping as the mouse, so letterbox bars match.
Vec2 SdlInput::FromNormalized(float nx, float ny) const {
    int w = 0, h = 0;
    windowSize(w, h);
    return MapToScreen({nx * float(w), ny * float(h)});
}

const SdlInput::Pointer* SdlInput::FindPointer(bool mouse, std::int64_t touchId, std::int64_t sdlFinger) const {
    for (const auto& p : pointers_)
        if (p.mouse == mouse && (mouse || (p.touchId == touchId && p.sdlFinger == sdlFinger))) return &p;
    return nullptr;
}

// The smallest finger id not in use, so the first pointer down is finger 0.
int SdlInput::Acquire(bool mouse, std::int64_t touchId, std::int64_t sdlFinger) {
    if (const Pointer* p = FindPointer(mouse, touchId, sdlFinger)) return p->fingerId;
    int id = 0;
    for (bool taken = true; taken; ) {
        taken = std::any_of(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.fingerId == id; });
        if (taken) ++id;
    }
    pointers_.push_back({mouse, touchId, sdlFinger, id});
    return id;
}

void SdlInput::Release(const Pointer* p) {
    pointers_.erase(pointers_.begin() + (p - pointers_.data()));
}

// Only our own fingers: a script may be driving others.
void SdlInput::CancelPointers() {
    for (const auto& p : pointers_) InputSystem::instance().FingerCancel(p.fingerId);
    pointers_.clear();
}

bool SdlInput::HandleEvent(const SDL_Event& e) {
    auto& in = InputSystem::instance();
    switch (e.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse: the mouse is handled directly.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            // Trackpad fingers steer the mouse pointer; they are not touches on the
            // screen. (SDL can only tell once its video part is up; events built
            // by tests come without it.)
            if (SDL_WasInit(SDL_INIT_VIDEO)) {
                const SDL_TouchDeviceType device = SDL_GetTouchDeviceType(e.tfinger.touchId);
                if (device == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || device == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return false;
            }
            const Vec2 pos = FromNormalized(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                const bool known = FindPointer(false, e.tfinger.touchId, e.tfinger.fingerId) != nullptr;
                const int id = Acquire(false, e.tfinger.touchId, e.tfinger.fingerId);
                if (known) in.FingerMove(id, pos);
                else in.FingerDown(id, pos);
                return true;
            }
            const Pointer* p = FindPointer(false, e.tfinger.touchId, e.tfinger.fingerId);
            if (!p) return false;
            if (e.type == SDL_FINGERMOTION) {
                in.FingerMove(p->fingerId, pos);
            } else {
                in.FingerUp(p->fingerId, pos);
                Release(p);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events SDL makes up from touches: the touch is handled directly.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const Vec2 pos = MapToScreen({float(e.button.x), float(e.button.y)});
            const Pointer* p = FindPointer(true, 0, 0);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (p) return true;  // already down (a repeated press after lost focus)
                in.FingerDown(Acquire(true, 0, 0), pos);
            } else {
                if (!p) return false;
                in.FingerUp(p->fingerId, pos);
                Release(p);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            const Pointer* p = FindPointer(true, 0, 0);
            if (!p) return false;
            in.FingerMove(p->fingerId, MapToScreen({float(e.motion.x), float(e.motion.y)}));
            return true;
        }
        case SDL_KEYDOWN:
            if (e.key.repeat == 0 && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
                in.PressBack();
                return true;
            }
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                SetWindowSize(e.window.data1, e.window.data2);
                return false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // No up event is guaranteed once focus is gone.
                const bool had = !pointers_.empty();
                CancelPointers();
                return had;
            }
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            CancelPointers();
            return false;
        default:
            return false;
    }
}

}  // namespace eng
