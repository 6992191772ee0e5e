// JSON forms of reflected values.
//
//   bool true/false        int     12 (a float with an integral value is accepted)
//   float/double 1.5 or 2  string  "text"       enum  "Name" or its integer
//   Vec2 [x, y]            Vec3    [x, y] or [x, y, z]     Vec4/Quat [x, y, z, w]
//   Color [r, g, b] / [r, g, b, a] in 0..1, "#RRGGBB" / "#RRGGBBAA"
//   Rect [x, y, width, height]     array [ ... ]           map/record { ... }
//   reference {"ref": "id"}, {"ref": "id", "component": "Type"},
//             {"template": "levels/x.json"} (optionally with "component"), null
//   asset     "name/of/file" or null

#include "engine/scene/Serialize.h"

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Text.h"

namespace eng {

namespace {

// Heap value of a reflected type, for properties read through get/set.
struct TempValue {
    const ValueType& type;
    void* p;
    // p is owned: create() and destroy() come from the same ValueType, so the type must outlive
    // the value. Copying is deleted because two owners would destroy p twice.
    explicit TempValue(const ValueType& t) : type(t), p(t.create()) {}
    ~TempValue() { type.destroy(p); }
    TempValue(const TempValue&) = delete;
    TempValue& operator=(const TempValue&) = delete;
};

// Appends a segment to ctx.path for the lifetime of the scope.
class PathScope {
public:
    // len_ is taken before the segment goes in, so the destructor can cut the path back to it;
    // scopes must therefore end in reverse order, as locals do. Field pieces, index 2 and field
    // delay give pieces[2].delay, and a map key a is passed as "a" with index set, giving
    // pieces["a"].
    PathScope(ReadContext& ctx, std::string_view seg, bool index = false) : ctx_(ctx), len_(ctx.path.size()) {
        if (index) {
            ctx.path += '[';
            ctx.path += seg;
            ctx.path += ']';
        } else {
            if (!ctx.path.empty()) ctx.path += '.';
            ctx.path += seg;
        }
    }
    ~PathScope() { ctx_.path.resize(len_); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    ReadContext& ctx_;
    std::size_t len_;
};

bool Expected(ReadContext& ctx, const ValueType& t, const Json& found) {
    ctx.Fail("expected " + ExpectedForm(t) + ", found " + DescribeJson(found));
    return false;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool NameEquals(std::string_view a, std::string_view b, bool caseInsensitive) {
    if (!caseInsensitive) return a == b;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Integers count too, so 2 is good for a float field. out is left as it was when j is no number.
bool ReadFloat(const Json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return true;
}

// Entries past the end of a short array keep what the caller put into out, which is how Vec3 [1,
// 2] gets z = 0 and a three-part colour gets alpha 1. A fault in a single entry is reported for
// the whole array.
bool ReadFloats(const ValueType& t, const Json& j, float* out, std::size_t minN, std::size_t maxN, ReadContext& ctx) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return Expected(ctx, t, j);
    for (std::size_t i = 0; i < j.size(); ++i) {
        double d;
        if (!ReadFloat(j[i], d) || std::fabs(d) > std::numeric_limits<float>::max()) return Expected(ctx, t, j);
        out[i] = static_cast<float>(d);
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes two hex digits per channel after the '#'. "#FF8000" has 7 characters, so i runs from 0 to
// 2 and gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha left at 1; 9 characters add a
// fourth round for alpha. c is written after the last digit has passed.
bool ParseHexColor(const std::string& s, Color& c) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float ch[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    c = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

bool ReadInt(const ValueType& t, const Json& j, int64_t& out, ReadContext& ctx) {
    // Tested first because is_number_integer is true for unsigned values as well, and reading one
    // above the int64_t maximum there would turn it negative.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            ctx.Fail("expected an integer that fits in 64 bits, found " + DescribeJson(j));
            return false;
        }
        out = static_cast<int64_t>(u);
    } else if (j.is_number_integer()) {
        out = j.get<int64_t>();
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        // 12.0 passes as 12 and 12.5 does not. The bound of 9.2e18 lies just inside the int64_t
        // limit of about 9.22e18, so the cast below stays defined.
        if (std::trunc(d) != d || d < -9.2e18 || d > 9.2e18) return Expected(ctx, t, j);
        out = static_cast<int64_t>(d);
    } else {
        return Expected(ctx, t, j);
    }
    // With one byte, bits is 8 and the range is -128 to 255, so both 200 and -1 are accepted for
    // that width. Eight-byte fields skip this because a shift by 64 is undefined, and out is
    // already limited to int64_t.
    if (t.size < 8) {
        // Accept what fits the signed or the unsigned form of the field's width.
        const int bits = static_cast<int>(t.size * 8);
        const int64_t lo = -(int64_t{1} << (bits - 1));
        const int64_t hi = (int64_t{1} << bits) - 1;
        if (out < lo || out > hi) {
            ctx.Fail("expected an integer that fits in " + std::to_string(bits) + " bits, found " + DescribeJson(j));
            return false;
        }
    }
    return true;
}

std::string EnumNames(const EnumInfo& e) {
    std::string s;
    for (std::size_t i = 0; i < e.values.size(); ++i) {
        if (i) s += i + 1 == e.values.size() ? " or " : ", ";
        s += '"' + e.values[i].first + '"';
    }
    return s;
}

void ResetToDefault(const ValueType& t, void* dst) {
    // A fresh value holds the type's default; assign takes the source first and the destination
    // second.
    TempValue tmp(t);
    t.assign(tmp.p, dst);
}

// ----- references ------------------------------------------------------------

const Component* AsComponent(const Object* o) { return dynamic_cast<const Component*>(o); }

// The object a reference in scene data designates for a field of class `want`.
Object* PickTarget(Object* o, const TypeInfo& want, const std::string* componentName, const std::string& label,
                   ReadContext& ctx) {
    // A target may be an object or a component; owner is the object in either case, and null for
    // another kind of Object, which then has no components to search.
    auto* go = dynamic_cast<GameObject*>(o);
    auto* comp = dynamic_cast<Component*>(o);
    GameObject* owner = go ? go : (comp ? &comp->gameObject() : nullptr);

    // Both class tests matter: cls is what the data names and want is what the field can hold, and
    // one may be a base of the other. Components already marked for destruction are passed over,
    // and the first match in the object's order wins.
    auto firstComponent = [&](const TypeInfo& cls) -> Component* {
        if (!owner) return nullptr;
        for (const auto& c : owner->components())
            if (!c->destroyRequested() && c->type().IsA(cls) && c->type().IsA(want)) return c.get();
        return nullptr;
    };

    if (componentName) {
        const TypeInfo* cls = TypeInfo::Find(*componentName);
        if (!cls || !cls->isComponent) {
            ctx.Fail("unknown component class \"" + *componentName + "\" in a reference");
            return nullptr;
        }
        // Either class may be the base of the other. A field of a derived class can be given with
        // a base name, since firstComponent still insists on the field's own class; unrelated
        // classes are refused.
        if (!cls->IsA(want) && !want.IsA(*cls)) {
            ctx.Fail("expected a reference to a " + want.name + ", found a reference to a " + cls->name);
            return nullptr;
        }
        if (Component* c = firstComponent(*cls)) return c;
        ctx.Fail("dangling reference: " + label + " has no " + cls->name + " component");
        return nullptr;
    }
    // Without a component name a direct match comes first, so a field that can hold the named
    // thing itself gets it, and the conversions between object and component below apply just when
    // it does not fit.
    if (o->type().IsA(want)) return o;
    // A component id in a GameObject field gives the component's object.
    if (comp && GameObject::StaticType().IsA(want)) return owner;
    // An object id in a component field gives the object's first component of that class.
    if (go && want.isComponent)
        if (Component* c = firstComponent(want)) return c;
    ctx.Fail("expected a reference to a " + want.name + ", found " + label + " (a " + o->type().name +
             (go ? " without one)" : ")"));
    return nullptr;
}

// Checks the shape of the reference, finds the object through ctx, then lets PickTarget fit it to
// the field's class. dst is written for null or after success, so a failed read leaves the old
// reference in place.
bool ReadRef(const ValueType& t, const Json& j, void* dst, ReadContext& ctx) {
    if (j.is_null()) {
        t.refSet(dst, nullptr);
        return true;
    }
    if (!j.is_object() || (!j.contains("ref") && !j.contains("template"))) return Expected(ctx, t, j);
    for (const auto& [k, v] : j.items()) {
        if (k != "ref" && k != "template" && k != "component") {
            ctx.Fail("unknown key \"" + k + "\" in a reference (expected \"ref\" or \"template\", and optionally \"component\")");
            return false;
        }
    }
    if (j.contains("ref") && j.contains("template")) {
        ctx.Fail("a reference has either \"ref\" or \"template\", not both");
        return false;
    }
    const std::string* componentName = nullptr;
    if (auto c = j.find("component"); c != j.end()) {
        if (!c->is_string()) {
            ctx.Fail("expected a component class name in \"component\", found " + DescribeJson(*c));
            return false;
        }
        componentName = c->get_ptr<const std::string*>();
    }
    Object* o = nullptr;
    std::string label;
    if (auto r = j.find("ref"); r != j.end()) {
        if (!r->is_string()) {
            ctx.Fail("expected an id string in \"ref\", found " + DescribeJson(*r));
            return false;
        }
        const auto& id = r->get_ref<const std::string&>();
        // The resolvers in ctx are optional. ReadRecordText sets neither, so text read as a plain
        // record may hold null references but no "ref" or "template".
        if (!ctx.findId) {
            ctx.Fail("object references are not allowed here");
            return false;
        }
        o = ctx.findId(id);
        if (!o) {
            ctx.Fail("dangling reference: no object or component has the id \"" + id + "\"");
            return false;
        }
        label = "\"" + id + "\"";
    } else {
        // operator[] on a const Json needs the key to exist; it does, since the test at the top
        // demands "ref" or "template" and this branch has no "ref".
        const Json& p = j["template"];
        if (!p.is_string()) {
            ctx.Fail("expected a template path in \"template\", found " + DescribeJson(p));
            return false;
        }
        const auto& path = p.get_ref<const std::string&>();
        if (!ctx.loadTemplate) {
            ctx.Fail("template references are not allowed here");
            return false;
        }
        std::string err;
        o = ctx.loadTemplate(path, err);
        if (!o) {
            ctx.Fail("template \"" + path + "\" does not load: " + err);
            return false;
        }
        label = "template \"" + path + "\"";
    }
    Object* picked = PickTarget(o, *t.target(), componentName, label, ctx);
    if (!picked) return false;
    t.refSet(dst, picked);
    return true;
}

// ----- reference analysis, cached per type ------------------------------------

bool ComputeContainsRefs(const ValueType& t, std::vector<const ValueType*>& visiting) {
    // visiting holds the records being examined further up the recursion, so a record that
    // contains itself ends with false at that point. For Node with an array of Node and a
    // reference field, the array yields false and the reference then makes Node true.
    switch (t.kind) {
        case ValueKind::ObjectRef: return true;
        case ValueKind::Array:
        case ValueKind::Map: return ComputeContainsRefs(*t.element, visiting);
        case ValueKind::Record: {
            for (const ValueType* v : visiting)
                if (v == &t) return false;  // recursive record: decided by the other fields
            visiting.push_back(&t);
            bool any = false;
            t.target()->ForEachField([&](const FieldInfo& f) {
                if (!any && ComputeContainsRefs(*f.type, visiting)) any = true;
            });
            visiting.pop_back();
            return any;
        }
        default: return false;
    }
}

// ----- writing -----------------------------------------------------------------

template <class J>
J WriteValueT(const ValueType& t, const void* src, const WriteContext& ctx);

// The value is read in place when the field has an address; const_cast is there because address
// takes a mutable pointer, and nothing is written through it. A property goes through a temporary,
// and one without a getter comes out as null.
template <class J>
J WriteFieldT(const FieldInfo& f, const void* self, const WriteContext& ctx) {
    if (f.address) return WriteValueT<J>(*f.type, f.address(const_cast<void*>(self)), ctx);
    if (!f.get) return J();
    TempValue tmp(*f.type);
    f.get(self, tmp.p);
    return WriteValueT<J>(*f.type, tmp.p, ctx);
}

template <class J>
J Floats(std::initializer_list<float> fs) {
    J a = J::array();
    for (float f : fs) a.push_back(FloatForJson(f));
    return a;
}

// J is Json or nlohmann::ordered_json. The ordered form keeps insertion order, so record members
// appear in the order ForEachField gives them. The nested calls pass J on, so inner records follow
// the same rule.
template <class J>
J WriteValueT(const ValueType& t, const void* src, const WriteContext& ctx) {
    switch (t.kind) {
        case ValueKind::Bool: return J(*static_cast<const bool*>(src));
        case ValueKind::Int: return J(t.getInt(src));
        case ValueKind::Float: return J(FloatForJson(*static_cast<const float*>(src)));
        case ValueKind::Double: return J(*static_cast<const double*>(src));
        case ValueKind::String: return J(*static_cast<const std::string*>(src));
        case ValueKind::Enum: {
            int64_t v = t.getInt(src);
            if (t.enumInfo)
                if (const char* n = t.enumInfo->NameOf(v)) return J(n);
            return J(v);
        }
        case ValueKind::Vec2: {
            auto v = *static_cast<const Vec2*>(src);
            return Floats<J>({v.x, v.y});
        }
        case ValueKind::Vec3: {
            auto v = *static_cast<const Vec3*>(src);
            return Floats<J>({v.x, v.y, v.z});
        }
        case ValueKind::Vec4: {
            auto v = *static_cast<const Vec4*>(src);
            return Floats<J>({v.x, v.y, v.z, v.w});
        }
        case ValueKind::Quat: {
            auto v = *static_cast<const Quat*>(src);
            return Floats<J>({v.x, v.y, v.z, v.w});
        }
        case ValueKind::Color: {
            auto v = *static_cast<const Color*>(src);
            return Floats<J>({v.r, v.g, v.b, v.a});
        }
        case ValueKind::Rect: {
            auto v = *static_cast<const Rect*>(src);
            return Floats<J>({v.x, v.y, v.width, v.height});
        }
        case ValueKind::Array: {
            J a = J::array();
            void* arr = const_cast<void*>(src);  // arrayAt is only read through here
            std::size_t n = t.arraySize(src);
            for (std::size_t i = 0; i < n; ++i) a.push_back(WriteValueT<J>(*t.element, t.arrayAt(arr, i), ctx));
            return a;
        }
        case ValueKind::Map: {
            J o = J::object();
            t.mapForEach(src, [&](const std::string& k, const void* v) { o[k] = WriteValueT<J>(*t.element, v, ctx); });
            return o;
        }
        case ValueKind::ObjectRef: {
            const Object* o = t.refGet(src);
            // writeRef decides the form when set. Otherwise a reference becomes a path string such
            // as Root/Cup:Tossable, which ReadRef does not take back.
            if (ctx.writeRef) {
                // writeRef returns Json, so for the ordered type the result is converted by way of
                // its text; custom values below do the same.
                if constexpr (std::is_same_v<J, Json>) return ctx.writeRef(o);
                else return J::parse(ctx.writeRef(o).dump());
            }
            return o ? J(ObjectPathOf(*o)) : J();
        }
        case ValueKind::Asset: {
            // An asset without a name is written as null, which ReadValue takes as a reset to the
            // default.
            std::string n = t.assetName(src);
            return n.empty() ? J() : J(n);
        }
        case ValueKind::Record: {
            J o = J::object();
            // There is no test of f.serialized here, so such fields are written too. ReadFields
            // skips them on the way back when ignoreUnknownMembers is set, and reports them
            // otherwise.
            t.target()->ForEachField([&](const FieldInfo& f) { o[f.name] = WriteFieldT<J>(f, src, ctx); });
            return o;
        }
        case ValueKind::Custom: {
            Json j;
            t.customToJson(src, j);
            if constexpr (std::is_same_v<J, Json>) return j;
            else return J::parse(j.dump());
        }
    }
    return J();
}

}  // namespace

// ---------------------------------------------------------------------------

std::string DescribeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::object: return j.empty() ? "an empty object" : "an object";
        case Json::value_t::array: return j.empty() ? "an empty array" : "an array of " + std::to_string(j.size());
        case Json::value_t::null: return "null";
        default: {
            // The replace handler stops dump from throwing on invalid UTF-8, so building an error
            // message cannot itself fail for that reason.
            std::string s = j.dump(-1, ' ', false, Json::error_handler_t::replace);
            if (s.size() > 60) s = s.substr(0, 57) + "...";
            return s;
        }
    }
}

// These texts describe what ReadValue accepts, so the two switches have to change together.
std::string ExpectedForm(const ValueType& t) {
    switch (t.kind) {
        case ValueKind::Bool: return "true or false";
        case ValueKind::Int: return "an integer";
        case ValueKind::Float:
        case ValueKind::Double: return "a number";
        case ValueKind::String: return "a string";
        case ValueKind::Enum:
            if (t.enumInfo && !t.enumInfo->values.empty()) return EnumNames(*t.enumInfo);
            return "an integer";
        case ValueKind::Vec2: return "[x, y]";
        case ValueKind::Vec3: return "[x, y] or [x, y, z]";
        case ValueKind::Vec4:
        case ValueKind::Quat: return "[x, y, z, w]";
        case ValueKind::Color: return "[r, g, b] or [r, g, b, a] with values in 0..1, or \"#RRGGBB\" or \"#RRGGBBAA\"";
        case ValueKind::Rect: return "[x, y, width, height]";
        case ValueKind::Array: return "an array";
        case ValueKind::Map: return "an object";
        case ValueKind::ObjectRef:
            return "a reference to a " + t.target()->name + " ({\"ref\": id}, {\"template\": path} or null)";
        case ValueKind::Asset: return std::string("the name of a ") + t.assetClass + " asset, or null";
        case ValueKind::Record: return "an object with the fields of " + t.target()->name;
        case ValueKind::Custom: return t.name;
    }
    return t.name;
}

// Gives Root/Cup for an object, Root/Cup:Tossable for a component, and the plain name for other
// kinds of Object.
std::string ObjectPathOf(const Object& o) {
    if (auto* go = dynamic_cast<const GameObject*>(&o)) return go->path();
    if (auto* c = AsComponent(&o)) return c->gameObject().path() + ":" + c->type().name;
    return o.name;
}

bool ContainsReferences(const ValueType& t) {
    switch (t.kind) {
        case ValueKind::ObjectRef: return true;
        case ValueKind::Array:
        case ValueKind::Map:
        case ValueKind::Record: break;
        default: return false;
    }
    // The lock covers the lookup and the insertion but not the computation between them. Two
    // threads may work out the same type at once; they get the same answer, and emplace keeps the
    // first.
    static std::mutex mutex;
    static std::unordered_map<const ValueType*, bool> cache;
    {
        std::lock_guard lock(mutex);
        if (auto it = cache.find(&t); it != cache.end()) return it->second;
    }
    std::vector<const ValueType*> visiting;
    bool r = ComputeContainsRefs(t, visiting);
    std::lock_guard lock(mutex);
    // Only the answer for the type asked about is stored. Answers found deeper in the recursion
    // can be a provisional false for a record still being visited, and caching those would be
    // wrong.
    cache.emplace(&t, r);
    return r;
}

// Returns false after recording at least one error in ctx. The scalar kinds leave dst alone in
// that case, while arrays, maps and records may be partly filled, so a caller must discard or
// tolerate such a value.
bool ReadValue(const ValueType& t, const Json& j, void* dst, ReadContext& ctx) {
    switch (t.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) return Expected(ctx, t, j);
            *static_cast<bool*>(dst) = j.get<bool>();
            return true;
        case ValueKind::Int: {
            int64_t v;
            if (!ReadInt(t, j, v, ctx)) return false;
            t.setInt(dst, v);
            return true;
        }
        case ValueKind::Float: {
            double d;
            if (!ReadFloat(j, d)) return Expected(ctx, t, j);
            if (std::fabs(d) > std::numeric_limits<float>::max()) {
                ctx.Fail("expected a number in the range of a float, found " + DescribeJson(j));
                return false;
            }
            *static_cast<float*>(dst) = static_cast<float>(d);
            return true;
        }
        case ValueKind::Double: {
            double d;
            if (!ReadFloat(j, d)) return Expected(ctx, t, j);
            *static_cast<double*>(dst) = d;
            return true;
        }
        case ValueKind::String:
            if (!j.is_string()) return Expected(ctx, t, j);
            *static_cast<std::string*>(dst) = j.get<std::string>();
            return true;
        case ValueKind::Enum: {
            int64_t v = 0;
            if (j.is_string()) {
                if (!t.enumInfo || !t.enumInfo->ValueOf(j.get_ref<const std::string&>(), v)) return Expected(ctx, t, j);
            } else if (j.is_number_integer()) {
                v = j.get<int64_t>();
                // When the names are known, an integer must belong to one of them; without
                // enumInfo an integer passes unchecked.
                if (t.enumInfo && !t.enumInfo->NameOf(v)) {
                    ctx.Fail("expected " + ExpectedForm(t) + " or one of their values, found " + DescribeJson(j));
                    return false;
                }
            } else {
                return Expected(ctx, t, j);
            }
            t.setInt(dst, v);
            return true;
        }
        case ValueKind::Vec2: {
            float f[2] = {0, 0};
            if (!ReadFloats(t, j, f, 2, 2, ctx)) return false;
            *static_cast<Vec2*>(dst) = {f[0], f[1]};
            return true;
        }
        case ValueKind::Vec3: {
            float f[3] = {0, 0, 0};
            if (!ReadFloats(t, j, f, 2, 3, ctx)) return false;
            *static_cast<Vec3*>(dst) = {f[0], f[1], f[2]};
            return true;
        }
        case ValueKind::Vec4: {
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats(t, j, f, 4, 4, ctx)) return false;
            *static_cast<Vec4*>(dst) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::Quat: {
            float f[4] = {0, 0, 0, 1};
            if (!ReadFloats(t, j, f, 4, 4, ctx)) return false;
            *static_cast<Quat*>(dst) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::Color: {
            Color c;
            if (j.is_string()) {
                if (!ParseHexColor(j.get_ref<const std::string&>(), c)) return Expected(ctx, t, j);
            } else {
                // The last slot starts at 1, so [1, 0.5, 0] is opaque; the range test below runs
                // over all four slots and the default passes it.
                float f[4] = {0, 0, 0, 1};
                if (!ReadFloats(t, j, f, 3, 4, ctx)) return false;
                for (float x : f)
                    if (x < 0 || x > 1) return Expected(ctx, t, j);
                c = {f[0], f[1], f[2], f[3]};
            }
            *static_cast<Color*>(dst) = c;
            return true;
        }
        case ValueKind::Rect: {
            float f[4] = {0, 0, 0, 0};
            if (!ReadFloats(t, j, f, 4, 4, ctx)) return false;
            *static_cast<Rect*>(dst) = {f[0], f[1], f[2], f[3]};
            return true;
        }
        case ValueKind::Array: {
            if (j.is_null() && ctx.nullGivesDefault) {
                t.arrayResize(dst, 0);
                return true;
            }
            if (!j.is_array()) return Expected(ctx, t, j);
            t.arrayResize(dst, 0);  // elements start from their defaults
            t.arrayResize(dst, j.size());
            bool ok = true;
            for (std::size_t i = 0; i < j.size(); ++i) {
                PathScope ps(ctx, std::to_string(i), true);
                // The read stands before && ok so that it runs for later elements even after one
                // has failed; with ok first, faults in elements 1 and 3 would yield one message
                // instead of two.
                ok = ReadValue(*t.element, j[i], t.arrayAt(dst, i), ctx) && ok;
            }
            return ok;
        }
        case ValueKind::Map: {
            if (j.is_null() && ctx.nullGivesDefault) {
                t.mapClear(dst);
                return true;
            }
            if (!j.is_object()) return Expected(ctx, t, j);
            // The data replaces the map instead of merging into it: keys that were there before
            // and are missing from j are gone.
            t.mapClear(dst);
            bool ok = true;
            for (const auto& [k, v] : j.items()) {
                PathScope ps(ctx, "\"" + k + "\"", true);
                ok = ReadValue(*t.element, v, t.mapAt(dst, k), ctx) && ok;
            }
            return ok;
        }
        case ValueKind::ObjectRef: return ReadRef(t, j, dst, ctx);
        case ValueKind::Asset: {
            if (j.is_null()) {
                ResetToDefault(t, dst);
                return true;
            }
            if (!j.is_string()) return Expected(ctx, t, j);
            std::string err;
            if (!t.assetLoad(dst, j.get<std::string>(), err)) {
                ctx.Fail("missing asset: " + err);
                return false;
            }
            return true;
        }
        case ValueKind::Record:
            if (j.is_null() && ctx.nullGivesDefault) {
                ResetToDefault(t, dst);
                return true;
            }
            if (!j.is_object()) return Expected(ctx, t, j);
            // Unlike arrays and maps, a record is not reset first, so members missing from j keep
            // their present values.
            return ReadFields(*t.target(), j, dst, ctx);
        case ValueKind::Custom: {
            std::string err;
            if (!t.customFromJson(j, dst, err)) {
                ctx.Fail(err.empty() ? "expected " + t.name + ", found " + DescribeJson(j) : err);
                return false;
            }
            return true;
        }
    }
    ctx.Fail("this value cannot be read");
    return false;
}

bool ReadField(const FieldInfo& f, const Json& j, void* self, ReadContext& ctx) {
    PathScope ps(ctx, f.name);
    if (!f.serialized || (!f.address && !f.set)) {
        ctx.Fail("the field is read-only");
        return false;
    }
    if (f.address) return ReadValue(*f.type, j, f.address(self), ctx);
    TempValue tmp(*f.type);
    if (f.get) f.get(self, tmp.p);  // nested records keep the members the data leaves out
    // The setter runs once, with a completely read value. If reading fails the property keeps its
    // old value, whereas a field with an address may be left half changed.
    if (!ReadValue(*f.type, j, tmp.p, ctx)) return false;
    f.set(self, tmp.p);
    return true;
}

bool ReadFields(const TypeInfo& type, const Json& j, void* self, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("expected an object with the fields of " + type.name + ", found " + DescribeJson(j));
        return false;
    }
    bool ok = true;
    // Declaration order, so properties that depend on each other are set the way the class lists them.
    type.ForEachField([&](const FieldInfo& f) {
        const Json* member = nullptr;
        // Exact names use a lookup; otherwise the keys are scanned and the first match in j's
        // order is taken, so with both "Id" and "ID" present one of them is ignored.
        if (!ctx.caseInsensitive) {
            if (auto it = j.find(f.name); it != j.end()) member = &*it;
        } else {
            for (auto it = j.begin(); it != j.end(); ++it)
                if (NameEquals(it.key(), f.name, true)) {
                    member = &it.value();
                    break;
                }
        }
        // A missing member is not a fault: the field keeps the value it has.
        if (!member) return;
        if (!f.serialized && ctx.ignoreUnknownMembers) return;
        ok = ReadField(f, *member, self, ctx) && ok;
    });
    // Second pass, from the data's side, to find keys that match no field. A field that is not
    // serialized counts as known, since the first pass has reported it, but it is left out of the
    // names offered, as in: unknown field (Tossable has: speed, pieces).
    if (!ctx.ignoreUnknownMembers) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            type.ForEachField([&](const FieldInfo& f) {
                if (!known && NameEquals(it.key(), f.name, ctx.caseInsensitive)) known = true;
            });
            if (!known) {
                std::string names;
                type.ForEachField([&](const FieldInfo& f) {
                    if (!f.serialized) return;
                    names += names.empty() ? "" : ", ";
                    names += f.name;
                });
                PathScope ps(ctx, it.key());
                ctx.Fail("unknown field (" + type.name + (names.empty() ? " has no fields" : " has: " + names) + ")");
                ok = false;
            }
        }
    }
    return ok;
}

