// The sound tool: recipes render to WAV/OGG of the right length and rate,
// notes and loops are timed on the tempo grid, broken recipes are clear
// errors naming file and field, and every shipped recipe bakes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/SoundGen.h"
#include "tools/soundgen/Synth.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Parses and renders in one step for the tests that look at raw samples. A failure is recorded
// with EXPECT, since ASSERT needs a void function, so the caller carries on with a
// default-constructed Rendered.
Rendered RenderText(const std::string& json) {
    std::string error;
    auto recipe = ParseRecipe(json, "test.json", error);
    EXPECT_TRUE(recipe) << error;
    Rendered out;
    if (recipe) {
        EXPECT_TRUE(Render(*recipe, out, error)) << error;
    }
    return out;
}

// Largest absolute sample in the half-open range [from, to), with `to` cut to the buffer's size. A
// range that starts past the end gives 0, the same answer as silence, so check the length as well
// where silence is the point.
float Peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

TEST(SoundGenTest, RecipeBakesToAWavOfTheRightLengthAndRate) {
    // A 0.2 s gate plus 0.05 s release at 0.1 s: 0.35 s in all.
    const std::string recipe = R"({
      "sampleRate": 20000, "peak": 0.5,
      "layers": [{"wave": "square", "frequency": 440, "start": 0.1, "length": 0.2,
                  "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.5, "release": 0.05}}]
    })";
    std::vector<uint8_t> wav;
    std::string error;
    ASSERT_TRUE(BakeText(recipe, "beep.json", FileFormat::Wav, 0.5f, wav, error)) << error;
    auto clip = eng::AudioClip::FromMemory(wav, "beep.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frequency(), 20000);
    // 0.35 s at 20000 samples a second is 7000 samples.
    EXPECT_EQ(clip->samples(), 7000);

    const Rendered r = RenderText(recipe);
    EXPECT_NEAR(Peak(r.samples), 0.5f, 1e-6) << "normalised to the recipe's peak";
    // The start at 0.1 s is sample 2000. Peak leaves out its upper bound, so the window stops just
    // before the first sounding sample.
    EXPECT_EQ(Peak(r.samples, 0, 2000), 0.f) << "silent before the layer's start";
    // These 400 samples are the layer's first 20 ms: the 10 ms attack and the beginning of the
    // decay, where the level is highest. The bound is well under the 0.5 peak.
    EXPECT_GT(Peak(r.samples, 2000, 2400), 0.2f);
}

TEST(SoundGenTest, OggOutputKeepsTheLength) {
    const std::string recipe = R"({"layers": [{"wave": "triangle", "frequency": 330, "length": 0.5,
                                    "envelope": {"release": 0.1}}]})";
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(BakeText(recipe, "tone.json", FileFormat::Ogg, 0.3f, ogg, error)) << error;
    auto clip = eng::AudioClip::FromMemory(ogg, "tone.ogg", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->format(), eng::AudioClip::Format::Ogg);
    // The 0.5 s gate and 0.1 s release make 0.6 s, or 26460 samples. The recipe names no sample
    // rate, so this also pins the default of 44100. Rounding matters because 0.6 has no exact
    // binary form and truncating could lose a sample.
    EXPECT_EQ(clip->samples(), std::llround(0.6 * 44100));
}

TEST(SoundGenTest, NotesFollowTheTempoAndLoopsWrapTheirTails) {
    // 120 bpm: a beat is 0.5 s. Four beats of notes; the last note's release
    // rings past the end of the loop and must sound again at its start.
    const std::string recipe = R"({
      "sampleRate": 8000, "tempo": 120, "loop": true,
      "tracks": [{"instrument": {"wave": "sine", "envelope": {"attack": 0.001, "decay": 0, "sustain": 1, "release": 0.3}},
                  "gate": 1, "notes": "r:3 A4"}]
    })";
    const Rendered r = RenderText(recipe);
    // One beat is 0.5 s, 4000 samples at 8000 Hz. "r:3" rests over samples 0 to 12000 and A4 fills
    // 12000 to 16000, as gate 1 holds it for its whole beat.
    ASSERT_EQ(r.samples.size(), 16000u) << "four beats at 120 bpm";
    // The 0.3 s release is 2400 samples, so the folded tail covers 0 to 2400. The window begins
    // 100 samples after it and ends 100 before the note.
    EXPECT_EQ(Peak(r.samples, 2500, 11900), 0.f) << "the rests are silent";
    EXPECT_GT(Peak(r.samples, 0, 800), 0.1f) << "the release is folded onto the start";
    EXPECT_GT(Peak(r.samples, 12100, 16000), 0.5f);

    // Without loop the release makes the sound longer than the grid.
    std::string once = recipe;
    // 12 is the length of the text being replaced. It must match the recipe's spacing exactly: if
    // find misses, replace throws std::out_of_range.
    once.replace(once.find("\"loop\": true"), 12, "\"loop\": false");
    // 16000 samples of grid and 2400 of release: 18400.
    EXPECT_EQ(RenderText(once).samples.size(), static_cast<std::size_t>(16000 + 0.3 * 8000));

    // "repeat", white-noise hits and chords on the grid: 4 x 1 beat at 240 bpm.
    const Rendered drums = RenderText(R"({"sampleRate": 8000, "loop": true, "tempo": 240,
        "tracks": [{"instrument": {"wave": "noise"}, "repeat": 4, "notes": "x"},
                   {"instrument": {"wave": "sine"}, "notes": "C4+E4+G4:4"}]})");
    // A beat at 240 bpm is 0.25 s, 2000 samples. The one-beat "x" repeated four times and the
    // chord, whose ":4" covers all three notes, both fill 8000.
    EXPECT_EQ(drums.samples.size(), 8000u);
}

