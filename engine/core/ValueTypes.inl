// ValueTypeOf<T>(): the static description of a C++ value type. Included from
// Reflection.h; do not include directly.
#pragma once

#include "engine/core/Asset.h"

namespace eng {

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class T> struct IsStringMap : std::false_type {};
template <class V, class C, class A> struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type { using Value = V; };
template <class T> struct IsRef : std::false_type {};
template <class U> struct IsRef<Ref<U>> : std::true_type { using Target = U; };
template <class T> struct IsSharedPtr : std::false_type {};
template <class U> struct IsSharedPtr<std::shared_ptr<U>> : std::true_type { using Target = U; };
// A separate trait: `IsSharedPtr<T>::value && ...Target` would name Target for every T.
template <class T> struct IsAssetPtr : std::false_type {};
template <class U> struct IsAssetPtr<std::shared_ptr<U>> : std::bool_constant<std::is_base_of_v<Asset, U>> {};

template <class T>
void FillCommon(ValueType& v, const char* name) {
    v.name = name;
    v.size = sizeof(T);
    v.create = []() -> void* { return new T(); };
    v.destroy = [](void* p) { delete static_cast<T*>(p); };
    v.assign = [](const void* s, void* d) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
}

template <class T>
ValueType MakeValueType() {
    ValueType v;
    if constexpr (requires(const Json& j, T& t, std::string& e) { ValueTraits<T>::FromJson(j, t, e); }) {
        FillCommon<T>(v, "custom");
        v.kind = ValueKind::Custom;
        v.customFromJson = [](const Json& j, void* d, std::string& e) { return ValueTraits<T>::FromJson(j, *static_cast<T*>(d), e); };
        v.customToJson = [](const void* s, Json& j) { ValueTraits<T>::ToJson(*static_cast<const T*>(s), j); };
    } else if constexpr (std::is_same_v<T, bool>) {
        FillCommon<T>(v, "bool");
        v.kind = ValueKind::Bool;
    } else if constexpr (std::is_integral_v<T>) {
        FillCommon<T>(v, "int");
        v.kind = ValueKind::Int;
        v.getInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
        v.setInt = [](void* p, int64_t x) { *static_cast<T*>(p) = static_cast<T>(x); };
    } else if constexpr (std::is_same_v<T, float>) {
        FillCommon<T>(v, "float");
        v.kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<T, double>) {
        FillCommon<T>(v, "double");
        v.kind = ValueKind::Double;
    } else if constexpr (std::is_same_v<T, std::string>) {
        FillCommon<T>(v, "string");
        v.kind = ValueKind::String;
    } else if constexpr (std::is_enum_v<T>) {
        FillCommon<T>(v, "enum");
        v.kind = ValueKind::Enum;
        if constexpr (requires { EnumTraits<T>::info(); }) {
            v.enumInfo = &EnumTraits<T>::info();
            v.name = v.enumInfo->name;
        }
        v.getInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
        v.setInt = [](void* p, int64_t x) { *static_cast<T*>(p) = static_cast<T>(x); };
    } else if constexpr (std::is_same_v<T, Vec2>) {
        FillCommon<T>(v, "Vec2");
        v.kind = ValueKind::Vec2;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        FillCommon<T>(v, "Vec3");
        v.kind = ValueKind::Vec3;
    } else if constexpr (std::is_same_v<T, Vec4>) {
        FillCommon<T>(v, "Vec4");
        v.kind = ValueKind::Vec4;
    } else if constexpr (std::is_same_v<T, Quat>) {
        FillCommon<T>(v, "Quat");
        v.kind = ValueKind::Quat;
    } else if constexpr (std::is_same_v<T, Color>) {
        FillCommon<T>(v, "Color");
        v.kind = ValueKind::Color;
    } else if constexpr (std::is_same_v<T, Rect>) {
        FillCommon<T>(v, "Rect");
        v.kind = ValueKind::Rect;
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        FillCommon<T>(v, "array");
        v.kind = ValueKind::Array;
        v.element = &ValueTypeOf<E>();
        v.name = "array of " + v.element->name;
        v.arraySize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        v.arrayResize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        if constexpr (std::is_same_v<E, bool>) {
            static_assert(sizeof(E) == 0, "use std::vector<char> or a record instead of std::vector<bool>");
        } else {
            v.arrayAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
        }
    } else if constexpr (IsStringMap<T>::value) {
        using V = typename IsStringMap<T>::Value;
        FillCommon<T>(v, "map");
        v.kind = ValueKind::Map;
        v.element = &ValueTypeOf<V>();
        v.name = "map of " + v.element->name;
        v.mapSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        v.mapClear = [](void* p) { static_cast<T*>(p)->clear(); };
        v.mapAt = [](void* p, const std::string& k) -> void* { return &(*static_cast<T*>(p))[k]; };
        v.mapForEach = [](const void* p, const std::function<void(const std::string&, const void*)>& fn) {
            for (const auto& [k, val] : *static_cast<const T*>(p)) fn(k, &val);
        };
    } else if constexpr (IsRef<T>::value) {
        using U = typename IsRef<T>::Target;
        FillCommon<T>(v, "reference");
        v.kind = ValueKind::ObjectRef;
        v.target = []() -> const TypeInfo* { return &U::StaticType(); };
        v.refGet = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
        v.refSet = [](void* p, Object* o) {
            // The loader checks the class before assigning; a null stays null.
            static_cast<T*>(p)->reset(o ? static_cast<U*>(o) : nullptr);
        };
    } else if constexpr (IsAssetPtr<T>::value) {
        using A = typename IsSharedPtr<T>::Target;
        FillCommon<T>(v, "asset");
        v.kind = ValueKind::Asset;
        v.assetClass = AssetTraits<A>::ClassName();
        v.name = std::string("asset ") + v.assetClass;
        v.assetName = [](const void* p) -> std::string {
            const auto& sp = *static_cast<const T*>(p);
            return sp ? sp->assetName : std::string();
        };
        v.assetLoad = [](void* p, const std::string& n, std::string& err) -> bool {
            auto a = Assets::Load<A>(n, err);
            if (!a) return false;
            *static_cast<T*>(p) = std::move(a);
            return true;
        };
    } else if constexpr (requires { T::StaticType(); } && !std::is_base_of_v<Object, T>) {
        FillCommon<T>(v, "record");
        v.kind = ValueKind::Record;
        v.target = []() -> const TypeInfo* { return &T::StaticType(); };
    } else {
        static_assert(sizeof(T) == 0, "this type cannot be a reflected field; see Reflection.h");
    }
    return v;
}
}  // namespace detail

template <class T>
const ValueType& ValueTypeOf() {
    static const ValueType v = detail::MakeValueType<T>();
    return v;
}

}  // namespace eng
