// Reflection: every class declares its fields and callable methods by name,
// once, next to the class. Scene loading, template copies, delayed calls by
// name, UI bindings, animation events and the state dump all read these
// tables; there is no other registry.
//
//   class Spinner : public eng::MonoBehaviour {
//       ENG_CLASS(Spinner, eng::MonoBehaviour)
//   public:
//       float speed = 90;
//       eng::Ref<eng::GameObject> target;
//       void Flip();
//   };
//   // Spinner.cpp
//   ENG_REFLECT(Spinner) {
//       r.field("speed", &Spinner::speed).range(0, 720);
//       r.field("target", &Spinner::target).required();
//       r.method("Flip", &Spinner::Flip);
//   }
//
// Attributes after a field (required, min, above, max, range, finite) are checked
// by the scene validator, which names file, object, component and field.
//
// Plain records (JSON documents, nested scene values) use ENG_RECORD and the
// same ENG_REFLECT. Enumerations get names with ENG_ENUM at global scope.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

using Json = nlohmann::json;

class Asset;
class Component;

enum class ValueKind {
    Bool, Int, Float, Double, String, Enum,
    Vec2, Vec3, Vec4, Quat, Color, Rect,
    Array,      // std::vector<E>
    ObjectRef,  // Ref<T>: a game object or component, in the same file or a template
    Asset,      // std::shared_ptr<A> with A derived from Asset, named by path
    Record,     // a plain reflected struct, nested
    Custom,     // a type with its own JSON form (ValueTraits<T>)
    Map,        // std::map<std::string, V>: a JSON object whose keys are kept exactly as written
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
    const char* NameOf(int64_t v) const;           // null when unnamed
    bool ValueOf(std::string_view n, int64_t& out) const;
};

// What the engine knows about one C++ value type. One static instance per type.
struct ValueType {
    std::string name;
    ValueKind kind{};
    std::size_t size = 0;
    const ValueType* element = nullptr;                  // Array, Map (the value type)
    const TypeInfo* (*target)() = nullptr;               // ObjectRef / Record / Asset class
    const EnumInfo* enumInfo = nullptr;                  // Enum

    void* (*create)() = nullptr;                         // a default value on the heap
    void (*destroy)(void*) = nullptr;
    void (*assign)(const void* src, void* dst) = nullptr;  // plain copy

    int64_t (*getInt)(const void*) = nullptr;            // Int, Enum
    void (*setInt)(void*, int64_t) = nullptr;

    std::size_t (*arraySize)(const void*) = nullptr;     // Array
    void (*arrayResize)(void*, std::size_t) = nullptr;
    void* (*arrayAt)(void*, std::size_t) = nullptr;

    std::size_t (*mapSize)(const void*) = nullptr;       // Map
    void (*mapClear)(void*) = nullptr;
    void* (*mapAt)(void*, const std::string& key) = nullptr;  // inserts a default value when missing
    void (*mapForEach)(const void*, const std::function<void(const std::string& key, const void* value)>&) = nullptr;

    Object* (*refGet)(const void*) = nullptr;            // ObjectRef
    void (*refSet)(void*, Object*) = nullptr;

    // Asset: the name it was loaded by, and loading by name (false + message on failure).
    std::string (*assetName)(const void*) = nullptr;
    bool (*assetLoad)(void*, const std::string& name, std::string& error) = nullptr;
    const char* assetClass = nullptr;

    // Custom
    bool (*customFromJson)(const Json&, void*, std::string& error) = nullptr;
    void (*customToJson)(const void*, Json&) = nullptr;
};

template <class T> const ValueType& ValueTypeOf();

// What the scene validator demands of a field's value, set by the builder's
// attributes. Bounds apply to numbers and imply `finite`.
struct FieldLimits {
    bool required = false;      // references and assets set; texts, lists and maps not empty
    bool finite = false;        // not NaN and not infinite
    std::optional<double> min;  // at least this (above it with minExclusive)
    bool minExclusive = false;
    std::optional<double> max;  // at most this

    bool any() const { return required || finite || min || max; }
};

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    // Direct member fields: address of the member inside the object.
    std::function<void*(void*)> address;
    // Properties: read into / write from a value of `type`. `set` is empty when read-only.
    std::function<void(const void* obj, void* out)> get;
    std::function<void(void* obj, const void* in)> set;
    // Scene data may set it; false for read-only state shown in dumps only.
    bool serialized = true;
    FieldLimits limits;

    bool isProperty() const { return !address; }
};

enum class ArgKind { None, Int, Float, String, Object };
using MethodArg = std::variant<std::monostate, int, float, std::string, Object*>;

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    const TypeInfo* (*objectArgType)() = nullptr;  // ArgKind::Object: accepted class
    std::function<void(void* self, const MethodArg&)> call;
};

