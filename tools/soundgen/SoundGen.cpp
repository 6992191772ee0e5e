// Recipe file to sound file.

#include "tools/soundgen/SoundGen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/soundgen/AudioFile.h"

namespace soundgen {

// Joins the stages of the tool: recipe text is parsed, rendered to samples, encoded and written.
// The text stage works in memory alone, and the file stage wraps it with reading and writing. Each
// stage stops at the first failure and passes one error string up.
bool FormatOfPath(const std::string& path, FileFormat& format) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    // std::tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "wav") format = FileFormat::Wav;
    else if (ext == "ogg") format = FileFormat::Ogg;
    else return false;
    return true;
}

bool BakeText(const std::string& recipeText, const std::string& source, FileFormat format, float oggQuality,
              std::vector<uint8_t>& out, std::string& error) {
    // The parser puts `source` into its error itself; the later stages do not, so theirs goes
    // through `why` and is prefixed here.
    auto recipe = ParseRecipe(recipeText, source, error);
    if (!recipe) return false;
    Rendered sound;
    std::string why;
    if (!Render(*recipe, sound, why)) {
        error = source + ": " + why;
        return false;
    }
    if (format == FileFormat::Wav) {
        out = EncodeWav16(sound.samples, sound.sampleRate);
        return true;
    }
    if (!EncodeOggVorbis(sound.samples, sound.sampleRate, oggQuality, out, why)) {
        error = source + ": " + why;
        return false;
    }
    return true;
}

bool BakeFile(const std::string& recipePath, const std::string& outPath, float oggQuality, std::string& error) {
    FileFormat format;
    // Checked first, so a wrong output name fails before any rendering.
    if (!FormatOfPath(outPath, format)) {
        error = outPath + ": the output must end in .wav or .ogg";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(recipePath, ec)) {
        error = recipePath + ": no such recipe file";
        return false;
    }
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) {
        error = recipePath + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    // Nothing is written until encoding has succeeded, so a faulty recipe leaves an earlier output
    // file in place.
    if (!BakeText(text.str(), recipePath, format, oggQuality, bytes, error)) return false;
    return WriteFileAtomically(outPath, bytes, error);
}

}  // namespace soundgen
