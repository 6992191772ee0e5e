// Shared pieces of the JSON data assets (clips, controllers): a member reader
// whose errors name the file and the member, and the parse/load/register steps
// every such asset class goes through. An asset class A provides
//   static std::shared_ptr<A> FromJson(const Json&, const std::string& file, std::string& error);
//   static std::shared_ptr<Asset> LoadAsset(const std::string& name, std::string& error);
//   static constexpr const char* kAssetClass;
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

namespace eng {

// Each check fails with `error` = "file: where: message" and returns false.
struct JsonMemberReader {
    const std::string& file;
    std::string& error;

    bool Fail(const std::string& where, const std::string& message);
    // `j` is an object whose members are all in `allowed`.
    bool Members(const Json& j, const std::string& where, std::initializer_list<const char*> allowed);
    bool Number(const Json& j, const std::string& where, float& out);  // finite
    bool String(const Json& j, const std::string& where, std::string& out);
    bool Bool(const Json& j, const std::string& where, bool& out);
    // parent[key] is missing or an array.
    bool OptionalArray(const Json& parent, const char* key, const std::string& where);
};

namespace detail {
// Parses `text`; false with "file: not valid JSON: ..." in `error`.
bool ParseJsonAssetText(std::string_view text, const std::string& file, Json& out, std::string& error);
void RegisterJsonDataAsset(const char* assetClass, Assets::Loader loader, const char* suffix);
}  // namespace detail

template <class A>
std::shared_ptr<A> JsonAssetFromText(std::string_view text, const std::string& file, std::string& error) {
    Json j;
    if (!detail::ParseJsonAssetText(text, file, j, error)) return nullptr;
    return A::FromJson(j, file, error);
}

// Reads asset `name` (named `what` in errors, e.g. "clip file") and builds it.
template <class A>
std::shared_ptr<Asset> LoadJsonAsset(const std::string& name, const char* what, std::string& error) {
    std::string text;
    if (!Assets::ReadFile(name, what, text, error)) return nullptr;
    return JsonAssetFromText<A>(text, name, error);
}

// Registers A's loader and tells the scene validator that files ending in
// `suffix` (".clip.json") are A assets.
template <class A>
bool RegisterJsonAsset(const char* suffix) {
    detail::RegisterJsonDataAsset(A::kAssetClass, &A::LoadAsset, suffix);
    return true;
}

}  // namespace eng
