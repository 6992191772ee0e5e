// Routines: C++20 coroutines owned by a MonoBehaviour.
//
//   eng::Routine Blink() {
//       co_await eng::WaitForSeconds{0.5f};      // game time
//       co_await eng::NextFrame{};               // one frame
//       co_await eng::WaitForSecondsRealtime{1}; // real time, also at time scale 0
//       co_await eng::WaitUntil{[&] { return ready; }};
//       co_await Other();                        // a nested routine, to its end
//   }
//   StartCoroutine(Blink());
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

struct WaitForSeconds { float seconds = 0; };
struct WaitForSecondsRealtime { float seconds = 0; };
struct NextFrame {};
struct WaitUntil { std::function<bool()> predicate; };
struct WaitWhile { std::function<bool()> predicate; };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind : uint8_t { None, Frame, GameTime, RealTime, Until, While, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;                  // GameTime / RealTime deadline; Frame / Until / While: frame count when the wait began
        std::function<bool()> predicate;   // Until / While
        Handle child;                      // Child: the nested routine being awaited
        Handle parent;                     // set when this routine is nested
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);

        struct ChildAwaiter {
            Handle child;
            promise_type* self;
            bool await_ready() const noexcept { return !child || child.done(); }
            bool await_suspend(std::coroutine_handle<>) noexcept;  // false: the child already ended
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(Routine&& nested);
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(h_, {}); }
    Handle handle() const { return h_; }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Handle to a started routine; empty when starting failed.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const Coroutine&) const = default;

private:
    uint64_t id_ = 0;
};

}  // namespace eng
