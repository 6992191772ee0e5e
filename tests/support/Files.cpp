/*
 * Makes and removes temporary folders and moves whole files in and out of memory. A TempDir owns
 * the folder its path names, and an empty path means it owns none; moves and the destructor rely
 * on that. Reads and writes are binary, so bytes pass unchanged.
 */
#include "support/Files.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testkit {

TempDir::TempDir(std::string_view prefix) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so `tmpl` holds the real name afterwards.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a temporary folder " + tmpl + ": " + std::strerror(errno));
    path_ = tmpl;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    // With an error code, remove_all reports a failure there and does not throw out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The source is cleared explicitly so that its destructor does not remove the folder now owned
// here.
TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const fs::path& p, std::string_view bytes) {
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, opening the file fails and the
    // result is false.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Flushing first makes a failed write of buffered bytes show in the result.
    return bool(out.flush());
}

bool WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    return WriteFile(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace testkit
