#include "engine/platform/Prefs.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Text.h"

// Durability: the store runs SQLite in WAL mode with synchronous=FULL and
// autocommit, so each Set is its own transaction, and the commit (an append
// to prefs.sqlite-wal followed by fsync) is on disk when the call returns. A
// killed process leaves either the whole commit or none of it in the log, and
// SQLite replays the log on the next open. WAL was chosen over the rollback
// journal because a commit costs one fsync of one file instead of writing and
// syncing a journal, the database and the directory each time, which matters
// for a game that saves after every level and setting change.

namespace eng {

namespace {

using Value = std::variant<int, float, std::string>;

const char* TypeName(const Value& v) {
    switch (v.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

struct Store {
    std::mutex mutex;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::string path;
    bool degraded = false;
    bool writeFailing = false;  // the last write to the file failed (logged once)
    std::map<std::string, Value, std::less<>> values;
};

Store& S() {
    static Store s;
    return s;
}

void CloseDb(Store& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    sqlite3_finalize(s.removeAll);
    s.upsert = s.remove = s.removeAll = nullptr;
    if (s.db) sqlite3_close(s.db);  // also checkpoints and removes the -wal file
    s.db = nullptr;
    s.path.clear();
}

// Back to an empty in-memory store. Caller holds the mutex.
void Reset(Store& s) {
    CloseDb(s);
    s.values.clear();
    s.degraded = false;
    s.writeFailing = false;
}

// Runs a statement without parameters; on failure sets `error`.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// The single text result of a pragma, or nullopt with `error` set.
std::optional<std::string> PragmaText(sqlite3* db, const char* sql, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    std::optional<std::string> out;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return out;
}

// The first problem `PRAGMA quick_check` reports; empty when the file is sound.
std::string QuickCheck(sqlite3* db) {
    std::string error;
    std::optional<std::string> first = PragmaText(db, "PRAGMA quick_check", error);
    if (!first) return error.empty() ? "integrity check failed" : error;
    if (*first == "ok") return {};
    return first->empty() ? "integrity check failed" : *first;
}

bool TableExists(sqlite3* db, bool& exists, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1, &st,
                           nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(st);
    exists = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool LoadValues(sqlite3* db, std::map<std::string, Value, std::less<>>& out, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::string_view type = t ? t : "";
        if (type == "int") {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < INT32_MIN || v > INT32_MAX) {
                Debug::LogWarning("Preferences: ignoring key '" + key + "': integer out of range");
                continue;
            }
            out[key] = static_cast<int>(v);
        } else if (type == "float") {
            out[key] = static_cast<float>(sqlite3_column_double(st, 2));
        } else if (type == "string") {
            const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            out[key] = std::string(v ? v : "", static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        } else {
            Debug::LogWarning("Preferences: ignoring key '" + key + "' of unknown type '" + std::string(type) + "'");
        }
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// `what` names the write for the error line; only called when it failed.
template <class What>
void ReportWrite(Store& s, bool ok, What what) {
    if (ok) {
        if (s.writeFailing) Debug::Log("Preferences: writing to '" + s.path + "' works again");
        s.writeFailing = false;
        return;
    }
    if (!s.writeFailing) {
        Debug::LogError("Preferences: cannot write " + what() + " to '" + s.path + "': " +
                        sqlite3_errmsg(s.db) + "; the value is kept in memory only");
    }
    s.writeFailing = true;
    s.degraded = true;
}

// Runs a prepared write with its parameters already bound.
bool StepWrite(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

void Set(std::string_view key, Value value) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) {
        sqlite3_stmt* st = s.upsert;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, TypeName(value), -1, SQLITE_STATIC);
        if (auto* i = std::get_if<int>(&value)) sqlite3_bind_int64(st, 3, *i);
        else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *f);
        else {
            const std::string& str = std::get<std::string>(value);
            sqlite3_bind_text(st, 3, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
        }
        ReportWrite(s, StepWrite(st), [&] { return "key '" + std::string(key) + "'"; });
    }
    auto it = s.values.find(key);
    if (it != s.values.end()) it->second = std::move(value);
    else s.values.emplace(std::string(key), std::move(value));
}

template <class T>
std::optional<T> Get(std::string_view key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}

}  // namespace

bool Prefs::HasKey(std::string_view key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.values.find(key) != s.values.end();
}

int Prefs::GetInt(std::string_view key, int def) { return Get<int>(key).value_or(def); }
float Prefs::GetFloat(std::string_view key, float def) { return Get<float>(key).value_or(def); }
std::string Prefs::GetString(std::string_view key, std::string def) {
    auto v = Get<std::string>(key);
    return v ? std::move(*v) : std::move(def);
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void Prefs::DeleteKey(std::string_view key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) {
        sqlite3_bind_text(s.remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        ReportWrite(s, StepWrite(s.remove), [&] { return "the deletion of key '" + std::string(key) + "'"; });
    }
    auto it = s.values.find(key);
    if (it != s.values.end()) s.values.erase(it);
}

void Prefs::DeleteAll() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) ReportWrite(s, StepWrite(s.removeAll), [] { return std::string("the deletion of every key"); });
    s.values.clear();
}

void Prefs::Save() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::vector<std::pair<std::string, Json>> Prefs::All() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<std::pair<std::string, Json>> out;
    out.reserve(s.values.size());
    for (const auto& [key, value] : s.values) {
        Json j;
        if (auto* i = std::get_if<int>(&value)) j = *i;
        // Through the shortest text, so 0.1f dumps as 0.1 rather than 0.10000000149011612.
        else if (auto* f = std::get_if<float>(&value)) j = FloatForJson(*f);
        else j = std::get<std::string>(value);
        out.emplace_back(key, std::move(j));
    }
    return out;
}

bool PrefsStore::Open(const std::string& dir) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Reset(s);

