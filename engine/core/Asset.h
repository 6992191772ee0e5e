// Assets: shared, immutable-by-convention resources (sprites, clips, curves,
// controllers, text) that scene data names by a string. Each asset class
// registers one loader; loaded assets are cached by name.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

class Asset {
public:
    virtual ~Asset() = default;
    std::string assetName;  // the name scene data used to load it
};

// Specialise for each asset class: static const char* ClassName();
// The default uses A::kAssetClass.
template <class A>
struct AssetTraits {
    static const char* ClassName() { return A::kAssetClass; }
};

// A plain text or JSON file under the assets folder.
class TextAsset : public Asset {
public:
    static constexpr const char* kAssetClass = "TextAsset";
    std::string text;
};

class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& name, std::string& error)>;

    // The folder asset names are relative to.
    static const std::string& root();
    static void setRoot(std::string dir);
    // The build's baked assets (atlases, sounds made by the tools), searched
    // for a name that is not under the root. Empty: none.
    static const std::string& bakedRoot();
    static void setBakedRoot(std::string dir);
    // Absolute path of an asset file: under the root, else under the baked
    // root when it is there; empty when `name` escapes the folders.
    static std::string PathOf(const std::string& name);
    // The name relative to the root with "." and ".." resolved ("a/./b/../c" -> "a/c");
    // empty when it is absolute, empty or climbs out of the root.
    static std::string NormalName(const std::string& name);
    // Reads the file of asset `name` into `text` (bytes as they are). False
    // with `error` naming it as `what` ("clip file", "audio clip", ...) when
    // the name escapes the folders or the file is missing or unreadable.
    static bool ReadFile(const std::string& name, const std::string& what, std::string& text, std::string& error);

    static void RegisterLoader(const std::string& assetClass, Loader loader);
    static bool HasLoader(const std::string& assetClass);

    template <class A>
    static std::shared_ptr<A> Load(const std::string& name, std::string& error) {
        auto a = LoadUntyped(AssetTraits<A>::ClassName(), name, error);
        return std::static_pointer_cast<A>(a);
    }
    static std::shared_ptr<Asset> LoadUntyped(const std::string& assetClass, const std::string& name, std::string& error);
    static void ClearCache();
};

}  // namespace eng
