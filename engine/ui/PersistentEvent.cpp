/*
 * Runs method calls bound in data together with listeners added from code. Resolve turns a call's
 * target, method name and stored argument into a receiver, a MethodInfo and a value, or into an
 * error and the key at fault. PersistentCall::Invoke resolves afresh on each run and logs
 * failures; Validate uses the same Resolve without calling the method, so scene checks and run
 * time apply the same rules. PersistentEvent::Invoke runs the calls first and then the listeners,
 * and an exception in one does not stop the next.
 */
#include "engine/ui/PersistentEvent.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

ENG_REFLECT(PersistentCall) {
    r.field("target", &PersistentCall::target);
    r.field("method", &PersistentCall::method);
    r.field("argument", &PersistentCall::argument);
    r.field("int", &PersistentCall::intArgument);
    r.field("float", &PersistentCall::floatArgument);
    r.field("string", &PersistentCall::stringArgument);
    r.field("object", &PersistentCall::objectArgument);
}

namespace {

// Phrases that fit before the word "argument" in Resolve's mismatch message, as in "takes an int
// argument".
const char* KindName(CallArgument k) {
    switch (k) {
        case CallArgument::None: return "no";
        case CallArgument::Int: return "an int";
        case CallArgument::Float: return "a float";
        case CallArgument::String: return "a string";
        case CallArgument::Object: return "an object";
    }
    return "an unknown";
}

// Maps the reflected kind to the scene-data enum so that Resolve can compare the two directly.
CallArgument KindOf(ArgKind k) {
    switch (k) {
        case ArgKind::None: return CallArgument::None;
        case ArgKind::Int: return CallArgument::Int;
        case ArgKind::Float: return CallArgument::Float;
        case ArgKind::String: return CallArgument::String;
        case ArgKind::Object: return CallArgument::Object;
    }
    return CallArgument::None;
}

// Names an object for error messages. A component that is not attached falls through to its bare
// type name, so gameObject() is asked only of attached ones.
std::string Describe(const Object& o) {
    if (auto* go = dynamic_cast<const GameObject*>(&o)) return "object '" + go->path() + "'";
    if (auto* c = dynamic_cast<const Component*>(&o); c && c->attached())
        return c->type().name + " on '" + c->gameObject().path() + "'";
    return o.type().name;
}

std::string MethodNames(const TypeInfo& t) {
    std::string names;
    // Follows the base chain, so a type's own methods come before the inherited ones.
    for (const TypeInfo* ti = &t; ti; ti = ti->base)
        for (const MethodInfo& m : ti->methods) names += (names.empty() ? "" : ", ") + m.name;
    return names.empty() ? "no methods" : "methods " + names;
}

// Returns false in every case, so Resolve can record an error and leave in one statement. errorKey
// may be null, as it is when Invoke resolves.
bool Fail(std::string& error, std::string* errorKey, const char* key, std::string message) {
    error = std::move(message);
    if (errorKey) *errorKey = key;
    return false;
}

}  // namespace

