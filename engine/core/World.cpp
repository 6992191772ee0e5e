/*
 * Creates, wakes, updates and destroys game objects, and drives the frame that calls their
 * scripts. Creation and waking lead to Activate, which delivers Awake and OnEnable and queues
 * Start; Tick later runs the queued Starts and then the update callbacks. Destroy only queues a
 * request, which ProcessDestroys carries out near the end of Tick. Scripts can call back into the
 * world at nearly every step, so lists are walked by index, copied first, or have entries nulled
 * instead of erased. Flags such as awoken_ and enabledState_ are set before the callback they
 * stand for, so re-entry does not deliver it twice.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineClock.h"
#include "engine/core/Scheduler.h"

namespace eng {

namespace {
World* g_current = nullptr;
// Live worlds, oldest first: when the current one goes, the newest one left
// becomes current (never a world already destroyed).
std::vector<World*>& LiveWorlds() {
    // Every World constructor calls this, so the list is complete before a static World is and is
    // destroyed after it. ~World can therefore still use it during program exit.
    static std::vector<World*> list;
    return list;
}

// A script's exception is logged and the frame goes on: one faulty script must not stop the game.
template <class F>
void SafeCall(Component& c, const char* message, F&& f) {
    // The catch-all also takes exceptions that do not derive from std::exception. Callers set
    // their state flags before calling, so a callback that throws counts as delivered and is not
    // retried.
    try {
        f();
    } catch (...) {
        Debug::LogError(std::string("Exception in ") + c.type().name + "." + message + " on '" + c.gameObject().name +
                        "': " + CurrentExceptionText());
    }
}

// Lies below any clock time, so a request with this deadline is due at once and wins every
// std::min against a delayed one.
constexpr double kNow = -std::numeric_limits<double>::infinity();

std::vector<std::function<void(World&)>>& WorldSetups() {
    // Built on the first call, so static initialisers in other source files can register setups
    // whatever order the files are initialised in.
    static std::vector<std::function<void(World&)>> list;
    return list;
}
}  // namespace

void World::AddWorldSetup(std::function<void(World&)> install) { WorldSetups().push_back(std::move(install)); }

World::World()
    : routines_(std::make_unique<RoutineScheduler>()), invokes_(std::make_unique<InvokeScheduler>()) {
    LiveWorlds().push_back(this);
    // Set before the setups run, so a setup that calls World::current() reaches this world and
    // does not try to build the fallback.
    g_current = this;
    // Only setups registered by now are run; one added later has no effect on worlds that already
    // exist.
    for (const auto& install : WorldSetups()) install(*this);
}

World::~World() {
    // Scripts get OnDisable and OnDestroy as when a scene closes; then
    // everything is freed, templates included.
    for (Transform* root : std::vector<Transform*>(roots_)) {
        GameObject& go = root->gameObject();
        if (!go.destroyRequested()) Destroy(&go);
    }
    // OnDestroy handlers may queue further requests, so a few rounds are run. Requests with a
    // delay are pulled forward to now, and the limit of 8 keeps handlers that go on queueing from
    // blocking teardown.
    for (int guard = 0; guard < 8 && !destroys_.empty(); ++guard) {
        for (auto& d : destroys_) d.at = kNow;
        ProcessDestroys();
    }
    // Scripts have had their callbacks by now. RetireComponent tests both scheduler pointers for
    // null before it uses them.
    routines_.reset();
    invokes_.reset();
    behaviours_.clear();
    pendingStart_.clear();
    // What is left (templates) is unlinked first, so no transform is reached
    // through a freed parent or child while the objects go.
    roots_.clear();
    for (auto& go : objects_) {
        go->transform_->parent_ = nullptr;
        go->transform_->children_.clear();
    }
    objects_.clear();
    // Then the systems, newest first; each removes its own frame hooks.
    context_.clear();
    auto& live = LiveWorlds();
    std::erase(live, this);
    // Destroying a world that is not current leaves the current one as it is.
    if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

World& World::current() {
    // The fallback's own constructor sets g_current, so later calls skip this branch for as long
    // as some world is current.
    if (!g_current) {
        // A process-wide world for code that runs before any world was made.
        static World fallback;
        return fallback;
    }
    return *g_current;
}

// Unlike current(), this never creates the fallback world, so callers must handle null.
World* World::currentOrNull() { return g_current; }

void World::makeCurrent() { g_current = this; }

// --- objects -----------------------------------------------------------------

GameObject* World::NewObject(std::string name, Transform* parent, const TypeInfo* transformType, bool dormant, bool isTemplate) {
    // A mismatched parent is logged and dropped, and the object is still created: a scene object
    // becomes a root, a template stays without a parent.
    if (parent && (&parent->gameObject().world() != this || parent->gameObject().isTemplate() != isTemplate)) {
        Debug::LogError("CreateGameObject: parent '" + parent->gameObject().name + "' belongs to another world or kind of object");
        parent = nullptr;
    }
    auto owned = std::make_unique<GameObject>();
    GameObject* go = owned.get();
    go->name = std::move(name);
    go->world_ = this;
    go->dormant_ = dormant;
    go->isTemplate_ = isTemplate;
    // Taken before the push, so it is the object's index in objects_. FreeObject relies on it to
    // remove the object without a search.
    go->slot_ = objects_.size();
    objects_.push_back(std::move(owned));

    const TypeInfo& tt = transformType ? *transformType : Transform::StaticType();
    std::unique_ptr<Transform> tr;
    // The IsA test makes the static_cast valid, and release() hands ownership from the created
    // pointer to tr.
    if (tt.IsA(Transform::StaticType()) && tt.create) tr.reset(static_cast<Transform*>(tt.create().release()));
    if (!tr) {
        Debug::LogError("CreateGameObject: '" + tt.name + "' is not a transform class; using Transform");
        tr = std::make_unique<Transform>();
    }
    tr->gameObject_ = go;
    // transform_ is a plain pointer for quick access; components_ owns the transform after the
    // move on the next line.
    go->transform_ = tr.get();
    go->components_.push_back(std::move(tr));

    Transform* t = go->transform_;
    if (parent) {
        t->parent_ = parent;
        parent->children_.push_back(t);
    } else if (!isTemplate) {
        // Templates stay out of roots_, which is why FindByPath and ForEachObject never come
        // across them.
        roots_.push_back(t);
    }
    t->MarkWorldDirty();
    return go;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent, const TypeInfo* transformType) {
    GameObject* go = NewObject(std::move(name), parent, transformType, false, false);
    // Under an inactive parent nothing is sent yet; Awake and OnEnable come when the hierarchy
    // becomes active and Activate reaches this object.
    if (go->activeInHierarchy()) Activate(*go);
    return go;
}

GameObject* World::CreateDormant(std::string name, Transform* parent, const TypeInfo* transformType) {
    return NewObject(std::move(name), parent, transformType, true, false);
}

GameObject* World::CreateTemplateObject(std::string name, Transform* parent, const TypeInfo* transformType) {
    return NewObject(std::move(name), parent, transformType, false, true);
}

void World::Wake(GameObject& root) {
    if (root.isTemplate_) return;
    // Clear the dormant flag on the whole subtree first, so that scripts woken
    // early can already see (and look into) the rest of the loaded objects.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->dormant_ = false;
        for (Transform* c : go->transform_->children_) stack.push_back(&c->gameObject());
    }
    // One call is enough, because Activate goes down into the children itself. If the root is
    // inactive, the subtree is no longer dormant but waits for a later activation.
    if (root.activeInHierarchy()) Activate(root);
}

void World::RegisterComponent(Component& c) {
    GameObject& go = c.gameObject();
    if (go.isTemplate_) return;
    if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) {
        // Remembers the position so that RetireComponent can null the slot directly. Behaviours
        // are listed even while inactive; the update loops filter them by enabledState_.
        mb->updateSlot_ = behaviours_.size();
        behaviours_.push_back(mb);
    }
    if (go.activeInHierarchy()) {
        if (!c.awoken_) {
            // Set before the call, so an Activate triggered from inside Awake does not send Awake
            // again.
            c.awoken_ = true;
            SafeCall(c, "Awake", [&] { c.Awake(); });
        }
        // Everything is tested again because Awake may have deactivated the object, disabled or
        // destroyed the component, or already caused it to be enabled.
        if (go.activeInHierarchy() && c.enabledSelf() && !c.enabledState_ && !c.destroyRequested()) EnableComponent(c);
    }
}

void World::Activate(GameObject& go) {
    if (!go.activeInHierarchy()) return;
    // Each component: Awake (first time only), then OnEnable when enabled.
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        if (!go.activeInHierarchy()) return;  // a script deactivated its own object
        Component& c = *go.components_[i];
        if (c.destroyRequested()) continue;
        if (!c.awoken_) {
            c.awoken_ = true;
            SafeCall(c, "Awake", [&] { c.Awake(); });
        }
        if (go.activeInHierarchy() && c.enabledSelf() && !c.enabledState_ && !c.destroyRequested()) EnableComponent(c);
    }
    // A copy, because scripts in the children may reparent objects and change the original list
    // while it is walked.
    std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children) {
        if (child->parent_ != go.transform_) continue;  // moved away meanwhile
        GameObject& cg = child->gameObject();
        if (cg.activeSelf_ && !cg.dormant_ && !cg.destroyRequested()) Activate(cg);
    }
}

void World::Deactivate(GameObject& go) {
    for (std::size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.enabledState_) DisableComponent(c);
        // Routines stop even for behaviours that were already disabled. Delayed calls are not
        // touched here; RetireComponent cancels those.
        if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) routines_->StopAll(*mb);
    }
    std::vector<Transform*> children = go.transform_->children_;
    for (Transform* child : children) {
        if (child->parent_ != go.transform_) continue;
        GameObject& cg = child->gameObject();
        // A child that is inactive itself was already outside the active state, so its subtree has
        // nothing to be told.
        if (cg.activeSelf_ && !cg.dormant_) Deactivate(cg);
    }
}

void World::EnableComponent(Component& c) {
    // Set first, so that a script disabling itself inside OnEnable is seen as enabled by
    // OnBehaviourEnabledChanged and gets its OnDisable.
    c.enabledState_ = true;
    SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
    if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) {
        // Start runs once in a behaviour's life: re-enabling a started one queues nothing, and
        // startQueued_ prevents a second entry while one is waiting.
        if (!mb->started_ && !mb->startQueued_) {
            mb->startQueued_ = true;
            mb->startSlot_ = pendingStart_.size();
            pendingStart_.push_back(mb);
        }
    }
}

void World::DisableComponent(Component& c) {
    c.enabledState_ = false;
    SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void World::OnBehaviourEnabledChanged(Behaviour& b) {
    // On an inactive object the change needs no callback now; Activate reads the enabled flag when
    // the object becomes active.
    if (!b.gameObject().activeInHierarchy() || b.destroyRequested()) return;
    if (b.enabled() && !b.enabledState_) {
        // Possible when an earlier component's Awake enables this one while Activate is still on
        // its way to it. Activate then finds the flags set and skips it.
        if (!b.awoken_) {
            b.awoken_ = true;
            SafeCall(b, "Awake", [&] { b.Awake(); });
        }
        if (b.enabled() && !b.enabledState_) EnableComponent(b);
    } else if (!b.enabled() && b.enabledState_) {
        DisableComponent(b);
    }
}

void World::OnHierarchyChanged(GameObject& go, bool wasActiveInHierarchy) {
    if (go.isTemplate_) return;
    const bool now = go.activeInHierarchy();
    // Only a change of state counts: moving an object from one active parent to another sends no
    // callbacks.
    if (!wasActiveInHierarchy && now) Activate(go);
    else if (wasActiveInHierarchy && !now) Deactivate(go);
}

// --- destruction ---------------------------------------------------------------

void World::Destroy(Object* obj, float delay) {
    if (!obj) return;
    // The world reaches every object's links through transform_, so a transform may only go
    // together with its object.
    if (dynamic_cast<Transform*>(obj)) {
        Debug::LogError("Destroying the transform component is not allowed; destroy its object '" +
                        static_cast<Transform*>(obj)->gameObject().name + "' instead");
        return;
    }
    GameObject* owner = nullptr;
    // A component that is not attached has no owner; it passes the template test and is still
    // queued.
    if (auto* go = dynamic_cast<GameObject*>(obj)) owner = go;
    else if (auto* c = dynamic_cast<Component*>(obj)) owner = c->attached() ? &c->gameObject() : nullptr;
    if (owner && owner->isTemplate_) {
        Debug::LogError("Destroying a template object is not allowed ('" + owner->name + "')");
        return;
    }
    // With clock time 10 and delay 2 the deadline is 12; a delay of zero or less gives kNow.
    const double at = delay > 0 ? clock_.time + delay : kNow;
    // A delayed request does not set the flag, so the object keeps its normal lifecycle until the
    // deadline.
    if (at == kNow) obj->destroyRequested_ = true;
    for (auto& d : destroys_) {
        // Compares through the life handle, so entries whose object is already gone are passed
        // over.
        if (auto l = d.life.lock(); l && l->object == obj) {
            d.at = std::min(d.at, at);  // the earliest request wins
            return;
        }
    }
    destroys_.push_back({obj->life(), at});
}

void World::DestroyImmediate(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // An earlier queued request for the same object may remain; ProcessDestroys drops it once
        // its handle no longer leads to an object.
        go->destroyRequested_ = true;
        FreeObject(*go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Destroying the transform component is not allowed");
            return;
        }
        c->destroyRequested_ = true;
        FreeComponent(*c);
    }
}

void World::ProcessDestroys() {
    // Handlers may destroy more objects; those go in the same pass.
    for (int pass = 0; pass < 64; ++pass) {
        // Due objects are collected before any is freed, because handlers can call Destroy and
        // grow destroys_, which would invalidate the iterator.
        std::vector<Object*> due;
        for (auto it = destroys_.begin(); it != destroys_.end();) {
            auto l = it->life.lock();
            if (!l || !l->object) { it = destroys_.erase(it); continue; }
            if (it->at <= clock_.time + detail::kDeadlineSlack) {  // same slack as timed waits
                due.push_back(l->object);
                it = destroys_.erase(it);
            } else {
                ++it;
            }
        }
        // The normal way out. If handlers keep queueing new objects through all 64 passes, the
        // rest stay queued for the next call.
        if (due.empty()) return;
        // Keep handles: destroying a parent frees children queued after it.
        std::vector<std::weak_ptr<detail::Life>> handles;
        for (Object* o : due) {
            // The whole batch is flagged before the first handler runs, so handlers can tell that
            // the others are going too.
            o->destroyRequested_ = true;
            handles.push_back(o->life());
        }
        for (auto& h : handles) {
            auto l = h.lock();
            if (!l || !l->object) continue;
            if (auto* go = dynamic_cast<GameObject*>(l->object)) FreeObject(*go);
            else if (auto* c = dynamic_cast<Component*>(l->object)) FreeComponent(*c);
        }
    }
}

void World::RetireComponent(Component& c) {
    c.destroyRequested_ = true;
    if (c.enabledState_) DisableComponent(c);
    // A component that never got Awake gets no OnDestroy either. Clearing the flag keeps a second
    // retirement from repeating it.
    if (c.awoken_) {
        c.awoken_ = false;
        SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    if (auto* mb = dynamic_cast<MonoBehaviour*>(&c)) {
        if (routines_) routines_->StopAll(*mb);
        if (invokes_) invokes_->Cancel(*mb);
        // The slot is nulled, not erased, since an update loop may be walking the list by index.
        // Tick closes the gaps at the end of the frame.
        if (mb->updateSlot_ < behaviours_.size() && behaviours_[mb->updateSlot_] == mb) {
            behaviours_[mb->updateSlot_] = nullptr;
            behaviourHoles_ = true;
        }
        if (mb->startQueued_ && mb->startSlot_ < pendingStart_.size() && pendingStart_[mb->startSlot_] == mb)
            pendingStart_[mb->startSlot_] = nullptr;
    }
}

void World::FreeComponent(Component& c) {
    GameObject& go = c.gameObject();
    RetireComponent(c);
    auto& cs = go.components_;
    auto it = std::find_if(cs.begin(), cs.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != cs.end()) cs.erase(it);  // frees it
}

void World::FreeObject(GameObject& root) {
    // OnDisable for the whole subtree, then OnDestroy, then free.
    if (root.activeInHierarchy()) Deactivate(root);
    std::vector<GameObject*> order;  // parents before children
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        order.push_back(go);
        go->destroyRequested_ = true;
        go->dormant_ = true;  // no further lifecycle while going away
        // Pushed in reverse so the first child is popped first. A root with children A and B,
        // where A has child A1, gives the order root, A, A1, B; the last loop then frees B, A1, A,
        // root.
        for (auto it = go->transform_->children_.rbegin(); it != go->transform_->children_.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* go : order)
        for (std::size_t i = 0; i < go->components_.size(); ++i) RetireComponent(*go->components_[i]);
    // Detach the subtree from its parent or the root list.
    Transform& rt = root.transform();
    if (Transform* p = rt.parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &rt), ch.end());
        rt.parent_ = nullptr;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &rt), roots_.end());
    }
    // Free children first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* go = *it;
        go->transform_->children_.clear();
        go->transform_->parent_ = nullptr;
        const std::size_t slot = go->slot_;
        if (slot < objects_.size() && objects_[slot].get() == go) {
            // The last object fills the gap, so removal needs no shifting. With five objects and
            // slot 2, the one at index 4 moves to 2 and its slot_ becomes 2. The order of objects_
            // therefore carries no meaning.
            objects_[slot] = std::move(objects_.back());
            objects_[slot]->slot_ = slot;
            objects_.pop_back();  // frees `go`
        }
    }
}

// --- lookup --------------------------------------------------------------------

GameObject* World::FindByPath(std::string_view path) const {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    // For "Root/Child" slash is 4, so first is "Root" and the remainder is "Child". Without a
    // slash the whole path is the root's name.
    const std::string_view first = path.substr(0, slash);
    for (Transform* r : roots_) {
        GameObject& go = r->gameObject();
        if (go.name != first || go.dormant_) continue;
        if (slash == std::string_view::npos) return &go;
        // When this root has no such child the search goes on, so a later root of the same name
        // can still match.
        if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::vector<Transform*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject& go = t->gameObject();
        if (go.dormant_ || go.destroyRequested()) continue;
        // Skipping an object also skips its children, so testing activeSelf_ alone is enough:
        // every parent on the way down has passed.
        if (!includeInactive && !go.activeSelf_) continue;
        // Called before the children are read, so children added by fn are visited too. fn must
        // not free objects at once, as their transforms may be waiting on the stack; the deferred
        // Destroy is fine.
        fn(go);
        for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) stack.push_back(*it);
    }
}

// --- frame ---------------------------------------------------------------------

int World::AddHook(FramePhase phase, std::function<void()> fn, int order) {
    const int id = nextHookId_++;
    hooks_.push_back({id, phase, order, std::move(fn)});
    // Hooks with equal phase and order keep the order in which they were added, because the sort
    // is stable.
    std::stable_sort(hooks_.begin(), hooks_.end(), [](const Hook& a, const Hook& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    return id;
}

void World::RemoveHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;  // removed after the current pass
}

void World::RunHooks(FramePhase phase) {
    // Hooks are remembered by id because a running hook may add others, which reallocates and
    // re-sorts hooks_. Ones added during the pass wait for the phase's next run, and removed ones
    // are skipped through their empty fn.
    std::vector<int> ids;
    for (const auto& h : hooks_)
        if (h.phase == phase && h.fn) ids.push_back(h.id);
    for (int id : ids)
        for (auto& h : hooks_)
            if (h.id == id && h.fn) {
                auto fn = h.fn;  // the hook may add hooks
                fn();
                break;
            }
}

void World::RunPendingStarts() {
    // The size is read again each time, so behaviours enabled by a Start call get their own Start
    // in this same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        MonoBehaviour* mb = pendingStart_[i];
        if (!mb) continue;
        // Cleared even when the entry is skipped below, so a behaviour disabled before its Start
        // can queue again when it is next enabled.
        mb->startQueued_ = false;
        if (mb->started_ || mb->destroyRequested() || !mb->isActiveAndEnabled()) continue;
        mb->started_ = true;
        SafeCall(*mb, "Start", [&] { mb->Start(); });
    }
    pendingStart_.clear();
}

void World::Tick(double realDeltaSeconds) {
    World* previous = g_current;
    g_current = this;
    Clock& c = clock_;
    if (realDeltaSeconds < 0) realDeltaSeconds = 0;
    c.frameCount++;
    c.realtime += realDeltaSeconds;
    // Clocks add up in double precision so that whole frames sum to exact-looking
    // times (30 frames of 1/60 s read back as 0.5f); scripts see floats.
    const double udt = std::min<double>(realDeltaSeconds, c.maximumDeltaTime);
    // With a maximum of 0.1 and a real delta of 0.5, unscaled and game time advance from 0.1 while
    // realtime has gained the full 0.5.
    c.unscaledDeltaTime = static_cast<float>(udt);
    c.unscaledTime += udt;
    const double dt = udt * c.effectiveTimeScale();
    c.deltaTime = static_cast<float>(dt);
    c.frameDeltaTime = c.deltaTime;
    c.time += dt;
    // Keeps the frame's own time, because the fixed steps below overwrite time and deltaTime and
    // must restore them.
    c.frameTime = c.time;

    RunPendingStarts();

    // Fixed steps catch up with game time; none while the time scale is 0.
    const double step = c.fixedDeltaTime;
    if (step > 0) {
        // With a step of 0.25 and time going from 0 to 0.6, steps run at 0.25 and 0.5, and the
        // remaining 0.1 carries over. The small tolerance keeps rounding error from delaying a
        // step that is just due.
        while (c.fixedTime + step <= c.time + 1e-9) {
            c.fixedTime += step;
            c.inFixedTimeStep = true;
            c.deltaTime = c.fixedDeltaTime;
            c.time = c.fixedTime;
            const std::size_t n = behaviours_.size();
            for (std::size_t i = 0; i < n; ++i) {
                MonoBehaviour* mb = behaviours_[i];
                if (mb && mb->started_ && mb->enabledState_) SafeCall(*mb, "FixedUpdate", [&] { mb->FixedUpdate(); });
            }
            RunHooks(FramePhase::FixedStep);
            c.inFixedTimeStep = false;
            c.time = c.frameTime;
            c.deltaTime = c.frameDeltaTime;
        }
    }

    RunHooks(FramePhase::Input);  // touch sampling first, then the systems that read it
    Application::DrainMainThreadQueue();
    // Queued tasks may have created or enabled behaviours; this second pass lets them have Start
    // before this frame's Update.
    RunPendingStarts();

    {
        // Behaviours added meanwhile wait for the next frame. enabledState_ is
        // "OnEnable delivered, OnDisable not yet": active and enabled, without
        // walking the parent chain. The FixedUpdate, Update and LateUpdate loops
        // stay written out here: a shared helper ran slower in FrameBench.
        const std::size_t n = behaviours_.size();
        for (std::size_t i = 0; i < n; ++i) {
            MonoBehaviour* mb = behaviours_[i];
            if (mb && mb->started_ && mb->enabledState_) SafeCall(*mb, "Update", [&] { mb->Update(); });
        }
    }

    invokes_->FireDue(c);
    routines_->ResumeDue(c);
    RunHooks(FramePhase::Animation);
    RunHooks(FramePhase::Tweens);

    {
        // Behaviours created during Update are counted here, but started_ is still false for them,
        // so their first LateUpdate comes after their Start in the next frame.
        const std::size_t n = behaviours_.size();
        for (std::size_t i = 0; i < n; ++i) {
            MonoBehaviour* mb = behaviours_[i];
            if (mb && mb->started_ && mb->enabledState_) SafeCall(*mb, "LateUpdate", [&] { mb->LateUpdate(); });
        }
    }

    RunHooks(FramePhase::Render);
    ProcessDestroys();
    RunHooks(FramePhase::EndOfFrame);

    // Compact the update list (only after a removal) and the hook list.
    if (behaviourHoles_) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < behaviours_.size(); ++r) {
            if (MonoBehaviour* mb = behaviours_[r]) {
                // Survivors keep their order and learn their new index: A, null, C becomes A, C,
                // and C's updateSlot_ goes from 2 to 1.
                mb->updateSlot_ = w;
                behaviours_[w++] = mb;
            }
        }
        behaviours_.resize(w);
        behaviourHoles_ = false;
    }
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const Hook& h) { return !h.fn; }), hooks_.end());
    // Restores the world that was current before, so ticking one world from within another's code
    // does not switch the façades over.
    g_current = previous ? previous : this;
}

void World::SetApplicationPaused(bool paused) {
    // Stored before the callbacks, so a script that asks applicationPaused() sees the new state.
    // Behaviours still waiting for Start are told as well, since started_ is not tested.
    appPaused_ = paused;
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        MonoBehaviour* mb = behaviours_[i];
        if (mb && mb->isActiveAndEnabled()) SafeCall(*mb, "OnApplicationPause", [&] { mb->OnApplicationPause(paused); });
    }
}

// --- façades -------------------------------------------------------------------

void Destroy(Object* obj, float delay) { World::current().Destroy(obj, delay); }

}  // namespace eng
