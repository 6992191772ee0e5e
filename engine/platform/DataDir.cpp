/*
 * Works out which folder holds the player's data and creates it on request. An override kept
 * behind a mutex wins and is used as given, even when relative; otherwise the environment decides,
 * then the user database. Path builds on Resolve and is the step that touches the disk. An empty
 * string means failure throughout, so callers must test for it.
 */
#include "engine/platform/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

namespace {

struct DataDirState {
    std::mutex mutex;
    std::string override;
};

DataDirState& State() {
    static DataDirState s;
    return s;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    // No $HOME (started from a service or a bare environment): ask the user database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size. The entry's
    // strings live in this buffer, so pw_dir must be copied into the returned string before the
    // buffer goes.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A lookup that finds no entry also returns 0, with found left null, so both are tested.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return {};
}

}  // namespace

void DataDir::SetOverride(const std::string& dir) {
    DataDirState& s = State();
    std::lock_guard lock(s.mutex);
    s.override = dir;
}

std::string DataDir::Resolve() {
    {
        DataDirState& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.override.empty()) return s.override;
    }
    // The base directory rules ignore a relative XDG_DATA_HOME.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return (std::filesystem::path(xdg) / "pocket-puzzles").string();
    std::string home = HomeDir();
    if (home.empty()) return {};
    return (std::filesystem::path(home) / ".local" / "share" / "pocket-puzzles").string();
}

std::string DataDir::Path() {
    std::string dir = Resolve();
    if (dir.empty()) {
        Debug::LogError("No data folder: neither XDG_DATA_HOME nor a home folder is known; use --data-dir");
        return {};
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The || stops at a creation error, so is_directory cannot overwrite ec before the message is
    // built.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        Debug::LogError("Cannot create the data folder '" + dir + "': " + (ec ? ec.message() : "not a directory"));
        return {};
    }
    return dir;
}

}  // namespace eng
