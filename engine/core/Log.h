// The engine log: info and error lines to the console and to log.txt in the
// data directory. Tests capture lines with LogCapture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct Debug {
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
};

class LogSystem {
public:
    // Also write every line to `path` (appending). Empty path: console only.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    static void SetConsoleEnabled(bool on);
    static void Write(LogLevel level, std::string_view message);
};

// Collects every line written while it lives (nesting allowed).
class LogCapture {
public:
    struct Line { LogLevel level; std::string text; };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    bool Contains(std::string_view text) const;       // any line containing text
    bool ContainsError(std::string_view text) const;  // an error line containing text
    void Clear() { lines_.clear(); }

private:
    friend class LogSystem;
    std::vector<Line> lines_;
};

// Inside a catch block: the message of the exception being handled
// ("unknown exception" for one that is not a std::exception).
std::string CurrentExceptionText();

// "{0} of {1}" formatting with positional arguments, as the game's log texts use.
std::string Format(std::string_view pattern, const std::vector<std::string>& args);
template <class... A>
std::string Format(std::string_view pattern, const A&... args);

}  // namespace eng

#include "engine/core/LogFormat.inl"
