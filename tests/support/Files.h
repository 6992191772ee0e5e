// Files for tests: a temporary folder that is removed afterwards, and whole-
// file reads and writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// A new, empty folder under the system's temporary folder, named
// "<prefix>-XXXXXX" (unique in the machine), removed with all it holds when
// the object goes. Not copyable; movable.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "pp-test");
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }
    operator const std::filesystem::path&() const { return path_; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A file's bytes ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& p);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p);
// Writes `bytes` to `p`, creating the folders above it; false when it cannot.
bool WriteFile(const std::filesystem::path& p, std::string_view bytes);
bool WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

}  // namespace testkit
