#include "engine/core/WorldContext.h"

#include <algorithm>
#include <atomic>

namespace eng {

std::size_t detail::NextContextTypeId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void WorldContext::Put(std::size_t id, std::shared_ptr<void> value) {
    Drop(id);  // a replaced value goes first, with its hooks
    if (slots_.size() <= id) slots_.resize(id + 1);
    slots_[id] = std::move(value);
    order_.push_back(id);
}

bool WorldContext::Drop(std::size_t id) {
    if (id >= slots_.size() || !slots_[id]) return false;
    // Out of the table before it is destroyed: its destructor may look up (or
    // erase) other values and must not find itself.
    std::shared_ptr<void> gone = std::move(slots_[id]);
    slots_[id] = nullptr;
    order_.erase(std::find(order_.begin(), order_.end(), id));
    gone.reset();
    return true;
}

void WorldContext::clear() {
    while (!order_.empty()) Drop(order_.back());
}

}  // namespace eng
