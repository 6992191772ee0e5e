// Sound recipes: short JSON documents that say how to synthesise one sound
// effect or music loop. See docs/audio.md for the format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soundgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise };
enum class FilterType { Lowpass, Highpass, Bandpass };

struct Envelope {
    double attack = 0.005;  // seconds to full level
    double decay = 0.05;    // seconds from full level down to sustain
    double sustain = 0.8;   // level held while the gate is open (0..1)
    double release = 0.05;  // seconds from the level at gate close down to 0
};

struct Filter {
    FilterType type = FilterType::Lowpass;
    double cutoff = 1000;     // Hz at the voice's start
    double cutoffEnd = 1000;  // Hz at its end (exponential glide)
    double resonance = 0.707; // Q
};

// How one voice sounds: shared by layers and by the instruments of tracks.
struct Timbre {
    Wave wave = Wave::Sine;
    double gain = 1;
    double duty = 0.5;          // square: share of the period spent high
    double sweep = 0;           // semitones of pitch glide from the voice's start
    double sweepTime = -1;      // seconds the glide takes; < 0: the gate length
    double vibratoRate = 0;     // Hz
    double vibratoDepth = 0;    // semitones
    Envelope envelope;
    std::optional<Filter> filter;
};

// A sound at a fixed time.
struct Layer {
    Timbre timbre;
    double frequency = 0;  // Hz; noise without a frequency is white
    double start = 0;      // seconds
    double length = 0.1;   // seconds the gate stays open; the release follows
};

struct Note {
    std::vector<double> frequencies;  // empty: a rest
    double beats = 1;
};

// A sequence of notes on one instrument, timed by the recipe's tempo.
struct Track {
    Timbre instrument;
    double frequency = 0;   // what an "x" note plays (percussion)
    double gate = 0.9;      // share of each note's length the gate stays open
    double startBeat = 0;
    std::vector<Note> notes;
    double beats() const;   // total length in beats
};

struct Recipe {
    int sampleRate = 44100;
    double peak = 0.8;                // loudest sample after normalising (0..1]
    std::optional<double> duration;   // seconds; default: until the last sound ends (or the loop length)
    bool loop = false;                // a music loop: tails wrap around to the start
    double tempo = 120;               // beats per minute
    uint32_t seed = 1;                // noise
    std::vector<Layer> layers;
    std::vector<Track> tracks;
};

// Parses a recipe. On failure: nullopt, and `error` reads
// "<source>: <field path>: <what is wrong>".
std::optional<Recipe> ParseRecipe(const std::string& jsonText, const std::string& source, std::string& error);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb2".
std::optional<double> NoteFrequency(const std::string& name);

}  // namespace soundgen