class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    bool isRecord = false;
    bool isAbstract = false;
    bool isComponent = false;
    std::function<std::unique_ptr<Object>()> create;  // concrete object classes
    std::vector<FieldInfo> fields;                     // declared by this class only
    std::vector<MethodInfo> methods;
    // Extra scene-data checks for the validator: report(fieldName, message).
    std::function<void(const void* obj, const std::function<void(std::string_view, std::string_view)>& report)> validate;

    bool IsA(const TypeInfo& other) const;
    const FieldInfo* FindField(std::string_view n) const;    // searches the base chain
    const MethodInfo* FindMethod(std::string_view n) const;  // searches the base chain
    // Every field, base class first.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;

    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
    static void Register(const TypeInfo& t);
};

// Calls a reflected method by name with a checked argument. Returns false and
// logs nothing when the method does not exist or the argument kind differs.
bool CallMethod(Object& target, std::string_view method, const MethodArg& arg = {});

// ---------------------------------------------------------------------------
// Registration helpers

namespace detail {
template <class T>
inline void* SelfOf(void* p) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(static_cast<Object*>(p));
    else return p;
}
template <class T>
inline const void* SelfOf(const void* p) {
    if constexpr (std::is_base_of_v<Object, T>) return static_cast<const T*>(static_cast<const Object*>(p));
    else return p;
}
template <class T> struct MethodTraits;
template <class C> struct MethodTraits<void (C::*)()> { using Arg = void; };
template <class C, class A> struct MethodTraits<void (C::*)(A)> { using Arg = A; };
}  // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& ti) : ti_(ti) {}

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<M>();
        f.address = [member](void* o) -> void* { return &(static_cast<T*>(detail::SelfOf<T>(o))->*member); };
        ti_.fields.push_back(std::move(f));
        return *this;
    }

    // A property with a getter `V get() const` and a setter `void set(V)`.
    template <class V, class SV>
    TypeBuilder& property(std::string name, V (T::*getter)() const, void (T::*setter)(SV)) {
        using Val = std::remove_cvref_t<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<Val>();
        f.get = [getter](const void* o, void* out) { *static_cast<Val*>(out) = (static_cast<const T*>(detail::SelfOf<T>(o))->*getter)(); };
        f.set = [setter](void* o, const void* in) { (static_cast<T*>(detail::SelfOf<T>(o))->*setter)(*static_cast<const Val*>(in)); };
        ti_.fields.push_back(std::move(f));
        return *this;
    }

    // Read-only state shown in dumps, never set from scene data.
    template <class V>
    TypeBuilder& readonly(std::string name, V (T::*getter)() const) {
        using Val = std::remove_cvref_t<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<Val>();
        f.get = [getter](const void* o, void* out) { *static_cast<Val*>(out) = (static_cast<const T*>(detail::SelfOf<T>(o))->*getter)(); };
        f.serialized = false;
        ti_.fields.push_back(std::move(f));
        return *this;
    }

    // A callable method: no argument, or one int, float, string or object argument.
    template <class M>
    TypeBuilder& method(std::string name, M m) {
        using A = typename detail::MethodTraits<M>::Arg;
        MethodInfo mi;
        mi.name = std::move(name);
        if constexpr (std::is_void_v<A>) {
            mi.arg = ArgKind::None;
            mi.call = [m](void* self, const MethodArg&) { (static_cast<T*>(detail::SelfOf<T>(self))->*m)(); };
        } else {
            using D = std::remove_cvref_t<A>;
            if constexpr (std::is_same_v<D, int> || std::is_same_v<D, bool>) {
                mi.arg = ArgKind::Int;
                mi.call = [m](void* self, const MethodArg& a) { (static_cast<T*>(detail::SelfOf<T>(self))->*m)(static_cast<D>(std::get<int>(a))); };
            } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
                mi.arg = ArgKind::Float;
                mi.call = [m](void* self, const MethodArg& a) { (static_cast<T*>(detail::SelfOf<T>(self))->*m)(static_cast<D>(std::get<float>(a))); };
            } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
                mi.arg = ArgKind::String;
                mi.call = [m](void* self, const MethodArg& a) { (static_cast<T*>(detail::SelfOf<T>(self))->*m)(std::get<std::string>(a)); };
            } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>) {
                using P = std::remove_const_t<std::remove_pointer_t<D>>;
                mi.arg = ArgKind::Object;
                mi.objectArgType = []() -> const TypeInfo* { return &P::StaticType(); };
                mi.call = [m](void* self, const MethodArg& a) {
                    (static_cast<T*>(detail::SelfOf<T>(self))->*m)(static_cast<D>(std::get<Object*>(a)));
                };
            } else {
                static_assert(sizeof(D) == 0, "reflected methods take no argument, or one int, float, string or object pointer");
            }
        }
        ti_.methods.push_back(std::move(mi));
        return *this;
    }

    // Attributes of the field declared last, applied by the scene validator.
    TypeBuilder& required() { return limit([](FieldLimits& l) { l.required = true; }); }
    TypeBuilder& finite() { return limit([](FieldLimits& l) { l.finite = true; }); }
    TypeBuilder& min(double v) { return limit([v](FieldLimits& l) { l.min = v; l.minExclusive = false; }); }
    TypeBuilder& above(double v) { return limit([v](FieldLimits& l) { l.min = v; l.minExclusive = true; }); }
    TypeBuilder& max(double v) { return limit([v](FieldLimits& l) { l.max = v; }); }
    TypeBuilder& range(double lo, double hi) {
        return limit([lo, hi](FieldLimits& l) { l.min = lo; l.minExclusive = false; l.max = hi; });
    }

    // A base class that scene data and AddComponent may not create on its own.
    TypeBuilder& abstract() {
        ti_.isAbstract = true;
        ti_.create = nullptr;
        return *this;
    }

    TypeBuilder& validator(std::function<void(const T&, const std::function<void(std::string_view, std::string_view)>&)> fn) {
        ti_.validate = [fn = std::move(fn)](const void* o, const std::function<void(std::string_view, std::string_view)>& report) {
            fn(*static_cast<const T*>(detail::SelfOf<T>(o)), report);
        };
        return *this;
    }

