// Asset names, loaders and the cache.

#include "engine/core/Asset.h"

#include "engine/core/TextFile.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace eng {

namespace {

namespace fs = std::filesystem;

#ifndef PP_SOURCE_ASSETS_DIR
#define PP_SOURCE_ASSETS_DIR "assets"
#endif
#ifndef PP_BAKED_ASSETS_DIR
// An empty baked root switches off the second lookup in PathOf.
#define PP_BAKED_ASSETS_DIR ""
#endif

std::shared_ptr<Asset> LoadText(const std::string& name, std::string& error);

// One mutex guards both roots, the loaders and the cache. The constructor registers the text
// loader, so TextAsset loads without a RegisterLoader call.
struct AssetState {
    AssetState() { loaders.emplace(TextAsset::kAssetClass, &LoadText); }
    std::mutex mutex;
    std::string root = PP_SOURCE_ASSETS_DIR;
    std::string bakedRoot = PP_BAKED_ASSETS_DIR;
    std::unordered_map<std::string, Assets::Loader> loaders;
    // The class is part of the key, so one file can be cached as two asset types and the static
    // cast in Assets::Load gets the type it asked for. Entries are owning pointers and stay alive
    // until the cache is cleared.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<Asset>> cache;  // (class, name)
};

AssetState& state() {
    static AssetState s;
    return s;
}

}  // namespace

// Works on the text of the name alone and never touches the disk. The result is both the cache key
// and the path tail, so different spellings of one name share an entry.
std::string Assets::NormalName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return {};
    fs::path n = p.lexically_normal();
    // A name such as "a/.." reduces to ".", the root folder itself, which is no asset.
    if (n.empty() || n == ".") return {};
    auto first = *n.begin();
    // Normalising leaves ".." only at the front, so the first part decides: "a/../../b" becomes
    // "../b" and is refused, while "..a/b" passes because whole parts are compared.
    if (first == "..") return {};
    std::string s = n.generic_string();
    if (!s.empty() && s.back() == '/') s.pop_back();  // "dir/" names a folder
    return s;
}

namespace {

std::shared_ptr<Asset> LoadText(const std::string& name, std::string& error) {
    auto t = std::make_shared<TextAsset>();
    if (!Assets::ReadFile(name, "asset file", t->text, error)) return nullptr;
    return t;
}

}  // namespace

// Only failures write `error`; on success it keeps whatever the caller had in it.
bool Assets::ReadFile(const std::string& name, const std::string& what, std::string& text, std::string& error) {
    const std::string path = PathOf(name);
    if (path.empty()) {
        error = what + " '" + name + "' is not a path inside the assets folder";
        return false;
    }
    switch (ReadTextFile(path, text)) {
        case TextFileStatus::Ok: return true;
        case TextFileStatus::NotFound: error = what + " '" + name + "' not found in " + root(); break;
        case TextFileStatus::Unreadable: error = what + " '" + name + "' cannot be read"; break;
    }
    return false;
}

const std::string& Assets::root() {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    return s.root;
}

void Assets::setRoot(std::string dir) {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    s.root = std::move(dir);
    s.cache.clear();  // names now mean other files
}

const std::string& Assets::bakedRoot() {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    return s.bakedRoot;
}

void Assets::setBakedRoot(std::string dir) {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    s.bakedRoot = std::move(dir);
    s.cache.clear();
}

// The root wins when both folders have the file. When neither has it, the path under the root is
// returned, so a non-empty result doesn't mean the file exists.
std::string Assets::PathOf(const std::string& name) {
    std::string n = NormalName(name);
    if (n.empty()) return {};
    fs::path source = fs::path(root()) / n;
    const std::string& baked = bakedRoot();
    // With an error code, exists reports a failed check as false instead of throwing.
    std::error_code ec;
    if (!baked.empty() && !fs::exists(source, ec)) {
        fs::path built = fs::path(baked) / n;
        if (fs::exists(built, ec)) return built.string();
    }
    return source.string();
}

void Assets::RegisterLoader(const std::string& assetClass, Loader loader) {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    // Replaces an earlier loader of the same class; assets already cached from that one stay until
    // the cache is cleared.
    s.loaders[assetClass] = std::move(loader);
}

bool Assets::HasLoader(const std::string& assetClass) {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    return s.loaders.count(assetClass) != 0;
}

std::shared_ptr<Asset> Assets::LoadUntyped(const std::string& assetClass, const std::string& name, std::string& error) {
    std::string n = NormalName(name);
    if (n.empty()) {
        error = "asset name '" + name + "' is not a path inside the assets folder";
        return nullptr;
    }
    AssetState& s = state();
    Loader loader;
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.cache.find({assetClass, n}); it != s.cache.end()) return it->second;
        auto l = s.loaders.find(assetClass);
        if (l == s.loaders.end()) {
            error = "no loader for assets of class " + assetClass;
            return nullptr;
        }
        // Copied so it can be called after the lock is released, even if another thread registers
        // a replacement. The mutex is not recursive, so a loader that loads another asset would
        // deadlock if it were still held.
        loader = l->second;
    }
    // Loaders may load other assets, so the lock is not held while one runs.
    std::string err;
    std::shared_ptr<Asset> a = loader(n, err);
    // Failures are not cached, so the next request runs the loader again. The loader's own message
    // is preferred over the general one.
    if (!a) {
        error = err.empty() ? assetClass + " '" + name + "' could not be loaded" : err;
        return nullptr;
    }
    // Named before it enters the cache, so no other thread can find it there without a name.
    a->assetName = n;
    std::lock_guard lock(s.mutex);
    // emplace keeps an entry that is already there, so callers that raced share the first object
    // and the later one is dropped.
    auto [it, inserted] = s.cache.emplace(std::make_pair(assetClass, n), a);
    return it->second;  // another thread may have loaded it meanwhile
}

void Assets::ClearCache() {
    AssetState& s = state();
    std::lock_guard lock(s.mutex);
    s.cache.clear();
}

}  // namespace eng
