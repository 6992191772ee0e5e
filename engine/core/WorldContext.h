// The per-world store of engine systems: at most one value of each type,
// found by type, owned by the world and destroyed with it.
//
// Each system registers itself (engine/core knows none of them): physics,
// animators, tweens, audio, particles, the UI event system, the template
// cache, the cameras, the overlay passes and the render system all keep
// their per-world state here instead of in process-wide tables keyed by the
// world's address, so two worlds never see each other's systems and a world
// made at the address of a destroyed one starts empty.
//
//   world.context().find<T>()         the world's T, or null
//   world.context().get<T>()          the world's T, made on first use from
//                                     (World&) when T takes it, else ()
//   world.context().emplace<T>(a...)  a new T from the arguments (an existing
//                                     one is destroyed first)
//   world.context().insert(ptr)       a T made by its own factory
//   world.context().erase<T>()        destroys the world's T now
//   world.context().share<T>()        a shared handle that keeps the T alive
//                                     while a call of its own is running
//                                     (a frame hook whose work may end it)
//
// Lifetime and teardown: values live until erased or until the world goes.
// World's destructor first destroys every object (scripts get OnDisable and
// OnDestroy, components release the systems they use), then destroys the
// values still here, the most recently added first, then the frame hooks.
// So a system may use the systems that were added before it while it is
// destroyed, and a system that hooked into the frame removes its hook in its
// destructor. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

class World;

namespace detail {
// A small dense number per type stored in a context (process-wide, made on first use).
std::size_t NextContextTypeId();
template <class T>
std::size_t ContextTypeId() {
    static const std::size_t id = NextContextTypeId();
    return id;
}
}  // namespace detail

class WorldContext {
public:
    explicit WorldContext(World& world) : world_(world) {}
    ~WorldContext() { clear(); }
    WorldContext(const WorldContext&) = delete;
    WorldContext& operator=(const WorldContext&) = delete;

    template <class T>
    T* find() const {
        const std::size_t id = detail::ContextTypeId<T>();
        return id < slots_.size() ? static_cast<T*>(slots_[id].get()) : nullptr;
    }

    template <class T>
    T& get() {
        if (T* t = find<T>()) return *t;
        if constexpr (std::is_constructible_v<T, World&>) return emplace<T>(world_);
        else return emplace<T>();
    }

    template <class T, class... Args>
    T& emplace(Args&&... args) {
        return insert(std::make_shared<T>(std::forward<Args>(args)...));
    }

    template <class T>
    T& insert(std::shared_ptr<T> value) {
        T& ref = *value;
        Put(detail::ContextTypeId<T>(), std::shared_ptr<void>(std::move(value)));
        return ref;
    }

    template <class T>
    bool erase() {
        return Drop(detail::ContextTypeId<T>());
    }

    template <class T>
    std::shared_ptr<T> share() const {
        const std::size_t id = detail::ContextTypeId<T>();
        return id < slots_.size() ? std::static_pointer_cast<T>(slots_[id]) : nullptr;
    }

    // Values held now.
    std::size_t size() const { return order_.size(); }
    // Destroys every value, the most recently added first.
    void clear();

    World& world() const { return world_; }

private:
    void Put(std::size_t id, std::shared_ptr<void> value);
    bool Drop(std::size_t id);

    World& world_;
    std::vector<std::shared_ptr<void>> slots_;  // by type id; null where none
    std::vector<std::size_t> order_;            // type ids in the order they were added
};

}  // namespace eng
