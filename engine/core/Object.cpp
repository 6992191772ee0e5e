#include "engine/core/Object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : life_(std::make_shared<detail::Life>()), instanceId_(g_nextInstanceId.fetch_add(1)) {
    life_->object = this;
}

Object::~Object() {
    // Every Ref held anywhere now reads as null.
    life_->object = nullptr;
}

}  // namespace eng
