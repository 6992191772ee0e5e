// Audio clips: WAV and OGG lengths from the file data (no device needed),
// broken files, and loading through the assets (baked sounds included).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Asset.h"
#include "engine/scene/Validator.h"
#include "support/Files.h"
#include "support/ScopedGlobals.h"
#include "support/ToneClip.h"
#include "tools/soundgen/AudioFile.h"
#include "tools/soundgen/SoundGen.h"

using namespace eng;

namespace {

// Encodes short generated tones as WAV and Ogg Vorbis bytes and checks what the engine's clip
// loader makes of them. The first tests decode straight from memory, both intact files and
// deliberately damaged ones. The fixture tests write the same kind of bytes into a temporary
// folder and load them by asset name, so the two asset roots, the wording of the errors and the
// validator are exercised as well. The last test uses no fixture and loads sounds from the default
// roots.
std::vector<float> Tone(std::size_t n) { return testkit::ToneSamples(n, 0.5f, 0.07); }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(AudioClipTest, LengthComesFromTheDecodedData) {
    struct Case { soundgen::FileFormat format; int rate; std::size_t samples; };
    const Case cases[] = {
        {soundgen::FileFormat::Wav, 44100, 22050},
        {soundgen::FileFormat::Wav, 8000, 1},
        {soundgen::FileFormat::Ogg, 44100, 30000},
        {soundgen::FileFormat::Ogg, 22050, 70001},  // several audio pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.samples) + " samples");
        std::vector<uint8_t> file;
        std::string error;
        // The WAV encoder returns its bytes directly, while the Ogg encoder can fail and explains
        // why in `error`, so only that branch asserts.
        if (c.format == soundgen::FileFormat::Wav) file = soundgen::EncodeWav16(Tone(c.samples), c.rate);
        else ASSERT_TRUE(soundgen::EncodeOggVorbis(Tone(c.samples), c.rate, 0.3f, file, error)) << error;
        auto clip = AudioClip::FromMemory(file, "clip", error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->format(), c.format == soundgen::FileFormat::Wav ? AudioClip::Format::Wav : AudioClip::Format::Ogg);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->channels(), 1);
        // The sample count must be exact. The one-sample WAV would expose a loader that rounds
        // short clips down to nothing.
        EXPECT_EQ(clip->samples(), static_cast<int64_t>(c.samples));
        // Length is samples divided by rate: 22050 / 44100 gives 0.5 s, and 1 / 8000 gives
        // 0.000125 s.
        EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(c.samples) / c.rate);
        // The clip keeps the encoded file as it was given, not the decoded samples.
        EXPECT_EQ(clip->fileData(), file);
    }
}

