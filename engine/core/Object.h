// Base of every engine object (game objects and components) and the weak
// handle Ref<T> that reads as null once its object has been destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace eng {

class TypeInfo;
class Object;
template <class T> class TypeBuilder;

namespace detail {
// Shared between an object and every Ref to it; cleared when the object dies.
struct Life {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    std::string name;

    int instanceId() const { return instanceId_; }
    // Destroy() was called; the object still lives until the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    virtual const TypeInfo& type() const;
    static const TypeInfo& StaticType();
    static void Reflect(TypeBuilder<Object>&);

    const std::shared_ptr<detail::Life>& life() const { return life_; }

private:
    friend class World;
    std::shared_ptr<detail::Life> life_;
    int instanceId_;
    bool destroyRequested_ = false;
};

// A weak reference to an object. It reads as null after the object is
// destroyed (freed at the end of the frame it was destroyed in), through
// every copy that is held.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }  // NOLINT: implicit like a pointer
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) { reset(o.get()); }

    void reset(T* p = nullptr) {
        if (p) {
            life_ = static_cast<const Object*>(p)->life();
            ptr_ = p;
        } else {
            life_.reset();
            ptr_ = nullptr;
        }
    }
    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT

    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    std::shared_ptr<detail::Life> life_;
    T* ptr_ = nullptr;
};

}  // namespace eng
