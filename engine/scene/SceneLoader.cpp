/*
 * Turns scene and template JSON into objects of a World, or into a list of faults with no objects
 * kept. Load reads the file and hands its text to LoadText, which parses it and gives the document
 * to a Builder made for that one run. The Builder creates objects depth first while noting ids and
 * field values, then applies the values, optionally runs the validate hooks, and finally either
 * wakes the roots or destroys them. Faults are collected instead of ending the run, so one load
 * can report many. Setting a field may load a template, which re-enters Load; a chain of file
 * names in the world's context stops such nesting from going round in circles.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/TextFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/Serialize.h"
#include "engine/scene/TemplateCache.h"
#include "engine/scene/Validator.h"

namespace eng {

// Separators are added only once there is text before them, so an empty file label leaves no
// leading colon: object "A" with message "m" gives "object 'A': m".
std::string SceneError::what() const {
    std::string s = file;
    auto part = [&](const char* label, const std::string& v) {
        if (v.empty()) return;
        if (!s.empty()) s += ": ";
        s += label;
        s += " '" + v + "'";
    };
    part("object", objectPath);
    part("component", component);
    part("field", field);
    if (!s.empty()) s += ": ";
    s += message;
    return s;
}

std::string FormatErrors(const std::vector<SceneError>& errors) {
    std::string s;
    for (const auto& e : errors) {
        if (!s.empty()) s += '\n';
        s += e.what();
    }
    return s;
}

// The base class is initialised before errors_, so the text is formatted while the parameter still
// holds the faults; only then is it moved from.
SceneLoadError::SceneLoadError(std::vector<SceneError> errors)
    : std::runtime_error(FormatErrors(errors)), errors_(std::move(errors)) {}

namespace {

// Stops at the first unknown key, so each description reports at most one; `unknown` is written
// only when the result is false. `j` must be an object, since key() throws for iterators over
// other kinds of value.
bool OnlyKeys(const Json& j, std::initializer_list<const char*> allowed, std::string& unknown) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            if (it.key() == a) ok = true;
        if (!ok) {
            unknown = it.key();
            return false;
        }
    }
    return true;
}

std::string KeyList(std::initializer_list<const char*> keys) {
    std::string s;
    for (const char* k : keys) {
        if (!s.empty()) s += ", ";
        s += '"';
        s += k;
        s += '"';
    }
    return s;
}

// These lists drive both the check and the text of its message. A key added here is accepted at
// once but has no effect until the Builder reads it.
constexpr std::initializer_list<const char*> kTopKeys = {"objects"};
constexpr std::initializer_list<const char*> kObjectKeys = {"name", "id", "tag", "layer", "active", "transform", "components", "children"};
constexpr std::initializer_list<const char*> kComponentKeys = {"type", "enabled", "id", "fields"};

// Templates being loaded into a world, outermost first: a template naming
// one of them (directly or through others) would never finish loading. Kept
// in the world's context.
struct TemplateChain {
    // Normalised asset names, or the path as given when it has no normalised form. Load pushes and
    // pops them.
    std::vector<std::string> files;
};

// Good for a single Run, which moves the collected faults or roots out of the members.
class Builder {
public:
    Builder(World& world, std::string file, const SceneLoadOptions& options)
        : world_(world), file_(std::move(file)), opt_(options) {}

    // The checks at the top do not exclude each other: {"object": []} reports both the unknown key
    // and the missing "objects".
    SceneLoadResult Run(const Json& doc) {
        SceneLoadResult result;
        std::string unknown;
        if (!doc.is_object()) {
            Error({}, {}, {}, "expected an object with \"objects\" at the top, found " + DescribeJson(doc));
        } else if (!OnlyKeys(doc, kTopKeys, unknown)) {
            Error({}, {}, {}, "unknown top-level key \"" + unknown + "\" (expected " + KeyList(kTopKeys) + ")");
        }
        const Json* objects = nullptr;
        if (doc.is_object()) {
            if (auto it = doc.find("objects"); it == doc.end()) {
                Error({}, {}, {}, "missing \"objects\"");
            } else if (!it->is_array()) {
                Error({}, {}, {}, "expected \"objects\" to be an array, found " + DescribeJson(*it));
            } else {
                objects = &*it;
            }
        }
        // Callers of a template load take the first root without checking, so a successful result
        // must hold exactly one.
        if (objects && opt_.isTemplate && objects->size() != 1)
            Error({}, {}, {}, "a template has exactly one object in \"objects\", found " + std::to_string(objects->size()));

        // Nothing is created unless the top level is sound. From here on a fault does not stop the
        // later steps, so bad field values are reported together with bad components.
        if (objects && errors_.empty()) {
            for (std::size_t i = 0; i < objects->size(); ++i) BuildObject((*objects)[i], nullptr, {}, i);
            SetFields();
            if (opt_.runValidateHooks) RunValidateHooks();
        }

        if (!errors_.empty()) {
            // Nothing of a broken file stays in the world.
            for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) world_.DestroyImmediate(*it);
            result.errors = std::move(errors_);
            return result;
        }
        // Waking waits until every root has its values and no fault is left, so no object wakes
        // while another in the file is half set up. A template stays dormant even if `wake` is
        // true.
        if (!opt_.isTemplate && opt_.wake)
            for (GameObject* r : roots_) world_.Wake(*r);
        result.roots = std::move(roots_);
        return result;
    }

    // Recording a fault is all it takes to make Run discard the build. It does not stop the
    // caller, which decides itself whether to return or go on.
    void Error(std::string objectPath, std::string component, std::string field, std::string message) {
        errors_.push_back({file_, std::move(objectPath), std::move(component), std::move(field), std::move(message)});
    }

private:
    // Field values held back until all ids are known. The JSON is a copy, so it can differ from
    // the document; `target` is a plain pointer and must stay alive until SetFields has run.
    struct Pending {
        Object* target;
        Json fields;
        std::string objectPath;
        std::string component;
    };
    struct IdEntry {
        Object* object;
        // Ready-made text naming the first owner, for the message about a duplicate.
        std::string where;
    };

    // Objects and components share one set of ids per file, so a component cannot reuse the id of
    // an object. Having no id is fine; such an object just cannot be referred to by id.
    void RegisterId(const Json& j, Object* o, const std::string& path, const std::string& component) {
        auto it = j.find("id");
        if (it == j.end()) return;
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            Error(path, component, {}, "expected \"id\" to be a non-empty string, found " + DescribeJson(*it));
            return;
        }
        const auto& id = it->get_ref<const std::string&>();
        std::string where = "'" + path + "'" + (component.empty() ? "" : " component '" + component + "'");
        // emplace keeps the first owner of a duplicate id and returns its entry, so the message
        // can say where the id was first used.
        auto [e, inserted] = ids_.emplace(id, IdEntry{o, where});
        if (!inserted) Error(path, component, {}, "duplicate id \"" + id + "\" (already used by " + e->second.where + ")");
    }

    // A description that is no object or has no usable name is given up, along with everything
    // below it. Other faults are recorded and the object is still built, so its components and
    // children are checked too.
    void BuildObject(const Json& j, Transform* parent, const std::string& parentPath, std::size_t index) {
        // Stands in for the name until that is known to be valid: the second child of "Root" is
        // reported as "Root/#2".
        std::string label = "#" + std::to_string(index + 1);
        std::string path = parentPath.empty() ? label : parentPath + "/" + label;
        if (!j.is_object()) {
            Error(path, {}, {}, "expected an object description, found " + DescribeJson(j));
            return;
        }
        auto nameIt = j.find("name");
        // '/' separates the parts of an object path, so a name containing it would make paths
        // ambiguous. The is_string test must come before get_ref, which throws on other types.
        if (nameIt == j.end() || !nameIt->is_string() || nameIt->get_ref<const std::string&>().empty() ||
            nameIt->get_ref<const std::string&>().find('/') != std::string::npos) {
            Error(path, {}, {},
                  nameIt == j.end() ? std::string("missing \"name\"")
                                    : "expected \"name\" to be a non-empty string without '/', found " + DescribeJson(*nameIt));
            return;
        }
        const std::string& name = nameIt->get_ref<const std::string&>();
        path = parentPath.empty() ? name : parentPath + "/" + name;

        std::string unknown;
        if (!OnlyKeys(j, kObjectKeys, unknown))
            Error(path, {}, {}, "unknown key \"" + unknown + "\" (expected " + KeyList(kObjectKeys) + ")");

        // The transform class comes first: it is created with the object.
        const TypeInfo* transformType = nullptr;
        const Json* transformJson = nullptr;
        if (auto t = j.find("transform"); t != j.end()) {
            if (!t->is_object()) {
                Error(path, "Transform", {}, "expected \"transform\" to be an object, found " + DescribeJson(*t));
            } else {
                transformJson = &*t;
                if (auto ty = t->find("type"); ty != t->end()) {
                    // A value that is not a string ends up as null here and so shares the message
                    // for an unknown class.
                    const TypeInfo* tt = ty->is_string() ? TypeInfo::Find(ty->get_ref<const std::string&>()) : nullptr;
                    if (!tt || !tt->IsA(Transform::StaticType()) || !tt->create) {
                        Error(path, "Transform", "type", "expected the name of a transform class, found " + DescribeJson(*ty));
                    } else {
                        transformType = tt;
                    }
                }
            }
        }

        GameObject* go = opt_.isTemplate ? world_.CreateTemplateObject(name, parent, transformType)
                                         : world_.CreateDormant(name, parent, transformType);
        // Recorded straight after creation, so that the root can be destroyed whatever fault
        // follows. Only roots are listed; children hang below them.
        if (!parent) roots_.push_back(go);
        RegisterId(j, go, path, {});

        if (auto it = j.find("tag"); it != j.end()) {
            if (it->is_string() && !it->get_ref<const std::string&>().empty()) go->tag = it->get<std::string>();
            else Error(path, {}, "tag", "expected a non-empty string, found " + DescribeJson(*it));
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // The range is tested on 64 bits before narrowing to int; otherwise 4294967296 could
            // turn into 0 and pass. A number written as 3.0 is not an integer here and is refused.
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31) go->layer = it->get<int>();
            else Error(path, {}, "layer", "expected an integer from 0 to 31, found " + DescribeJson(*it));
        }
        if (auto it = j.find("active"); it != j.end()) {
            // A dormant or template object only records the flag.
            if (it->is_boolean()) go->SetActive(it->get<bool>());
            else Error(path, {}, "active", "expected true or false, found " + DescribeJson(*it));
        }
        if (transformJson) {
            // "type" has already chosen the class and is no field, so it is taken out of a copy;
            // ReadFields would report it as an unknown member.
            Json fields = *transformJson;
            fields.erase("type");
            pending_.push_back({&go->transform(), std::move(fields), path, go->transform().type().name});
        }

        if (auto cs = j.find("components"); cs != j.end()) {
            if (!cs->is_array()) {
                Error(path, {}, {}, "expected \"components\" to be an array, found " + DescribeJson(*cs));
            } else {
                // Components come before children, so the queue of field values runs: own
                // transform, own components in file order, then each child's in the same way.
                for (std::size_t i = 0; i < cs->size(); ++i) BuildComponent((*cs)[i], *go, path, i);
            }
        }

        if (auto ch = j.find("children"); ch != j.end()) {
            if (!ch->is_array()) {
                Error(path, {}, {}, "expected \"children\" to be an array, found " + DescribeJson(*ch));
            } else {
                for (std::size_t i = 0; i < ch->size(); ++i) BuildObject((*ch)[i], &go->transform(), path, i);
            }
        }
    }

    // Each check that fails returns before anything is added. Until the class name is known,
    // faults are labelled by position, "#1" for the first component.
    void BuildComponent(const Json& j, GameObject& go, const std::string& path, std::size_t index) {
        std::string label = "#" + std::to_string(index + 1);
        if (!j.is_object()) {
            Error(path, label, {}, "expected a component description, found " + DescribeJson(j));
            return;
        }
        auto typeIt = j.find("type");
        if (typeIt == j.end() || !typeIt->is_string()) {
            Error(path, label, {}, typeIt == j.end() ? std::string("missing \"type\"")
                                                    : "expected \"type\" to be a class name, found " + DescribeJson(*typeIt));
            return;
        }
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        std::string unknown;
        if (!OnlyKeys(j, kComponentKeys, unknown))
            Error(path, typeName, {}, "unknown key \"" + unknown + "\" (expected " + KeyList(kComponentKeys) + ")");

        const TypeInfo* t = TypeInfo::Find(typeName);
        if (!t) {
            Error(path, typeName, {}, "unknown component class");
            return;
        }
        if (!t->isComponent) {
            Error(path, typeName, {}, "'" + typeName + "' is not a component class");
            return;
        }
        // The object already got its transform when it was created, so a second one is refused
        // with a hint at the right key.
        if (t->IsA(Transform::StaticType())) {
            Error(path, typeName, {}, "the transform is set with \"transform\" (and its \"type\"), not as a component");
            return;
        }
        if (t->isAbstract || !t->create) {
            Error(path, typeName, {}, "'" + typeName + "' is an abstract class and cannot be added");
            return;
        }
        Component* c = go.AddComponent(*t);
        if (!c) {
            Error(path, typeName, {}, "the component could not be added");
            return;
        }
        RegisterId(j, c, path, typeName);
        if (auto e = j.find("enabled"); e != j.end()) {
            if (!e->is_boolean()) {
                Error(path, typeName, "enabled", "expected true or false, found " + DescribeJson(*e));
            } else if (auto* b = dynamic_cast<Behaviour*>(c)) {
                b->setEnabled(e->get<bool>());  // before waking: no messages yet
            } else if (!e->get<bool>()) {
                // Only false is a fault here: true asks for nothing a plain component does not
                // already do.
                Error(path, typeName, "enabled", "'" + typeName + "' is not a behaviour and cannot be disabled");
            }
        }
        // Queued whatever its JSON type; its contents are not looked at until SetFields.
        if (auto f = j.find("fields"); f != j.end()) pending_.push_back({c, *f, path, typeName});
        built_.push_back(c);
    }

    // Must run after all objects are built, because a value may name an id that appears later in
    // the file. One context serves all entries.
    void SetFields() {
        ReadContext ctx;
        // An unknown id gives null, and reporting it is left to the reading code. The map has no
        // lookup by string_view, hence the temporary string.
        ctx.findId = [this](std::string_view id) -> Object* {
            auto it = ids_.find(std::string(id));
            return it == ids_.end() ? nullptr : it->second.object;
        };
        ctx.loadTemplate = [this](const std::string& path, std::string& error) -> GameObject* {
            // The chain holds normalised names, so the path must be normalised too, or another
            // spelling of the same file would slip past the comparison.
            const std::string key = Assets::NormalName(path);
            std::string chain;
            bool cycle = false;
            // The loop runs on after a match because the message shows the whole chain. If a.json
            // is loading b.json and b.json names a.json, it reads "a.json -> b.json -> a.json".
            for (const std::string& p : world_.context().get<TemplateChain>().files) {
                chain += p + " -> ";
                cycle = cycle || p == key;
            }
            if (cycle) {
                error = "the template refers to itself (" + chain + key + ")";
                return nullptr;
            }
            // On a miss the cache calls LoadTemplate, which runs a second Builder on the same
            // world while this one is still in the middle of its fields.
            return TemplateCache::Get(world_, path, error);
        };
        for (const Pending& p : pending_) {
            // Cleared for each entry, or the faults of one component would be reported again under
            // the next.
            ctx.errors.clear();
            ctx.path.clear();
            // An exception abandons the remaining fields of this entry only; the loop goes on, so
            // faults in later entries are still found.
            try {
                ReadFields(p.target->type(), p.fields, SelfOf(*p.target), ctx);
            } catch (const std::exception& ex) {
                // A property setter of the class refused the value.
                ctx.Fail(std::string("setting the value failed: ") + ex.what());
            }
            for (auto& e : ctx.errors) Error(p.objectPath, p.component, e.path, std::move(e.message));
        }
    }

    // built_ never contains a transform, since BuildComponent refuses them, so transforms are
    // reached by walking down from the roots and nothing is checked twice. Faults found here
    // discard the build like any others.
    void RunValidateHooks() {
        auto check = [&](Component& c) {
            std::string path = c.gameObject().path();
            Validator::CheckObject(c, [&](std::string_view field, std::string_view message) {
                Error(path, c.type().name, std::string(field), std::string(message));
            });
        };
        for (GameObject* r : roots_) VisitTransforms(r->transform(), check);
        for (Component* c : built_) check(*c);
    }

    // Visits a parent before its children. The functor is taken by reference, so the whole walk
    // shares one instance.
    template <class F>
    void VisitTransforms(Transform& t, F& f) {
        f(t);
        for (Transform* c : t.children()) VisitTransforms(*c, f);
    }

    World& world_;
    std::string file_;
    SceneLoadOptions opt_;
    // Any entry here at the end of Run means failure.
    std::vector<SceneError> errors_;
    std::vector<GameObject*> roots_;
    // Applied in the order queued, so a parent's values are set before those of its children.
    std::vector<Pending> pending_;
    std::vector<Component*> built_;
    // Ids of this file only; a template loaded along the way has its own Builder and its own map.
    std::unordered_map<std::string, IdEntry> ids_;
};

std::string ParseMessage(const std::exception& e) { return "invalid JSON: " + JsonErrorMessage(e); }

}  // namespace

// `error` is written only on failure. The messages about a missing or unreadable file name the
// resolved path, which shows where a relative name was looked up.
bool SceneLoader::ReadFile(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::string file;
    if (fs::path(path).is_absolute()) {
        file = path;
    } else {
        file = Assets::PathOf(path);
        if (file.empty()) {
            error = "'" + path + "' is not a path inside the assets folder";
            return false;
        }
    }
    switch (ReadTextFile(file, text)) {
        case TextFileStatus::Ok: return true;
        case TextFileStatus::NotFound: error = "file not found (" + file + ")"; break;
        case TextFileStatus::Unreadable: error = "the file cannot be read (" + file + ")"; break;
    }
    return false;
}

// A syntax error yields a single fault, before a Builder exists, so the world has not been
// touched.
SceneLoadResult SceneLoader::LoadText(std::string_view text, const std::string& fileLabel, World& world,
                                      const SceneLoadOptions& options) {
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        SceneLoadResult r;
        r.errors.push_back({fileLabel, {}, {}, {}, ParseMessage(e)});
        return r;
    }
    Builder b(world, fileLabel, options);
    return b.Run(doc);
}

SceneLoadResult SceneLoader::Load(const std::string& path, World& world, const SceneLoadOptions& options) {
    std::string text, error;
    if (!ReadFile(path, text, error)) {
        SceneLoadResult r;
        r.errors.push_back({path, {}, {}, {}, error});
        return r;
    }
    // Scenes stay out of the chain, which lists only templates.
    if (!options.isTemplate) return LoadText(text, path, world, options);
    const std::string key = Assets::NormalName(path);
    // Keeps the template on the chain for exactly as long as LoadText runs; being a destructor,
    // the pop also happens when an exception leaves the load.
    struct ChainEntry {
        World& w;
        ChainEntry(World& world, std::string p) : w(world) { w.context().get<TemplateChain>().files.push_back(std::move(p)); }
        ~ChainEntry() {
            // The chain is looked up afresh instead of through a pointer kept across the load, and
            // its absence from the context is tolerated.
            if (auto* c = w.context().find<TemplateChain>(); c && !c->files.empty()) c->files.pop_back();
        }
        // A copy would pop the chain a second time and drop the entry of an outer template.
        ChainEntry(const ChainEntry&) = delete;
        ChainEntry& operator=(const ChainEntry&) = delete;
    } entry(world, key.empty() ? path : key);
    return LoadText(text, path, world, options);
}

SceneLoadResult SceneLoader::LoadScene(const std::string& path, World& world) { return Load(path, world, {}); }

std::vector<GameObject*> SceneLoader::LoadSceneOrThrow(const std::string& path, World& world) {
    SceneLoadResult r = LoadScene(path, world);
    if (!r.ok()) throw SceneLoadError(std::move(r.errors));
    // A member of a local variable is not moved implicitly on return, so without std::move the
    // vector would be copied.
    return std::move(r.roots);
}

SceneLoadResult SceneLoader::LoadTemplate(const std::string& path, World& world) {
    SceneLoadOptions o;
    o.isTemplate = true;
    // States the intent only; Run does not wake templates whatever this is set to.
    o.wake = false;
    return Load(path, world, o);
}

}  // namespace eng
