// Method calls bound in scene data ("persistent calls"), plus listeners added
// from code: what a button's onClick (and any other scene-wired event) runs.
//
// A persistent call names a target (an object or a component of the same
// file), a reflected method, and an optional argument:
//
//   {"target": {"ref": "menu", "component": "LevelMenu"}, "method": "OpenLevel",
//    "argument": "Int", "int": 3}
//
// "argument" is None (default), Int, Float, String or Object, and the value is
// in "int", "float", "string" or "object" ({"ref": ...} or null). A target
// that is a game object means the first of its components that has the
// method. An object argument that is a game object is passed as its first
// component of the class the method takes, the same rule as references in
// scene files. Scene validation reports unknown methods and argument kinds
// that differ from what the method takes, with file, object and field.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

enum class CallArgument { None, Int, Float, String, Object };

struct PersistentCall {
    ENG_RECORD(PersistentCall)

    Ref<Object> target;
    std::string method;
    CallArgument argument = CallArgument::None;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    Ref<Object> objectArgument;

    // What the call resolves to now: the receiving object, the method, the
    // argument value. When it does not resolve, `error` says why and
    // `errorKey` names the key at fault ("target", "method", "argument", "object").
    struct Resolved {
        Object* receiver = nullptr;
        const MethodInfo* method = nullptr;
        MethodArg arg;
    };
    bool Resolve(Resolved& out, std::string& error, std::string* errorKey = nullptr) const;
    // Resolves and calls. A failure (target gone, bad binding, or an exception
    // thrown by the method) is logged with `context` (e.g. "Button 'Play'").
    bool Invoke(std::string_view context) const;
};

class PersistentEvent {
public:
    using Listener = std::function<void()>;

    std::vector<PersistentCall> persistentCalls;

    // Listeners run after the persistent calls, in the order added.
    // Returns an id for RemoveListener.
    int AddListener(Listener fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    std::size_t listenerCount() const { return listeners_.size(); }

    // Runs every call; `context` names the owner in error messages.
    // Listeners added or removed while it runs take effect next time.
    void Invoke(std::string_view context) const;

    // Scene-data checks for a reflected field holding persistent calls:
    // reports "<field>[i].<key>" with the reason for each call that does not resolve.
    static void Validate(const std::vector<PersistentCall>& calls, std::string_view field,
                         const std::function<void(std::string_view, std::string_view)>& report);

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace eng

ENG_ENUM(eng::CallArgument, None, Int, Float, String, Object)