bool PersistentCall::Resolve(Resolved& out, std::string& error, std::string* errorKey) const {
    // Clears what an earlier use left behind, because the component search below tells success by
    // out.method being set. A later failure can leave out partly filled, so read it only when
    // Resolve returns true.
    out = {};
    Object* t = target.get();
    if (!t) return Fail(error, errorKey, "target", "the call has no target (or the target was destroyed)");
    if (method.empty()) return Fail(error, errorKey, "method", "no method named");

    // The target's own type is tried first, so a method reflected on a game object wins over a
    // component method of the same name.
    if (const MethodInfo* m = t->type().FindMethod(method)) {
        out.receiver = t;
        out.method = m;
    } else if (auto* go = dynamic_cast<GameObject*>(t)) {
        for (const auto& c : go->components()) {
            // A component waiting to be destroyed is passed over, and a later one with the method
            // can take the call.
            if (c->destroyRequested()) continue;
            if (const MethodInfo* cm = c->type().FindMethod(method)) {
                out.receiver = c.get();
                out.method = cm;
                break;
            }
        }
        if (!out.method) {
            std::string classes;
            for (const auto& c : go->components()) classes += (classes.empty() ? "" : ", ") + c->type().name;
            return Fail(error, errorKey, "method",
                        "no component of " + Describe(*go) + " has a method '" + method + "' (its components: " + classes + ")");
        }
    } else {
        return Fail(error, errorKey, "method",
                    Describe(*t) + " has no method '" + method + "' (it has " + MethodNames(t->type()) + ")");
    }

    const CallArgument wants = KindOf(out.method->arg);
    // The kinds must be equal; nothing is converted, so an Int argument for a method that takes a
    // Float fails.
    if (wants != argument)
        return Fail(error, errorKey, "argument",
                    "method '" + method + "' of " + out.receiver->type().name + " takes " + KindName(wants) +
                        " argument, but the call gives " + KindName(argument) + " argument");

    switch (argument) {
        case CallArgument::None: out.arg = std::monostate{}; break;
        case CallArgument::Int: out.arg = intArgument; break;
        case CallArgument::Float: out.arg = floatArgument; break;
        case CallArgument::String: out.arg = stringArgument; break;
        case CallArgument::Object: {
            Object* o = objectArgument.get();
            const TypeInfo* accepted = out.method->objectArgType ? out.method->objectArgType() : nullptr;
            // A null object passes for any accepted class and reaches the method as null. A method
            // without objectArgType gets the object with no type check.
            if (o && accepted && !o->type().IsA(*accepted)) {
                Object* picked = nullptr;
                // Components are searched only when the method takes a component class; for
                // another class a game object of the wrong type is an error.
                if (auto* go = dynamic_cast<GameObject*>(o); go && accepted->isComponent)
                    for (const auto& c : go->components())
                        if (!c->destroyRequested() && c->type().IsA(*accepted)) {
                            picked = c.get();
                            break;
                        }
                if (!picked)
                    return Fail(error, errorKey, "object",
                                "method '" + method + "' takes a " + accepted->name + ", but the argument is " +
                                    Describe(*o) + (dynamic_cast<GameObject*>(o) ? " without one" : ""));
                o = picked;
            }
            out.arg = o;
            break;
        }
    }
    return true;
}

bool PersistentCall::Invoke(std::string_view context) const {
    Resolved r;
    std::string error;
    if (!Resolve(r, error)) {
        Debug::LogError(std::string(context) + ": cannot call '" + method + "': " + error);
        return false;
    }
    // The exception ends here as a log entry and a false result, so PersistentEvent::Invoke can go
    // on with its remaining calls.
    try {
        r.method->call(static_cast<void*>(r.receiver), r.arg);
    } catch (...) {
        Debug::LogError("Exception in " + r.receiver->type().name + "." + method + " called by " + std::string(context) +
                        ": " + CurrentExceptionText());
        return false;
    }
    return true;
}

int PersistentEvent::AddListener(Listener fn) {
    // Ids count up and a removed one is not handed out again, so a stale id does not remove a
    // newer listener.
    const int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

void PersistentEvent::RemoveListener(int id) {
    // An id that is unknown or already removed matches nothing and changes nothing.
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void PersistentEvent::RemoveAllListeners() { listeners_.clear(); }

void PersistentEvent::Invoke(std::string_view context) const {
    // Copies: a call may change this event (or destroy its owner).
    const std::vector<PersistentCall> calls = persistentCalls;
    // Taken before the calls run, so a listener that one of those calls removes still runs this
    // time.
    const std::vector<Entry> listeners = listeners_;
    for (const PersistentCall& c : calls) c.Invoke(context);
    for (const Entry& e : listeners) {
        // An empty std::function throws when called, so it is logged here like any other
        // exception.
        try {
            e.fn();
        } catch (...) {
            Debug::LogError("Exception in a listener of " + std::string(context) + ": " + CurrentExceptionText());
        }
    }
}

void PersistentEvent::Validate(const std::vector<PersistentCall>& calls, std::string_view field,
                               const std::function<void(std::string_view, std::string_view)>& report) {
    // Goes on after a bad call, so one pass reports them all. A wrong method name in the third
    // call of "onClick" is reported as "onClick[2].method".
    for (std::size_t i = 0; i < calls.size(); ++i) {
        PersistentCall::Resolved r;
        std::string error, key;
        if (!calls[i].Resolve(r, error, &key))
            report(std::string(field) + "[" + std::to_string(i) + "]." + key, error);
    }
}

}  // namespace eng