TEST(AudioClipTest, BrokenFilesAreClearErrors) {
    const std::vector<uint8_t> wav = soundgen::EncodeWav16(Tone(1000), 8000);
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(soundgen::EncodeOggVorbis(Tone(20000), 22050, 0.3f, ogg, error)) << error;

    std::vector<uint8_t> noData = wav;  // header says 0 bytes of samples
    // A plain PCM WAV header takes 44 bytes and ends with the four-byte size of the data chunk, at
    // offsets 40 to 43. Cutting here and clearing that size leaves a well-formed file with nothing
    // to play.
    noData.resize(44);
    noData[40] = noData[41] = noData[42] = noData[43] = 0;
    std::vector<uint8_t> badFormat = wav;
    // Offset 20 is the low byte of the format tag, which is 1 for PCM. The rest of the file stays
    // valid, so the encoding alone causes the refusal.
    badFormat[20] = 0x55;  // an encoding SDL does not know
    std::vector<uint8_t> opus = ogg;
    // The first Ogg page has a 27-byte header and a one-entry segment table, so its packet starts
    // at offset 28. The codec's signature sits there, and replacing it turns the stream's declared
    // type into Opus.
    std::copy_n("OpusHead", 8, opus.begin() + 28);
    // The opening page with the Vorbis identification packet takes 58 bytes, so 200 bytes reach
    // into the later header packets but hold no whole page of audio.
    const std::vector<uint8_t> oggHeadersOnly(ogg.begin(), ogg.begin() + 200);

    struct Case { const char* name; std::vector<uint8_t> bytes; const char* expected; };
    const std::vector<Case> cases = {
        {"empty", {}, "is empty"},
        {"text", Bytes("hello, I am not a sound"), "is neither a WAV nor an OGG file"},
        {"truncated WAV", std::vector<uint8_t>(wav.begin(), wav.begin() + 30), "is not a readable WAV file"},
        {"unknown WAV encoding", badFormat, "is not a readable WAV file"},
        {"WAV without samples", noData, "has no samples"},
        {"damaged Ogg page", Bytes("OggS\x01rest"), "has a damaged first Ogg page"},
        {"Opus", opus, "is an Opus stream"},
        {"Ogg headers only", oggHeadersOnly, "has no complete audio page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(AudioClip::FromMemory(c.bytes, "audio clip 'x.wav'", err), nullptr);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the caller's description of the clip.
        EXPECT_EQ(err.rfind("audio clip 'x.wav' ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

class AudioClipAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both folders must exist before a test writes, because opening an output stream does not
        // create missing directories.
        std::filesystem::create_directories(dir_ / "source" / "audio");
        std::filesystem::create_directories(dir_ / "baked" / "audio");
        Assets::setRoot((dir_ / "source").string());
        Assets::setBakedRoot((dir_ / "baked").string());
    }
    // `p` is relative to the temporary folder. The stream closes when the function returns, so the
    // whole file is on disk before a test loads it.
    void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
        std::ofstream f(dir_ / p, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    testkit::TempDir dir_{"pp-audio-assets"};
    // Declared after `dir_`, so it is built after the folder and destroyed before it. It already
    // exists when SetUp points the global roots at the temporary folders.
    testkit::ScopedAssetRoots roots_;
};

TEST_F(AudioClipAssetTest, SourceAssetsComeFirstThenBakedOnes) {
    Write("source/audio/a.wav", soundgen::EncodeWav16(Tone(800), 8000));
    Write("baked/audio/a.wav", soundgen::EncodeWav16(Tone(1600), 8000));  // hidden by the source file
    Write("baked/audio/b.wav", soundgen::EncodeWav16(Tone(2400), 8000));
    std::string error;
    auto a = Assets::Load<AudioClip>("audio/a.wav", error);
    auto b = Assets::Load<AudioClip>("audio/./b.wav", error);
    ASSERT_TRUE(a && b) << error;
    // The source file has 800 samples at 8000 Hz, which is 0.1 s. The baked file of the same name
    // would give 0.2 s, so the length tells which one was loaded.
    EXPECT_FLOAT_EQ(a->length(), 0.1f);
    EXPECT_FLOAT_EQ(b->length(), 0.3f);
    // The clip carries the normalised name, without the `./` that was asked for.
    EXPECT_EQ(b->assetName, "audio/b.wav");
}

TEST_F(AudioClipAssetTest, MissingOrBrokenAssetsNameTheClip) {
    Write("source/audio/broken.ogg", Bytes("OggS but not really"));
    std::string error;
    EXPECT_EQ(Assets::Load<AudioClip>("audio/none.wav", error), nullptr);
    EXPECT_NE(error.find("audio clip 'audio/none.wav' not found"), std::string::npos) << error;
    // `error` still holds the text of the previous load here. Each check looks for different
    // wording, so a stale message cannot satisfy it.
    EXPECT_EQ(Assets::Load<AudioClip>("audio/broken.ogg", error), nullptr);
    EXPECT_NE(error.find("audio clip 'audio/broken.ogg' has a damaged first Ogg page"), std::string::npos) << error;
    // A path that climbs out of the root is refused with its own message, not reported as a
    // missing file.
    EXPECT_EQ(Assets::Load<AudioClip>("../outside.wav", error), nullptr);
    EXPECT_NE(error.find("not a path inside the assets folder"), std::string::npos) << error;
}

TEST_F(AudioClipAssetTest, TheValidatorChecksEverySoundFile) {
    Write("source/audio/good.wav", soundgen::EncodeWav16(Tone(800), 8000));
    Write("source/audio/bad.ogg", Bytes("OggS"));
    const ValidationReport report = Validator::ValidateAssets();
    // Exactly one error also shows that the good file passed, and it makes reading `errors[0]`
    // below valid.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].file, "audio/bad.ogg");
    EXPECT_NE(report.errors[0].message.find("audio clip 'audio/bad.ogg' has a damaged first Ogg page"), std::string::npos)
        << report.errors[0].message;
}

TEST(AudioClipBakedTest, TheBuildsSoundsLoadFromTheBakedAssets) {
    // The build bakes the recipes before the tests; the default roots find them.
    for (const char* name : {"audio/click.wav", "audio/pop.wav", "audio/whoosh.wav", "audio/success_chime.wav",
                             "audio/fail_buzz.wav", "audio/menu_loop.ogg"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto clip = Assets::Load<AudioClip>(name, error);
        ASSERT_TRUE(clip) << error;
        // Loose limits of 5 ms and 30 s: they catch empty or runaway sounds without tying the test
        // to a recipe's exact length.
        EXPECT_GT(clip->length(), 0.005f);
        EXPECT_LT(clip->length(), 30.f);
    }
}

}  // namespace
