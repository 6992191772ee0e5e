// Brings SDK callbacks, which may arrive on any thread, to the main thread,
// and drops them once the component that registered them is gone.
//
//   gate_.OnMain([this](const std::string& unit, const svc::AdInfo& info) { ... })
//
// returns a callable that copies its arguments, holds only a weak token, and
// posts the call to the engine's main-thread queue. A worker thread never
// touches engine objects through it.
#pragma once

#include <memory>
#include <tuple>
#include <utility>

#include "engine/core/Application.h"

namespace svc {

class CallbackGate {
public:
    CallbackGate() : token_(std::make_shared<int>(0)) {}
    CallbackGate(const CallbackGate&) = delete;
    CallbackGate& operator=(const CallbackGate&) = delete;

    template <class F>
    auto OnMain(F f) const {
        std::weak_ptr<int> alive = token_;
        return [alive, f = std::move(f)](auto&&... args) {
            eng::Application::PostToMainThread(
                [alive, f, tup = std::make_tuple(std::decay_t<decltype(args)>(args)...)]() mutable {
                    if (alive.expired()) return;
                    std::apply(f, std::move(tup));
                });
        };
    }

    // Drops every callback still on its way (the owner is going away or resetting).
    void Revoke() { token_ = std::make_shared<int>(0); }

private:
    std::shared_ptr<int> token_;
};

}  // namespace svc
