/*
 * Checks and reads single JSON values for the data assets, and holds the parsing and registration
 * steps that need no template. Each reader tests the JSON type first, then either writes its
 * output and returns true or goes through Fail, which builds the message and returns false. A
 * caller can therefore chain checks and stop at the first false, with error describing that one
 * problem.
 */
#include "engine/anim/JsonAsset.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/TextFile.h"
#include "engine/scene/Serialize.h"
#include "engine/scene/Validator.h"

namespace eng {

// An empty where means the top level of the file, and its part of the message is left out along
// with the colon.
bool JsonMemberReader::Fail(const std::string& where, const std::string& message) {
    error = file + ": " + (where.empty() ? "" : where + ": ") + message;
    return false;
}

bool JsonMemberReader::Members(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(where, "expected an object, found " + DescribeJson(j));
    for (const auto& [k, v] : j.items()) {
        // k is a std::string, so this compares text and not pointers. The first unknown member
        // ends the check.
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return k == a; }) == allowed.end()) {
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            return Fail(where, "unknown member '" + k + "' (expected " + list + ")");
        }
    }
    return true;
}

bool JsonMemberReader::Number(const Json& j, const std::string& where, float& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) return Fail(where, "expected a number, found " + DescribeJson(j));
    out = static_cast<float>(j.get<double>());
    return true;
}

bool JsonMemberReader::String(const Json& j, const std::string& where, std::string& out) {
    if (!j.is_string()) return Fail(where, "expected a string, found " + DescribeJson(j));
    out = j.get<std::string>();
    return true;
}

bool JsonMemberReader::Bool(const Json& j, const std::string& where, bool& out) {
    if (!j.is_boolean()) return Fail(where, "expected true or false, found " + DescribeJson(j));
    out = j.get<bool>();
    return true;
}

bool JsonMemberReader::OptionalArray(const Json& parent, const char* key, const std::string& where) {
    // The contains test has to come first: operator[] on a const Json must not be given a missing
    // key.
    if (parent.contains(key) && !parent[key].is_array())
        return Fail(where, "expected an array, found " + DescribeJson(parent[key]));
    return true;
}

namespace detail {

bool ParseJsonAssetText(std::string_view text, const std::string& file, Json& out, std::string& error) {
    try {
        // parse reports bad input by throwing, so out is assigned only when the whole text was
        // valid.
        out = Json::parse(text);
    } catch (const std::exception& e) {
        error = file + ": not valid JSON: " + JsonErrorMessage(e);
        return false;
    }
    return true;
}

void RegisterJsonDataAsset(const char* assetClass, Assets::Loader loader, const char* suffix) {
    Assets::RegisterLoader(assetClass, std::move(loader));
    // Both registrations use the same class string, which ties files with this suffix to the
    // loader above.
    Validator::RegisterDataAsset(suffix, assetClass);
}

}  // namespace detail
}  // namespace eng
