// Clip loading: format detection, WAV through SDL's reader, OGG length from
// the Ogg pages, and the "AudioClip" asset loader.

#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/TextFile.h"
#include "engine/scene/Validator.h"

namespace eng {

namespace {

uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ReadLE64(const uint8_t* p) { return uint64_t(ReadLE32(p)) | uint64_t(ReadLE32(p + 4)) << 32; }

bool StartsWith(const std::vector<uint8_t>& b, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
}

struct ClipInfo {
    int frequency = 0;
    int channels = 0;
    int64_t samples = 0;
};

// SDL decodes every WAV encoding it knows (PCM, float, ADPCM, A-law, mu-law)
// without the audio subsystem, so this works with no device.
bool ReadWav(const std::vector<uint8_t>& bytes, ClipInfo& info, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("cannot be read: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = std::string("is not a readable WAV file: ") + SDL_GetError();
        return false;
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    SDL_FreeWAV(buf);
    if (spec.freq <= 0 || frameBytes <= 0) {
        error = "has no sample rate or channels";
        return false;
    }
    info.frequency = spec.freq;
    info.channels = spec.channels;
    info.samples = len / static_cast<Uint32>(frameBytes);
    return true;
}

// An Ogg page: "OggS", version 0, header type, granule position (64 bits),
// serial, sequence, checksum, segment count, segment table, then data.
struct OggPage {
    uint8_t headerType = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    std::size_t dataAt = 0;    // offset of the page's data
    std::size_t dataSize = 0;  // bytes of data
};

bool ParseOggPage(const std::vector<uint8_t>& b, std::size_t at, OggPage& page) {
    if (!StartsWith(b, at, "OggS") || b.size() < at + 27 || b[at + 4] != 0) return false;
    const uint8_t* p = b.data() + at;
    const std::size_t segments = p[26];
    if (b.size() < at + 27 + segments) return false;
    std::size_t size = 0;
    for (std::size_t i = 0; i < segments; ++i) size += p[27 + i];
    page.headerType = p[5];
    page.granule = ReadLE64(p + 6);
    page.serial = ReadLE32(p + 14);
    page.dataAt = at + 27 + segments;
    page.dataSize = size;
    return page.dataAt + size <= b.size();
}

// The first page carries the Vorbis identification header (channels, rate);
// the granule position of the stream's last complete page is its length in
// sample frames.
bool ReadOgg(const std::vector<uint8_t>& bytes, ClipInfo& info, std::string& error) {
    OggPage first;
    if (!ParseOggPage(bytes, 0, first)) {
        error = "has a damaged first Ogg page";
        return false;
    }
    if (first.dataSize < 30 || !StartsWith(bytes, first.dataAt, "\x01vorbis")) {
        error = StartsWith(bytes, first.dataAt, "OpusHead") ? "is an Opus stream; clips must be Ogg Vorbis"
                                                           : "has no Vorbis identification header";
        return false;
    }
    const uint8_t* id = bytes.data() + first.dataAt;
    info.channels = id[11];
    const uint32_t rate = ReadLE32(id + 12);
    if (info.channels == 0 || rate == 0 || rate > 1000000) {
        error = "has a Vorbis header without channels or sample rate";
        return false;
    }
    info.frequency = static_cast<int>(rate);
    constexpr uint64_t kNoGranule = ~uint64_t(0);  // no packet ends on the page
    for (std::size_t at = bytes.size() >= 27 ? bytes.size() - 27 : 0;; --at) {
        OggPage page;
        if (ParseOggPage(bytes, at, page) && page.serial == first.serial && page.granule != kNoGranule && at > 0) {
            if (page.granule > uint64_t(std::numeric_limits<int64_t>::max())) {
                error = "has an impossible granule position";
                return false;
            }
            info.samples = static_cast<int64_t>(page.granule);
            return true;
        }
        if (at == 0) break;
    }
    error = "has no complete audio page";
    return false;
}

std::shared_ptr<Asset> LoadClipAsset(const std::string& name, std::string& error) {
    std::string text;
    if (!Assets::ReadFile(name, "audio clip", text, error)) return nullptr;
    return AudioClip::FromMemory(std::vector<uint8_t>(text.begin(), text.end()), "audio clip '" + name + "'", error);
}

// Sound files in the assets folder are checked by the validator even when
// no scene names them yet.
const bool g_registered = [] {
    Assets::RegisterLoader(AudioClip::kAssetClass, &LoadClipAsset);
    Validator::RegisterDataAsset(".wav", AudioClip::kAssetClass);
    Validator::RegisterDataAsset(".ogg", AudioClip::kAssetClass);
    return true;
}();

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromMemory(std::vector<uint8_t> bytes, const std::string& what, std::string& error) {
    ClipInfo info;
    Format format = Format::Wav;
    std::string why;
    bool ok = false;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        why = "is too large";  // SDL reads memory of int size
    } else if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) {
        format = Format::Wav;
        ok = ReadWav(bytes, info, why);
    } else if (StartsWith(bytes, 0, "OggS")) {
        format = Format::Ogg;
        ok = ReadOgg(bytes, info, why);
    } else {
        why = bytes.empty() ? "is empty" : "is neither a WAV nor an OGG file";
    }
    if (ok && info.samples <= 0) {
        ok = false;
        why = "has no samples";
    }
    if (!ok) {
        error = what + " " + why;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->format_ = format;
    clip->frequency_ = info.frequency;
    clip->channels_ = info.channels;
    clip->samples_ = info.samples;
    clip->lengthSeconds_ = static_cast<double>(info.samples) / info.frequency;
    clip->data_ = std::move(bytes);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path, std::string& error) {
    std::string text;
    switch (ReadTextFile(path, text)) {
        case TextFileStatus::Ok: break;
        case TextFileStatus::NotFound: error = "audio file '" + path + "' not found"; return nullptr;
        case TextFileStatus::Unreadable: error = "audio file '" + path + "' cannot be read"; return nullptr;
    }
    return FromMemory(std::vector<uint8_t>(text.begin(), text.end()), "audio file '" + path + "'", error);
}

}  // namespace eng
