// The world: every live object, the lifecycle rules, the clock and the frame
// loop. One world is current at a time (the static façades Time, Input,
// Destroy, Instantiate and Find go through it); tests make their own.
// The world's engine systems live in its context (WorldContext.h).
//
// Frame order (Tick):
//   pending Start calls;
//   n x (FixedUpdate, FixedStep hooks = physics step and contact messages);
//   Input hooks (touch sampling); main-thread queue; pending Start calls;
//   Update; delayed calls; routines; Animation hooks; Tween hooks;
//   LateUpdate; Render hooks; end-of-frame destroys; EndOfFrame hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/WorldContext.h"

namespace eng {

class RoutineScheduler;
class InvokeScheduler;

enum class FramePhase { FixedStep, Input, Animation, Tweens, Render, EndOfFrame };

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static World* currentOrNull();
    void makeCurrent();

    // --- objects -------------------------------------------------------------
    // A new active object with a Transform (or the given transform class), at
    // the end of the root list or of `parent`'s children.
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr,
                                 const TypeInfo* transformType = nullptr);
    // For loaders: an object that stays dormant (no lifecycle) until Wake.
    GameObject* CreateDormant(std::string name, Transform* parent, const TypeInfo* transformType = nullptr);
    // A permanent template object (never active, found or updated).
    GameObject* CreateTemplateObject(std::string name, Transform* parent, const TypeInfo* transformType = nullptr);
    // Ends the dormant state of `root`'s subtree and sends Awake / OnEnable in
    // hierarchy order (per object: each component's Awake, then its OnEnable).
    void Wake(GameObject& root);

    // Deep copy of `original` (a template or a live object) whose references
    // into the copied subtree point into the copy. The copy keeps the
    // original's active flag and wakes inside the call when it is active.
    // Position and rotation are world values; without them the original's
    // local values are used under `parent`.
    GameObject* Instantiate(const GameObject& original, std::optional<Vec3> position = {},
                            std::optional<Quat> rotation = {}, Transform* parent = nullptr);

    // Deferred to the end of the frame (or `delay` seconds of game time later;
    // a repeated request keeps the earliest deadline). For an object: its
    // subtree gets OnDisable then OnDestroy. For a component: that component.
    void Destroy(Object* obj, float delay = 0);
    // Destroys at once, for tooling and world teardown.
    void DestroyImmediate(Object* obj);

    const std::vector<Transform*>& roots() const { return roots_; }
    // An object by path from a root ("Root/Child"), active or not; templates excluded.
    GameObject* FindByPath(std::string_view path) const;
    // Every scene object in hierarchy order (roots in order, depth-first).
    void ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = true) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::size_t objectCount() const { return objects_.size(); }

    // --- frame ---------------------------------------------------------------
    // Runs one frame after `realDeltaSeconds` of real time.
    void Tick(double realDeltaSeconds);
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // Engine systems (physics, input, animation, tweens, rendering) plug in here.
    int AddHook(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemoveHook(int id);
    // Hooks a layer above the core puts into every world (input sampling,
    // engine/input/Input.cpp). Register from a static initialiser; each
    // world runs them when it is made.
    static void AddWorldSetup(std::function<void(World&)> install);

    // Application background (true) / foreground (false): OnApplicationPause to
    // every active MonoBehaviour.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return appPaused_; }

    // The world's engine systems, by type; destroyed after the objects, the
    // most recently added first (WorldContext.h).
    WorldContext& context() { return context_; }
    const WorldContext& context() const { return context_; }

    RoutineScheduler& routines() { return *routines_; }
    InvokeScheduler& invokes() { return *invokes_; }

    // Called by Transform::SetParent after the hierarchy changed.
    void OnHierarchyChanged(GameObject& go, bool wasActiveInHierarchy);
    // Called by Behaviour::setEnabled.
    void OnBehaviourEnabledChanged(Behaviour& b);

private:
    friend class GameObject;
    friend class Transform;
    friend class MonoBehaviour;

    GameObject* NewObject(std::string name, Transform* parent, const TypeInfo* transformType, bool dormant, bool isTemplate);
    void RegisterComponent(Component& c);  // after AttachComponent
    void Activate(GameObject& go);          // subtree became active in hierarchy
    void Deactivate(GameObject& go);        // subtree left the active state
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunPendingStarts();
    void ProcessDestroys();
    void FreeObject(GameObject& go);
    void FreeComponent(Component& c);
    // OnDisable and OnDestroy as due, then out of every list; not yet freed.
    void RetireComponent(Component& c);
    void RunHooks(FramePhase phase);

    Clock clock_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<MonoBehaviour*> behaviours_;  // update order; null slots compacted at the end of the frame
    bool behaviourHoles_ = false;             // a slot of behaviours_ was nulled since the last compaction
    std::vector<MonoBehaviour*> pendingStart_;
    struct PendingDestroy { std::weak_ptr<detail::Life> life; double at; };
    std::vector<PendingDestroy> destroys_;
    struct Hook { int id; FramePhase phase; int order; std::function<void()> fn; };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    bool appPaused_ = false;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<InvokeScheduler> invokes_;
    WorldContext context_{*this};  // after hooks_: its systems remove their hooks as they go
};

// Façades over the current world.
GameObject* Instantiate(const GameObject& original, std::optional<Vec3> position = {},
                        std::optional<Quat> rotation = {}, Transform* parent = nullptr);
void Destroy(Object* obj, float delay = 0);

template <class T> T* FindObjectOfType(bool includeInactive = false) { return World::current().FindObjectOfType<T>(includeInactive); }
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::current().FindObjectsOfType<T>(includeInactive);
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject([&](GameObject& go) {
        if (!found) found = go.GetComponent<T>();
    }, includeInactive);
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject([&](GameObject& go) {
        auto cs = go.GetComponents<T>();
        out.insert(out.end(), cs.begin(), cs.end());
    }, includeInactive);
    return out;
}

}  // namespace eng
