// Reading, writing and copying reflected values. Scene files, templates, the
// JSON records API and the state dump all go through these.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

namespace eng {

class GameObject;

// One fault found while reading a value. `path` locates it below the value
// that was read: "speed", "pieces[2]", "config.delay".
struct ValueError {
    std::string path;
    std::string message;
};

struct ReadContext {
    // Scene data: the object or component with this id in the file; null when
    // there is none. Left empty where references are not allowed (records).
    std::function<Object*(std::string_view id)> findId;
    // Scene data: the root of the template at this asset path; null with
    // `error` set when it does not load.
    std::function<GameObject*(const std::string& path, std::string& error)> loadTemplate;

    // Records: member names matched without regard to case.
    bool caseInsensitive = false;
    // Records: members that name no field are skipped instead of reported.
    bool ignoreUnknownMembers = false;
    // Records: null for a nested record, array or map gives its default value.
    bool nullGivesDefault = false;

    std::vector<ValueError> errors;

    // Position of the value being read, maintained while reading.
    std::string path;
    void Fail(std::string message) { errors.push_back({path, std::move(message)}); }
};

struct WriteContext {
    // How an object reference is written. Empty: as ObjectPathOf (null as null).
    std::function<Json(const Object*)> writeRef;
};

// Reads `j` into the value at `dst` (of type `type`). Returns false after
// adding at least one error to `ctx`; parts that read correctly are kept.
bool ReadValue(const ValueType& type, const Json& j, void* dst, ReadContext& ctx);
Json WriteValue(const ValueType& type, const void* src, const WriteContext& ctx = {});
// The same, keeping record fields in declaration order (for text meant to be read by people).
nlohmann::ordered_json WriteValueOrdered(const ValueType& type, const void* src);
// Copies a value; every object reference goes through `remap` (empty: kept).
void CopyValue(const ValueType& type, const void* src, void* dst, const std::function<Object*(Object*)>& remap);
// Copies one reflected field between two objects (or records) of its class,
// remapping references as CopyValue does; read-only fields are left alone.
void CopyField(const FieldInfo& f, const void* srcSelf, void* dstSelf, const std::function<Object*(Object*)>& remap);
// The value holds object references somewhere (directly, in arrays, maps or records).
bool ContainsReferences(const ValueType& type);

// The fields of a reflected object or record. `self` is the object as
// `static_cast<void*>(static_cast<Object*>(obj))` for objects, or the record's address.
// Reads the members of JSON object `j` into the serialized fields of `type`
// (declaration order, base class first). Unknown and read-only members are
// errors unless ctx.ignoreUnknownMembers.
bool ReadFields(const TypeInfo& type, const Json& j, void* self, ReadContext& ctx);
bool ReadField(const FieldInfo& f, const Json& j, void* self, ReadContext& ctx);
Json WriteField(const FieldInfo& f, const void* self, const WriteContext& ctx = {});

// Every reflected field of `obj`, read-only ones included: name -> value.
// References are written as paths ("Root/Child", "Root/Child:TypeName"),
// assets as their names.
Json DumpFields(const Object& obj);
// "Root/Child" for a game object, "Root/Child:TypeName" for a component.
std::string ObjectPathOf(const Object& obj);

// Short description of a JSON value for messages: "fast" (quoted), 12, an object, null.
std::string DescribeJson(const Json& j);
// What a value of this type looks like in JSON, for messages: "a number", "[x, y]".
std::string ExpectedForm(const ValueType& type);

inline void* SelfOf(Object& o) { return static_cast<void*>(&o); }
inline const void* SelfOf(const Object& o) { return static_cast<const void*>(&o); }

}  // namespace eng
