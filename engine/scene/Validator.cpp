/*
 * Finds scene data and data assets under a folder, loads them and gathers what goes wrong into one
 * report. ValidateAssets drives this: FindSceneFiles lists the scene data, IsTemplatePath decides
 * how each file is loaded, ValidateFile loads it, and files matching a registered suffix follow.
 * CheckObject and CheckFieldLimits work on values in memory instead: both walk the reflected
 * fields through CheckFields, which hands limited values to CheckValue and recurses into records.
 * The suffix list is shared by the whole process, so RegisterDataAsset has to run before
 * ValidateAssets for its files to be seen.
 */
#include "engine/scene/Validator.h"

#include "engine/core/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace eng {

namespace fs = std::filesystem;

std::vector<SceneError> Validator::ValidateFile(const std::string& path, bool isTemplate) {
    // A world of its own: the file's objects (and any templates it names) go
    // away with it, and its destructor makes the previous world current again.
    World scratch;
    SceneLoadOptions o;
    o.isTemplate = isTemplate;
    o.wake = false;
    o.runValidateHooks = true;
    return SceneLoader::Load(path, scratch, o).errors;
}

bool Validator::IsTemplatePath(const std::string& relativePath) {
    fs::path p(relativePath);
    // Only whole folder names count, and parent_path() leaves the file name out: "scenes/a.json"
    // is a scene, while "scenes.json" and "myscenes/a.json" are templates.
    for (const auto& part : p.parent_path())
        if (part == "scenes") return false;
    return true;
}