    const std::string file = (std::filesystem::path(dir) / "prefs.sqlite").string();
    auto fail = [&](const std::string& why) {
        Debug::LogError("Preferences: cannot use '" + file + "': " + why + "; continuing with " +
                        (s.values.empty() ? "defaults" : "the values read") + " in memory (the file is left untouched)");
        CloseDb(s);
        s.degraded = true;
        return false;
    };

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create the folder: " + ec.message());

    // Opening reads nothing yet; a file that is not a database shows up at
    // the first statement (the integrity check), before anything is written.
    if (sqlite3_open_v2(file.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string why = s.db ? sqlite3_errmsg(s.db) : "out of memory";
        return fail(why);
    }
    sqlite3_extended_result_codes(s.db, 1);
    sqlite3_busy_timeout(s.db, 2000);

    std::string problem = QuickCheck(s.db);
    if (!problem.empty()) return fail("the file is damaged or not a preferences store (" + problem + ")");

    std::string error;
    bool exists = false;
    if (!TableExists(s.db, exists, error)) return fail(error);
    if (exists && !LoadValues(s.db, s.values, error)) {
        s.values.clear();
        return fail("cannot read the stored values (" + error + ")");
    }

    // From here on the file is known to be sound and gets written. If it
    // cannot be written (read-only file, full disk), the values read above
    // stay available in memory.
    auto mode = PragmaText(s.db, "PRAGMA journal_mode=WAL", error);
    if (!mode) return fail("cannot set the journal mode (" + error + ")");
    if (*mode != "wal") Debug::LogWarning("Preferences: '" + file + "' uses journal mode " + *mode + " instead of WAL");
    if (!Exec(s.db, "PRAGMA synchronous=FULL", error) ||
        !Exec(s.db,
              "CREATE TABLE IF NOT EXISTS prefs ("
              " key TEXT PRIMARY KEY NOT NULL,"
              " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
              " value NOT NULL) WITHOUT ROWID",
              error))
        return fail(error);

    const char* upsertSql =
        "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
        " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
    if (sqlite3_prepare_v3(s.db, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(s.db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.remove,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(s.db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &s.removeAll, nullptr) !=
            SQLITE_OK)
        return fail(sqlite3_errmsg(s.db));

    s.path = file;
    return true;
}

void PrefsStore::OpenInMemory() { Close(); }

void PrefsStore::Close() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Reset(s);
}

bool PrefsStore::isDegraded() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.degraded;
}

std::string PrefsStore::path() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return s.path;
}

}  // namespace eng
