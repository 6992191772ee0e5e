// The device key-value store: the player's progress and settings.
//
// Prefs is what the game calls; PrefsStore says where the values live. With
// a store opened on a folder, every Set/Delete is committed to prefs.sqlite
// (SQLite) before it returns, so a crash or a kill at any moment loses at
// most the write in flight. Reads come from an in-memory copy. Without a
// store (or when the file cannot be used) the same calls work in memory only.
//
// A key holds one type at a time: an int, a float or a string. Reading it as
// another type gives the default; setting it as another type replaces it.
//
// Main thread only, though every call is guarded by a lock.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

using Json = nlohmann::json;

struct Prefs {
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string def = {});
    static void SetString(std::string_view key, std::string_view value);
    static float GetFloat(std::string_view key, float def = 0);
    static void SetFloat(std::string_view key, float value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every write is already durable; this only folds the write-ahead log
    // back into the main file (the moment the game goes to the background).
    static void Save();
    // Every key with its value, sorted by key (for state dumps).
    static std::vector<std::pair<std::string, Json>> All();
};

class PrefsStore {
public:
    // Opens (or creates) prefs.sqlite in `dir`, creating the folder. Returns
    // false when the file cannot be used: the error is logged with the file's
    // name, the file is left exactly as it is, and Prefs carries on in memory
    // with defaults (isDegraded() is then true).
    static bool Open(const std::string& dir);
    // Drops any file store and works in memory, starting empty.
    static void OpenInMemory();
    // Closes the file store; Prefs then works in memory, starting empty.
    static void Close();
    // The last Open failed, or a write to the file failed since.
    static bool isDegraded();
    // The file in use; empty when working in memory.
    static std::string path();
};

}  // namespace eng