TEST(SoundGenTest, NoteNames) {
    struct Case { const char* name; double hz; };
    // Equal temperament from A4 = 440: C4 lies nine semitones lower, 440 * 2^(-9/12) = 261.6256.
    // A#4 and Bb4 are one pitch under two names. C-1 and G9 are the ends of the MIDI range, and
    // the minus in C-1 belongs to the octave.
    for (const Case& c : {Case{"A4", 440}, Case{"A5", 880}, Case{"C4", 261.6256}, Case{"A#4", 466.1638},
                          Case{"Bb4", 466.1638}, Case{"C-1", 8.1758}, Case{"G9", 12543.85}}) {
        auto f = NoteFrequency(c.name);
        ASSERT_TRUE(f) << c.name;
        EXPECT_NEAR(*f, c.hz, 0.01) << c.name;
    }
    // Rejected for a missing octave ("A", "A#"), a wrong letter or case, an octave out of range,
    // or leftover characters.
    for (const char* bad : {"", "H4", "A", "a4", "A10", "A#", "C-2", "A4x", "Ax4"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

TEST(SoundGenTest, BrokenRecipesNameTheFileAndField) {
    struct Case { const char* json; const char* expected; };
    // Layers and tracks are counted from 0 in the messages, notes from 1. The "frequncy" case pins
    // an order: the missing required field is reported ahead of the unknown one. In the sweep case
    // 15000 Hz is itself below half of 44100, so it is the sweep that breaks the limit. The last
    // recipe is well formed and fails only once rendered.
    const Case cases[] = {
        {R"({"layers": [)", "bad.json: not valid JSON: "},
        {R"([1, 2])", "bad.json: recipe: must be an object"},
        {R"({})", "bad.json: recipe: has no \"layers\" and no \"tracks\""},
        {R"({"layers": [{"wave": "sine", "frequncy": 440}]})", "bad.json: layers[0].frequency: is required"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "lenght": 1}]})", "bad.json: layers[0].lenght: unknown field"},
        {R"({"layers": [{"wave": "organ", "frequency": 440}]})", "bad.json: layers[0].wave: must be one of \"sine\""},
        {R"({"layers": [{"wave": "sine", "frequency": "high"}]})", "bad.json: layers[0].frequency: must be a number"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "envelope": {"sustain": 2}}]})",
         "bad.json: layers[0].envelope.sustain: must be from 0 to 1 (is 2)"},
        {R"({"layers": [{"wave": "noise", "filter": {"type": "lowpass"}}]})", "bad.json: layers[0].filter.cutoff: is required"},
        {R"({"layers": [{"wave": "sine", "frequency": 15000, "sweep": 12}]})", "bad.json: layers[0].frequency: must stay below half the sample rate"},
        {R"({"sampleRate": 44100.5, "layers": [{"wave": "noise"}]})", "bad.json: sampleRate: must be a whole number"},
        {R"({"layers": {"wave": "noise"}})", "bad.json: layers: must be an array"},
        {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "C4 E4 H4:2"}]})",
         "bad.json: tracks[0].notes: note 3 'H4:2': 'H4' is not a note"},
        {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "C4:0"}]})",
         "bad.json: tracks[0].notes: note 1 'C4:0': the length after ':' must be a number of beats above 0"},
        {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "x"}]})", "bad.json: tracks[0].notes: note 1 'x': 'x' needs the track's \"frequency\""},
        {R"({"tracks": [{"instrument": {"wave": "sine", "gian": 1}, "notes": "C4"}]})", "bad.json: tracks[0].instrument.gian: unknown field"},
        {R"({"tracks": [{"notes": "C4"}]})", "bad.json: tracks[0].instrument: is required"},
        {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "  "}]})", "bad.json: tracks[0].notes: has no notes"},
        {R"({"tracks": [{"instrument": {"wave": "sine"}, "notes": "C4", "repeat": 1.5}]})", "bad.json: tracks[0].repeat: must be a whole number"},
        {R"({"loop": true, "layers": [{"wave": "noise"}]})", "bad.json: loop: a loop needs"},
        {R"({"layers": [{"wave": "sine", "frequency": 440, "gain": 0}]})", "bad.json: the recipe renders silence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(BakeText(c.json, "bad.json", FileFormat::Wav, 0.5f, out, error));
        // rfind from position 0 can match only at the very start, so each expected text is a
        // prefix. The message may go on, for instance with the JSON parser's own words.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(SoundGenTest, SameRecipeSameBytes) {
    const std::string recipe = R"({"seed": 5, "layers": [{"wave": "noise", "length": 0.05}, {"wave": "saw", "frequency": 200}]})";
    std::vector<uint8_t> a, b, c;
    std::string error;
    ASSERT_TRUE(BakeText(recipe, "n.json", FileFormat::Wav, 0.5f, a, error));
    ASSERT_TRUE(BakeText(recipe, "n.json", FileFormat::Wav, 0.5f, b, error));
    std::string reseeded = recipe;
    // Replaces the first "5" in the text, which is the seed only while "seed" stands ahead of
    // every other 5.
    reseeded.replace(reseeded.find("5"), 1, "6");
    ASSERT_TRUE(BakeText(reseeded, "n.json", FileFormat::Wav, 0.5f, c, error));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c) << "the seed drives the noise";
}

