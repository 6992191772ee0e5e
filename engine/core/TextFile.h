// Whole-file reads and JSON error texts shared by the loaders.
#pragma once

#include <exception>
#include <string>

namespace eng {

enum class TextFileStatus { Ok, NotFound, Unreadable };

// Reads a regular file whole (bytes as they are). NotFound also covers a
// folder or anything else that is not a regular file.
TextFileStatus ReadTextFile(const std::string& path, std::string& text);

// Writes `text` to `path` through a temporary file beside it and a rename, so a
// reader never sees half a file. On failure returns false with `error` set
// ("cannot write <tmp>" / "cannot replace <path>: <why>") and leaves no temporary.
bool WriteTextFileAtomic(const std::string& path, const std::string& text, std::string& error);

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string JsonErrorMessage(const std::exception& e);

}  // namespace eng
