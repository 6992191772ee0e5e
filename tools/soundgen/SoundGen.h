// The sound tool as a library: recipe file in, sound file out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/Synth.h"

namespace soundgen {

enum class FileFormat { Wav, Ogg };

// The format a file name asks for (by extension, case-blind). False when it
// is neither .wav nor .ogg.
bool FormatOfPath(const std::string& path, FileFormat& format);

// Recipe text -> encoded sound. `source` names the recipe in errors.
bool BakeText(const std::string& recipeText, const std::string& source, FileFormat format, float oggQuality,
              std::vector<uint8_t>& out, std::string& error);

// Reads the recipe at `recipePath` and writes `outPath`; the format comes
// from the output's extension.
bool BakeFile(const std::string& recipePath, const std::string& outPath, float oggQuality, std::string& error);

}  // namespace soundgen