TEST(SoundGenTest, EveryShippedRecipeBakesToALoadableClip) {
    int recipes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(PP_RECIPE_DIR)) {
        if (entry.path().extension() != ".json") continue;
        ++recipes;
        SCOPED_TRACE(entry.path().string());
        const std::string text = testkit::ReadFile(entry.path());
        std::vector<uint8_t> bytes;
        std::string error;
        // ASSERT ends the whole test at the first recipe that fails; the trace above names it.
        ASSERT_TRUE(BakeText(text, entry.path().string(), FileFormat::Wav, 0.5f, bytes, error)) << error;
        // The name handed over still ends in .json while the bytes are WAV, so loading has to go
        // by content.
        auto clip = eng::AudioClip::FromMemory(bytes, entry.path().string(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GT(clip->length(), 0.005f);
    }
    // Without a minimum count, a folder holding no recipes would pass with nothing checked.
    EXPECT_GE(recipes, 6) << "click, pop, whoosh, success chime, fail buzz and a music loop";
}

// --- the command line --------------------------------------------------------

proctest::ProcessResult RunTool(const std::vector<std::string>& args, const fs::path& dir) {
    // Runs the built program as a separate process, so the tests see its exit status and error
    // output.
    return proctest::RunProcess(PP_SOUNDGEN_PATH, args, dir);
}

TEST(SoundGenToolTest, WritesTheFileOrExplainsWhyNot) {
    const testkit::TempDir tmp("pp-soundgen");
    const std::filesystem::path& dir = tmp.path();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(dir / "ok.json") << R"({"layers": [{"wave": "sine", "frequency": 440, "length": 0.1}]})";
    std::ofstream(dir / "bad.json") << R"({"layers": [{"wave": "sine", "frequency": -3}]})";

    // The test does not create "out", so the tool has to make the output's folder itself.
    proctest::ProcessResult ok = RunTool({(dir / "ok.json").string(), "-o", (dir / "out" / "ok.wav").string()}, dir);
    EXPECT_EQ(ok.status, 0) << ok.err;
    std::string error;
    EXPECT_TRUE(eng::AudioClip::FromFile((dir / "out" / "ok.wav").string(), error)) << error;
    EXPECT_FALSE(fs::exists(dir / "out" / "ok.wav.tmp"));

    proctest::ProcessResult bad = RunTool({(dir / "bad.json").string(), "-o", (dir / "bad.wav").string()}, dir);
    EXPECT_EQ(bad.status, 1);
    // Searched for anywhere in the output, because the tool is given the full path and the file
    // name need not come first.
    EXPECT_NE(bad.err.find("bad.json: layers[0].frequency: must be from 1 to 20000 (is -3)"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "bad.wav")) << "a broken recipe writes nothing";

    proctest::ProcessResult missing = RunTool({(dir / "none.json").string(), "-o", (dir / "x.wav").string()}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.json: no such recipe file"), std::string::npos) << missing.err;

    // The recipe here is the good one, leaving the extension as the only cause of failure.
    proctest::ProcessResult ext = RunTool({(dir / "ok.json").string(), "-o", (dir / "x.mp3").string()}, dir);
    EXPECT_EQ(ext.status, 1);
    EXPECT_NE(ext.err.find("x.mp3: the output must end in .wav or .ogg"), std::string::npos) << ext.err;

    // No recipe is named at all: misuse of the command line exits with 2, while a bake that fails
    // exits with 1.
    EXPECT_EQ(RunTool({"-o", "x.wav"}, dir).status, 2);
}

}  // namespace
