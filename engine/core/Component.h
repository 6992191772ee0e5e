// Components: Component (always on), Behaviour (with an enable flag) and
// MonoBehaviour (game scripts: per-frame messages, routines, delayed calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider2D;    // physics
struct Collision2D;  // physics

class Component : public Object {
    ENG_CLASS(Component, Object)
public:
    GameObject& gameObject() const { return *gameObject_; }
    bool attached() const { return gameObject_ != nullptr; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T> T* GetComponent() const;

    // Enabled for its own part (Behaviour::enabled; always true otherwise).
    virtual bool enabledSelf() const { return true; }
    // Awake has run.
    bool isAwake() const { return awoken_; }

    // Lifecycle, called by the engine. Engine components override these too.
    // Awake: once, when the object is first active in the hierarchy, even while disabled.
    virtual void Awake() {}
    // OnEnable / OnDisable: each time the component becomes / stops being active and enabled.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // OnDestroy: at the end of the frame it was destroyed in, if it ever woke.
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable delivered, OnDisable not yet
};

class Behaviour : public Component {
    ENG_CLASS(Behaviour, Component)
public:
    bool enabled() const { return enabled_; }
    // Sends OnEnable / OnDisable at once when the object is active in the hierarchy.
    void setEnabled(bool e);
    bool enabledSelf() const override { return enabled_; }
    bool isActiveAndEnabled() const;

private:
    bool enabled_ = true;
};

class MonoBehaviour : public Behaviour {
    ENG_CLASS(MonoBehaviour, Behaviour)
public:
    MonoBehaviour();
    ~MonoBehaviour() override;

    // Once, while enabled, before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    // Every fixed step of game time (none at time scale 0).
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // true when the application goes to the background, false when it returns.
    virtual void OnApplicationPause(bool paused) {}

    // Contacts, delivered after each physics step, also to disabled components.
    virtual void OnTriggerEnter2D(Collider2D& other) {}
    virtual void OnTriggerStay2D(Collider2D& other) {}
    virtual void OnTriggerExit2D(Collider2D& other) {}
    virtual void OnCollisionEnter2D(const Collision2D& collision) {}
    virtual void OnCollisionStay2D(const Collision2D& collision) {}
    virtual void OnCollisionExit2D(const Collision2D& collision) {}

    // Routines run at once up to their first wait, then once a frame after
    // Update. They belong to this component, end when its object leaves the
    // hierarchy's active state or is destroyed, and survive enabled = false.
    // Starting on an inactive object logs an error and returns an empty handle.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    // Calls the reflected method `method` after `delaySeconds` of game time.
    // Every call is its own entry; they fire while disabled or inactive and are
    // cancelled when this component is destroyed.
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

    // Start has run.
    bool started() const { return started_; }

private:
    friend class World;
    bool started_ = false;
    bool startQueued_ = false;
    std::size_t updateSlot_ = SIZE_MAX;  // index in the world's behaviour list
    std::size_t startSlot_ = SIZE_MAX;   // index in the world's pending-Start queue
};

}  // namespace eng