private:
    template <class F>
    TypeBuilder& limit(F&& set) {
        if (!ti_.fields.empty()) set(ti_.fields.back().limits);
        return *this;
    }

    TypeInfo& ti_;
};

namespace detail {
template <class T>
const TypeInfo& MakeType(const char* name) {
    static TypeInfo ti;
    ti.name = name;
    if constexpr (requires { typename T::Super; }) ti.base = &T::Super::StaticType();
    ti.isRecord = !std::is_base_of_v<Object, T>;
    ti.isComponent = std::is_base_of_v<Component, T>;
    ti.isAbstract = std::is_abstract_v<T>;
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        ti.create = [] { return std::unique_ptr<Object>(new T()); };
    }
    TypeBuilder<T> b(ti);
    T::Reflect(b);
    return ti;
}
struct Registrar {
    explicit Registrar(const TypeInfo& (*fn)()) { TypeInfo::Register(fn()); }
};
}  // namespace detail

#define ENG_CONCAT_IMPL(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_IMPL(a, b)

// In a class derived from Object (components, game objects).
#define ENG_CLASS(Self, Base)                                                          \
public:                                                                                \
    using Super = Base;                                                                \
    static const ::eng::TypeInfo& StaticType();                                        \
    const ::eng::TypeInfo& type() const override { return StaticType(); }              \
    static void Reflect(::eng::TypeBuilder<Self>&);                                    \
                                                                                       \
private:

// In a plain record (no base class).
#define ENG_RECORD(Self)                                                               \
public:                                                                                \
    static const ::eng::TypeInfo& StaticType();                                        \
    static void Reflect(::eng::TypeBuilder<Self>&);

// In the .cpp, followed by the body that declares the fields on `r`.
#define ENG_REFLECT(Self)                                                              \
    const ::eng::TypeInfo& Self::StaticType() {                                        \
        static const ::eng::TypeInfo& ti = ::eng::detail::MakeType<Self>(#Self);       \
        return ti;                                                                     \
    }                                                                                  \
    static const ::eng::detail::Registrar ENG_CONCAT(engRegistrar_, __COUNTER__){&Self::StaticType}; \
    void Self::Reflect([[maybe_unused]] ::eng::TypeBuilder<Self>& r)

// ---------------------------------------------------------------------------
// Enumerations with names: ENG_ENUM(Ns::Type::Kind, A, B, C) at global scope,
// in the header next to the enum, so that every file reflecting the enum sees
// the names (ValueTypeOf<E> would otherwise differ between files).

template <class E> struct EnumTraits;  // specialised by ENG_ENUM

namespace detail {
inline std::vector<std::string> SplitEnumNames(const char* s) {
    std::vector<std::string> out;
    std::string cur;
    for (; *s; ++s) {
        if (*s == ',') { out.push_back(cur); cur.clear(); }
        else if (*s != ' ' && *s != '\t' && *s != '\n') cur += *s;
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
}  // namespace detail

#define ENG_ENUM(Type, ...)                                                            \
    template <>                                                                        \
    struct eng::EnumTraits<Type> {                                                     \
        static const ::eng::EnumInfo& info() {                                         \
            static const ::eng::EnumInfo ei = [] {                                     \
                ::eng::EnumInfo e;                                                     \
                e.name = #Type;                                                        \
                using enum Type;                                                       \
                const Type vals[] = {__VA_ARGS__};                                     \
                auto names = ::eng::detail::SplitEnumNames(#__VA_ARGS__);              \
                for (std::size_t i = 0; i < names.size(); ++i)                         \
                    e.values.emplace_back(names[i], static_cast<int64_t>(vals[i]));    \
                return e;                                                              \
            }();                                                                       \
            return ei;                                                                 \
        }                                                                              \
    };

// ---------------------------------------------------------------------------
// Custom JSON forms: specialise ValueTraits<T> with
//   static bool FromJson(const Json&, T&, std::string& error);
//   static void ToJson(const T&, Json&);
template <class T> struct ValueTraits;

}  // namespace eng

#include "engine/core/ValueTypes.inl"
