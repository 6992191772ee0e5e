// The class registry and the lookups over the reflection tables.

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>


namespace eng {

namespace {

// Filled by the static Registrar objects, normally before main, and read by Find and All; the
// mutex guards both maps together. It stores bare pointers, so each registered TypeInfo must
// outlive it, which the function-local statics behind StaticType provide. The std::less<>
// comparator lets Find search with a string_view without building a string.
struct Registry {
    std::mutex mutex;
    // Full registered name -> class.
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    // Unqualified name ("Transform" for "eng::Transform") -> class; null when two classes share it.
    std::map<std::string, const TypeInfo*, std::less<>> byShortName;
};

Registry& registry() {
    // Built on first use, because Registrars in different .cpp files run in no fixed order and any
    // of them may be the first to need it.
    static Registry r;
    return r;
}

// Cuts after the last "::", so "a::b::C" gives "C" and an unqualified name comes back whole. The
// result points into the argument's characters.
std::string_view ShortName(std::string_view n) {
    auto p = n.rfind("::");
    return p == std::string_view::npos ? n : n.substr(p + 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// The root class. Object declares StaticType/Reflect by hand (it has no base
// for ENG_CLASS); it is abstract as far as scene data goes.

const TypeInfo& Object::StaticType() {
    // Filled in by hand; create stays empty and base stays null, which ends every walk up the base
    // chain.
    static const TypeInfo ti = [] {
        TypeInfo t;
        t.name = "Object";
        t.isAbstract = true;
        TypeBuilder<Object> b(t);
        Object::Reflect(b);
        return t;
    }();
    return ti;
}

const TypeInfo& Object::type() const { return StaticType(); }

void Object::Reflect(TypeBuilder<Object>&) {}

static const detail::Registrar engRegistrar_Object{&Object::StaticType};

// ---------------------------------------------------------------------------

void TypeInfo::Register(const TypeInfo& t) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(t.name);
    if (it != r.byName.end()) {
        // Registering the same TypeInfo again is harmless; only a different one under the same
        // name is fatal.
        if (it->second == &t) return;
        // Two classes with the same name would make scene data ambiguous.
        std::fprintf(stderr, "fatal: two reflected classes are named '%s'\n", t.name.c_str());
        std::fflush(stderr);
        std::abort();
    }
    r.byName.emplace(t.name, &t);
    std::string shortName(ShortName(t.name));
    if (shortName != t.name) {
        auto [s, inserted] = r.byShortName.emplace(shortName, &t);
        // The null entry stays in the map, so a third class with this short name fails to insert
        // too and cannot claim it.
        if (!inserted) s->second = nullptr;  // ambiguous: only the full name finds either
    }
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Full names win: a class registered as plain "Transform" is found before the short form of
    // "eng::Transform".
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    if (auto it = r.byShortName.find(name); it != r.byShortName.end()) return it->second;
    return nullptr;
}

std::vector<const TypeInfo*> TypeInfo::All() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<const TypeInfo*> out;
    out.reserve(r.byName.size());
    for (const auto& [n, t] : r.byName) out.push_back(t);  // sorted by name
    return out;
}

// Compares addresses, not names, so it relies on one TypeInfo per class. A class counts as its own
// kind.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

// Starts at the most derived class, so a redeclared name hides the base's field. The pointer leads
// into that class's vector and dangles if the vector grows.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    // Unlike FindField, a name declared in both base and derived class is visited twice.
    if (base) base->ForEachField(fn);
    for (const FieldInfo& f : fields) fn(f);
}

// ---------------------------------------------------------------------------

const char* EnumInfo::NameOf(int64_t v) const {
    // When two names share a value, the one listed first is returned.
    for (const auto& [n, x] : values)
        if (x == v) return n.c_str();
    return nullptr;
}

bool EnumInfo::ValueOf(std::string_view n, int64_t& out) const {
    for (const auto& [name, x] : values)
        if (name == n) {
            // Written only on a match; on failure the caller's value is untouched.
            out = x;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------

bool CallMethod(Object& target, std::string_view method, const MethodArg& arg) {
    const MethodInfo* m = target.type().FindMethod(method);
    if (!m || !m->call) return false;
    // Kinds must match exactly, with no conversion: an int passed to a float method is refused.
    // Without this check, std::get inside the stored call would throw.
    switch (m->arg) {
        case ArgKind::None:
            if (!std::holds_alternative<std::monostate>(arg)) return false;
            break;
        case ArgKind::Int:
            if (!std::holds_alternative<int>(arg)) return false;
            break;
        case ArgKind::Float:
            if (!std::holds_alternative<float>(arg)) return false;
            break;
        case ArgKind::String:
            if (!std::holds_alternative<std::string>(arg)) return false;
            break;
        case ArgKind::Object: {
            if (!std::holds_alternative<Object*>(arg)) return false;
            Object* o = std::get<Object*>(arg);
            // A null argument is allowed; anything else must be of the accepted class.
            if (o && m->objectArgType && !o->type().IsA(*m->objectArgType())) return false;
            break;
        }
    }
    // The void* must come from an Object*, since SelfOf casts it back to Object* before going down
    // to the class.
    m->call(static_cast<void*>(&target), arg);
    return true;
}

}  // namespace eng