Json WriteValue(const ValueType& t, const void* src, const WriteContext& ctx) { return WriteValueT<Json>(t, src, ctx); }

Json WriteField(const FieldInfo& f, const void* self, const WriteContext& ctx) { return WriteFieldT<Json>(f, self, ctx); }

nlohmann::ordered_json WriteValueOrdered(const ValueType& t, const void* src) {
    return WriteValueT<nlohmann::ordered_json>(t, src, WriteContext{});
}

void CopyValue(const ValueType& t, const void* src, void* dst, const std::function<Object*(Object*)>& remap) {
    // When there is nothing to remap the value is assigned as a whole. Otherwise it is rebuilt
    // part by part, and containers in dst are emptied first, so src and dst must be different
    // values.
    if (!remap || !ContainsReferences(t)) {
        t.assign(src, dst);
        return;
    }
    switch (t.kind) {
        case ValueKind::ObjectRef: {
            Object* o = t.refGet(src);
            // remap is not called for null; its result is stored as it is, so returning null
            // clears the reference.
            t.refSet(dst, o ? remap(o) : nullptr);
            return;
        }
        case ValueKind::Array: {
            std::size_t n = t.arraySize(src);
            t.arrayResize(dst, 0);
            t.arrayResize(dst, n);
            void* s = const_cast<void*>(src);  // arrayAt is only read through here
            for (std::size_t i = 0; i < n; ++i) CopyValue(*t.element, t.arrayAt(s, i), t.arrayAt(dst, i), remap);
            return;
        }
        case ValueKind::Map:
            t.mapClear(dst);
            t.mapForEach(src, [&](const std::string& k, const void* v) { CopyValue(*t.element, v, t.mapAt(dst, k), remap); });
            return;
        case ValueKind::Record:
            t.target()->ForEachField([&](const FieldInfo& f) { CopyField(f, src, dst, remap); });
            return;
        default: t.assign(src, dst); return;
    }
}

// Copies a field whether or not it is serialized. A property needs both a getter and a setter;
// without one of them the destination keeps its own value.
void CopyField(const FieldInfo& f, const void* srcSelf, void* dstSelf, const std::function<Object*(Object*)>& remap) {
    if (f.address) {
        CopyValue(*f.type, f.address(const_cast<void*>(srcSelf)), f.address(dstSelf), remap);
        return;
    }
    if (!f.get || !f.set) return;
    TempValue a(*f.type);
    f.get(srcSelf, a.p);
    if (remap && ContainsReferences(*f.type)) {
        // CopyValue empties containers in its destination before it reads the source, so it needs
        // a second temporary instead of working on a in place.
        TempValue b(*f.type);
        CopyValue(*f.type, a.p, b.p, remap);
        f.set(dstSelf, b.p);
    } else {
        f.set(dstSelf, a.p);
    }
}

Json DumpFields(const Object& obj) {
    Json out = Json::object();
    const void* self = SelfOf(obj);
    // Includes fields that are not serialized, since nothing here filters them; a property without
    // a getter shows as null.
    obj.type().ForEachField([&](const FieldInfo& f) { out[f.name] = WriteField(f, self); });
    return out;
}

}  // namespace eng
