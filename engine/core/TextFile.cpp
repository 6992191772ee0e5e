/*
 * Loads whole files as raw bytes, replaces files by writing a neighbour and renaming it, and
 * shortens JSON error texts. Failures come back as a status or message.
 */
#include "engine/core/TextFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {

TextFileStatus ReadTextFile(const std::string& path, std::string& text) {
    // With an error code the check does not throw; a failed query also ends as NotFound.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return TextFileStatus::NotFound;
    std::ifstream in(path, std::ios::binary);
    if (!in) return TextFileStatus::Unreadable;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return TextFileStatus::Unreadable;
    text = std::move(ss).str();
    return TextFileStatus::Ok;
}

bool WriteTextFileAtomic(const std::string& path, const std::string& text, std::string& error) {
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered bytes out now, so a write error shows in the stream state tested next.
        out.flush();
        if (!out) {
            error = "cannot write " + tmp;
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // The message is built before the cleanup below, which overwrites ec.
        error = "cannot replace " + path + ": " + ec.message();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::string JsonErrorMessage(const std::exception& e) {
    std::string s = e.what();
    if (!s.empty() && s[0] == '[')
        if (auto p = s.find("] "); p != std::string::npos) s.erase(0, p + 2);
    return s;
}

}  // namespace eng