std::vector<std::string> Validator::FindSceneFiles(const std::string& rootDir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(rootDir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(rootDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string rel = fs::relative(it->path(), rootDir, ec).generic_string();
        // Drops this one file, not the walk: increment() sets ec afresh before the loop condition
        // tests it.
        if (ec) continue;
        const std::string first = fs::path(rel).begin()->string();
        bool scene = first == "scenes";
        if (!scene) {
            // Elsewhere (level folders included, which also hold solutions,
            // atlas settings and the catalogue), files that look like scene
            // data count, and so does JSON that does not parse at all
            // (nothing under assets should).
            std::string text;
            ReadTextFile(it->path().string(), text);
            // With exceptions turned off, a syntax error gives a discarded value, which the next
            // line tests for.
            Json j = Json::parse(text, nullptr, false);
            scene = j.is_discarded() || (j.is_object() && j.contains("objects"));
        }
        if (scene) out.push_back(rel);
    }
    // Directory iteration has no defined order; sorting keeps reports the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

using Report = std::function<void(std::string_view, std::string_view)>;

std::string Number(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[32];
    // %g keeps six significant digits, so a float 0.1 widened to double prints as "0.1" and not
    // 0.10000000149.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Calls fn with the field's value: in place for members, a copy for properties.
template <class F>
void WithValue(const FieldInfo& f, const void* self, F&& fn) {
    if (f.address) {
        fn(static_cast<const void*>(f.address(const_cast<void*>(self))));
        return;
    }
    // A property without a getter, or of a type that cannot be created, is passed over without a
    // report.
    if (!f.get || !f.type->create) return;
    // The copy is destroyed when this function returns, so fn must not keep the pointer it is
    // given.
    std::unique_ptr<void, void (*)(void*)> copy(f.type->create(), f.type->destroy);
    f.get(self, copy.get());
    fn(static_cast<const void*>(copy.get()));
}

std::optional<double> NumberOf(const ValueType& t, const void* v) {
    switch (t.kind) {
        case ValueKind::Int: return static_cast<double>(t.getInt(v));
        case ValueKind::Float: return static_cast<double>(*static_cast<const float*>(v));
        case ValueKind::Double: return *static_cast<const double*>(v);
        default: return std::nullopt;
    }
}

// The required check and the number checks are independent, so one field can get a report from
// each. Number checks report at most one fault per value.
void CheckValue(const FieldLimits& l, const ValueType& t, const void* v, const std::string& field, const Report& report) {
    if (l.required) {
        switch (t.kind) {
            case ValueKind::ObjectRef:
                if (!t.refGet(v)) report(field, "is required: not set");
                break;
            case ValueKind::Asset:
                if (t.assetName(v).empty()) report(field, "is required: not set");
                break;
            case ValueKind::String:
                if (static_cast<const std::string*>(v)->empty()) report(field, "is required: empty");
                break;
            case ValueKind::Array:
                if (t.arraySize(v) == 0) report(field, "is required: empty");
                break;
            case ValueKind::Map:
                if (t.mapSize(v) == 0) report(field, "is required: empty");
                break;
            default: report(field, "the required attribute does not apply to a " + t.name + " field");
        }
    }
    if (!l.finite && !l.min && !l.max) return;
    const std::optional<double> n = NumberOf(t, v);
    if (!n) {
        report(field, "a bound or finite attribute does not apply to a " + t.name + " field");
        return;
    }
    const double x = *n;
    // This has to come before the bounds: every comparison with NaN is false, so x < min and x >
    // max would both let it through. It also means that a field with just a min or a max must be
    // finite.
    if (!std::isfinite(x)) {
        report(field, "must be a finite number (is " + Number(x) + ")");
    } else if (l.min && l.max && ((l.minExclusive ? !(x > *l.min) : x < *l.min) || x > *l.max)) {
        // An exclusive minimum shows as a round bracket: above 0 with max 10 and a value of 0
        // gives "must be in (0, 10] (is 0)". The maximum itself is allowed.
        const std::string span = l.minExclusive ? "(" + Number(*l.min) + ", " + Number(*l.max) + "]"
                                                : Number(*l.min) + ".." + Number(*l.max);
        report(field, "must be in " + span + " (is " + Number(x) + ")");
    } else if (l.min && !l.max && (l.minExclusive ? !(x > *l.min) : x < *l.min)) {
        report(field, std::string(l.minExclusive ? "must be greater than " : "must be at least ") + Number(*l.min) +
                          " (is " + Number(x) + ")");
    } else if (!l.min && l.max && x > *l.max) {
        report(field, "must be at most " + Number(*l.max) + " (is " + Number(x) + ")");
    }
}

// Recursion carries the path in prefix: field "b" inside record "a" is visited with prefix "a."
// and reported as "a.b".
void CheckFields(const TypeInfo& type, const void* self, const std::string& prefix, const Report& report) {
    type.ForEachField([&](const FieldInfo& f) {
        if (!f.serialized) return;
        const std::string name = prefix + f.name;
        const ValueType& t = *f.type;
        // Only records and arrays directly of records are descended into; maps and arrays of
        // arrays get just the checks on the field itself.
        const bool nested = t.kind == ValueKind::Record ||
                            (t.kind == ValueKind::Array && t.element->kind == ValueKind::Record);
        // Leaving here, before WithValue, avoids copying a property's value when there is nothing
        // to check in it.
        if (!f.limits.any() && !nested) return;
        WithValue(f, self, [&](const void* v) {
            // On a list, the limits apply to the list as a whole, not to its elements.
            if (f.limits.any()) CheckValue(f.limits, t, v, name, report);
            if (t.kind == ValueKind::Record) {
                CheckFields(*t.target(), v, name + ".", report);
            } else if (nested) {
                const std::size_t n = t.arraySize(v);
                for (std::size_t i = 0; i < n; ++i)
                    CheckFields(*t.element->target(), t.arrayAt(const_cast<void*>(v), i),
                                name + "[" + std::to_string(i) + "].", report);
            }
        });
    });
}

}  // namespace

void Validator::CheckFieldLimits(const TypeInfo& type, const void* self, const Report& report) {
    CheckFields(type, self, "", report);
}

void Validator::CheckObject(const Object& object, const Report& report) {
    const void* self = static_cast<const void*>(&object);
    CheckFields(object.type(), self, "", report);
    // Each hook gets the same self pointer, whichever class in the chain it belongs to.
    for (const TypeInfo* t = &object.type(); t; t = t->base)
        if (t->validate) t->validate(self, report);
}

namespace {
std::vector<std::pair<std::string, std::string>>& dataAssets() {
    // Built on first use, so registrations made during static initialisation work in whatever
    // order the source files are initialised.
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}
}  // namespace

void Validator::RegisterDataAsset(std::string suffix, std::string assetClass) {
    dataAssets().emplace_back(std::move(suffix), std::move(assetClass));
}

ValidationReport Validator::ValidateAssets() {
    ValidationReport r;
    r.files = FindSceneFiles(Assets::root());
    for (const auto& f : r.files) {
        auto errors = ValidateFile(f, IsTemplatePath(f));
        r.errors.insert(r.errors.end(), errors.begin(), errors.end());
    }
    // Data assets (clips, controllers, ...) nobody has loaded yet still get
    // checked, so a broken file shows up before a level first plays it.
    std::error_code ec;
    const std::string& root = Assets::root();
    if (!fs::is_directory(root, ec)) return r;
    std::vector<std::pair<std::string, std::string>> found;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (ec) continue;
        // Each matching suffix adds an entry, so a file that fits two registered suffixes is
        // loaded once for each class.
        for (const auto& [suffix, cls] : dataAssets())
            if (rel.size() > suffix.size() && rel.ends_with(suffix)) found.emplace_back(rel, cls);
    }
    // Sorts by name, then by class, before anything is loaded, so the loading order is fixed as
    // well as the report's.
    std::sort(found.begin(), found.end());
    for (const auto& [rel, cls] : found) {
        r.files.push_back(rel);
        std::string error;
        if (!Assets::LoadUntyped(cls, rel, error)) r.errors.push_back({rel, "", "", "", error});
    }
    return r;
}

}  // namespace eng
