/*
 * Sends each log line, under one lock, to the console, an optional file and the live captures. The
 * Debug calls only pick a level; LogSystem::Write does the work, and OpenFile reports its own
 * failure through it. A LogCapture adds itself to the shared state when built and removes itself
 * when destroyed, and Write appends to it in between. Two text helpers, for the current exception
 * and for numbered placeholders, stand apart from that state.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>

namespace eng {

namespace {

// One lock guards the console, the file and the capture stack, so lines from
// different threads never interleave and every capture sees whole lines.
struct LogState {
    // Not recursive: code that holds it must not call Write, directly or through Debug.
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string filePath;
    bool console = true;
    // Not owned; each capture takes its own pointer out in its destructor.
    std::vector<LogCapture*> captures;  // innermost last
};

LogState& State() {
    // Function-local so logging works from static initialisers of any file.
    static LogState s;
    return s;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "[info] ";
        case LogLevel::Warning: return "[warn] ";
        case LogLevel::Error: return "[error] ";
    }
    return "[info] ";
}

void WriteLine(std::FILE* to, const char* prefix, std::string_view message) {
    std::fputs(prefix, to);
    // Written by length, because a string_view need not end in a null character.
    std::fwrite(message.data(), 1, message.size(), to);
    std::fputc('\n', to);
}

}  // namespace

void Debug::Log(std::string_view message) { LogSystem::Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { LogSystem::Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { LogSystem::Write(LogLevel::Error, message); }

void LogSystem::OpenFile(const std::string& path) {
    LogState& s = State();
    // Set under the lock but reported after the inner scope has released it, since Write takes the
    // same mutex.
    std::string failed;
    {
        std::lock_guard lock(s.mutex);
        // The old file is closed first, so an empty path or a failed open leaves no file in use.
        if (s.file) {
            std::fclose(s.file);
            s.file = nullptr;
            s.filePath.clear();
        }
        if (path.empty()) return;
        s.file = std::fopen(path.c_str(), "a");
        if (s.file) s.filePath = path;
        else failed = path;
    }
    if (!failed.empty()) Write(LogLevel::Error, "Cannot open the log file '" + failed + "'; logging to the console only");
}

void LogSystem::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.filePath.clear();
}

void LogSystem::SetConsoleEnabled(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void LogSystem::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* prefix = Prefix(level);
    if (s.console) {
        std::FILE* to = level == LogLevel::Info ? stdout : stderr;
        WriteLine(to, prefix, message);
        std::fflush(to);
    }
    if (s.file) {
        WriteLine(s.file, prefix, message);
        // Flushed per line so the log survives a crash right after it.
        std::fflush(s.file);
    }
    // Each capture stores its own copy of the text, as message is only a view of the caller's
    // memory.
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(message)});
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Captures normally end innermost first, but any order is safe.
    auto it = std::find(s.captures.begin(), s.captures.end(), this);
    if (it != s.captures.end()) s.captures.erase(it);
}

bool LogCapture::Contains(std::string_view text) const {
    // Write on another thread may be appending to lines_, so the search holds the log lock.
    std::lock_guard lock(State().mutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

bool LogCapture::ContainsError(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
        return l.level == LogLevel::Error && l.text.find(text) != std::string::npos;
    });
}

std::string CurrentExceptionText() {
    try {
        // Rethrows the current exception to sort it by type. With no exception being handled, a
        // bare throw ends the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        // Tested before placeholders, so "{{0}}" comes out as "{0}" and no argument is inserted.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;  // "{{" and "}}" are escaped braces
            i += 2;
            continue;
        }
        if (c == '{') {
            // "{n}": a positional argument; anything else stays as written.
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false, overflow = false;
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
                index = index * 10 + static_cast<size_t>(pattern[j] - '0');
                // The flag stays set once raised, so a long run of digits that wraps index around
                // cannot pass for a valid argument number.
                if (index > 1000000) overflow = true;
                digits = true;
                ++j;
            }
            // With the single argument "3", "{0} of {1}" becomes "3 of {1}": index 1 is out of
            // range, so its brace is copied below and scanning goes on from the next character.
            if (digits && !overflow && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
                out += args[index];
                i = j + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace eng
