// Recipe parsing: every field is checked for type and range, unknown fields
// are refused (a typo must not silently fall back to a default), and every
// error names the field by its path in the document.

#include "tools/soundgen/Recipe.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace soundgen {

namespace {

using Json = nlohmann::json;

// Turns JSON text into a Recipe whose numbers are already in range, so the synthesiser can divide
// by cutoffs and tempos without checks of its own. Each reader wraps one JSON object in a Fields,
// pulls its fields by name and then asks for leftovers. Readers nest as the document does, passing
// their path down so that a fault deep inside can name its place. Faults travel as exceptions
// within this code and become an error string at ParseRecipe. Rules that span several fields are
// checked last, once the whole recipe has been read.
constexpr double kMaxSeconds = 600;  // ten minutes: more is a mistake, not a sound

// Carries "path: what is wrong" from any depth; ParseRecipe catches it and puts the source name in
// front.
struct RecipeFault : std::runtime_error {
    RecipeFault(const std::string& path, const std::string& what) : std::runtime_error(path + ": " + what) {}
};

// One JSON object being read: fields are taken by name, and what is left
// over at the end is an unknown field.
class Fields {
public:
    // Keeps a reference to `j`, not a copy, so the JSON document must outlive this object.
    Fields(const Json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j.is_object()) throw RecipeFault(Where(), "must be an object");
    }

    // The root has an empty path, giving "peak"; below it the parts are joined, as in
    // "layers[0].gain".
    std::string Path(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    // Does not mark the field as seen. A field tested here must also be read, or CheckAllKnown
    // refuses it.
    bool Has(const std::string& key) const { return j_.contains(key); }
    // Marks the name as known even when the field is absent. An explicit JSON null is returned as
    // a value, so it fails the caller's type check instead of taking the default.
    const Json* Get(const std::string& key) {
        seen_.insert(key);
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // The default is returned without a range check, so callers can pass one outside lo..hi to
    // mean "not given". With `loOpen` the value `lo` itself is refused too.
    double Number(const std::string& key, double def, double lo, double hi, bool loOpen = false) {
        const Json* v = Get(key);
        if (!v) return def;
        if (!v->is_number()) throw RecipeFault(Path(key), "must be a number");
        const double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi || (loOpen && d == lo)) {
            std::ostringstream range;
            range << "must be " << (loOpen ? "above " : "from ") << lo << (loOpen ? " and up to " : " to ") << hi
                  << " (is " << d << ")";
            throw RecipeFault(Path(key), range.str());
        }
        return d;
    }

    // A whole number in lo..hi.
    double Whole(const std::string& key, double def, double lo, double hi) {
        // 44100.0 passes and 44100.5 is refused; the caller casts the result to its integer type.
        const double d = Number(key, def, lo, hi);
        if (d != std::floor(d)) throw RecipeFault(Path(key), "must be a whole number");
        return d;
    }

    bool Bool(const std::string& key, bool def) {
        const Json* v = Get(key);
        if (!v) return def;
        if (!v->is_boolean()) throw RecipeFault(Path(key), "must be true or false");
        return v->get<bool>();
    }

    template <class E>
    E Choice(const std::string& key, E def, std::initializer_list<std::pair<const char*, E>> names) {
        const Json* v = Get(key);
        if (!v) return def;
        std::string all;
        // The list of names grows with each mismatch, so it is complete when the loop runs out. A
        // value that is not a string matches nothing and gets the same message.
        for (const auto& [n, e] : names) {
            if (v->is_string() && v->get<std::string>() == n) return e;
            all += all.empty() ? std::string("\"") + n + "\"" : std::string(", \"") + n + "\"";
        }
        throw RecipeFault(Path(key), "must be one of " + all);
    }

    // Call it after the last read from this object: a field not yet asked for counts as unknown.
    void CheckAllKnown() const {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!seen_.count(it.key())) throw RecipeFault(Path(it.key()), "unknown field");
    }

    std::string Where() const { return path_.empty() ? "recipe" : path_; }

private:
    const Json& j_;
    std::string path_;
    std::set<std::string> seen_;
};

constexpr double kMaxFrequency = 20000;

Envelope ReadEnvelope(const Json& j, const std::string& path) {
    Fields f(j, path);
    Envelope e;
    e.attack = f.Number("attack", e.attack, 0, kMaxSeconds);
    e.decay = f.Number("decay", e.decay, 0, kMaxSeconds);
    e.sustain = f.Number("sustain", e.sustain, 0, 1);
    e.release = f.Number("release", e.release, 0, kMaxSeconds);
    f.CheckAllKnown();
    return e;
}

Filter ReadFilter(const Json& j, const std::string& path) {
    Fields f(j, path);
    Filter flt;
    flt.type = f.Choice<FilterType>("type", FilterType::Lowpass,
                                    {{"lowpass", FilterType::Lowpass}, {"highpass", FilterType::Highpass}, {"bandpass", FilterType::Bandpass}});
    if (!f.Has("cutoff")) throw RecipeFault(f.Path("cutoff"), "is required");
    flt.cutoff = f.Number("cutoff", 0, 10, kMaxFrequency);
    // Without its own value the end equals the start, so the filter does not glide. The lower
    // bound of 10 keeps the ratio of the two, which the synthesiser raises to a power, finite and
    // positive.
    flt.cutoffEnd = f.Number("cutoffEnd", flt.cutoff, 10, kMaxFrequency);
    flt.resonance = f.Number("resonance", flt.resonance, 0.1, 20);
    f.CheckAllKnown();
    return flt;
}

// The timbre fields of a layer or instrument; the caller reads its own
// fields from the same object and checks for unknown ones.
Timbre ReadTimbre(Fields& f) {
    Timbre t;
    t.wave = f.Choice<Wave>("wave", Wave::Sine,
                            {{"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}, {"noise", Wave::Noise}});
    t.gain = f.Number("gain", t.gain, 0, 10);
    t.duty = f.Number("duty", t.duty, 0.01, 0.99);
    t.sweep = f.Number("sweep", t.sweep, -96, 96);
    // The default of -1 lies outside the accepted range on purpose: it stands for the gate length,
    // and a recipe can only get it by leaving the field out.
    t.sweepTime = f.Number("sweepTime", t.sweepTime, 0, kMaxSeconds, true);
    t.vibratoRate = f.Number("vibratoRate", 0, 0, 100);
    t.vibratoDepth = f.Number("vibratoDepth", 0, 0, 12);
    if (const Json* e = f.Get("envelope")) t.envelope = ReadEnvelope(*e, f.Path("envelope"));
    if (const Json* flt = f.Get("filter")) t.filter = ReadFilter(*flt, f.Path("filter"));
    return t;
}

std::string At(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

Layer ReadLayer(const Json& j, const std::string& path) {
    Fields f(j, path);
    Layer l;
    l.timbre = ReadTimbre(f);
    // The timbre is read first because the wave decides whether a frequency is needed. Noise may
    // leave it out and keeps 0, which the synthesiser plays as white noise.
    if (l.timbre.wave != Wave::Noise && !f.Has("frequency")) throw RecipeFault(f.Path("frequency"), "is required for a pitched wave");
    l.frequency = f.Number("frequency", 0, 1, kMaxFrequency);
    l.start = f.Number("start", 0, 0, kMaxSeconds);
    l.length = f.Number("length", l.length, 0, kMaxSeconds);
    f.CheckAllKnown();
    return l;
}

// "C4 E4:0.5 r:2 C4+G4 x" -> notes. A token is pitches joined by '+', then
// an optional ":beats" (default 1). "r" rests; "x" plays the track's frequency
// (white noise for a noise instrument without one).
std::vector<Note> ReadNotes(const Json& j, const std::string& path, double trackFrequency, bool unpitched) {
    if (!j.is_string()) throw RecipeFault(path, "must be a string of notes such as \"C4 E4:0.5 r G4+B4:2\"");
    std::istringstream in(j.get<std::string>());
    std::vector<Note> notes;
    std::string token;
    // Notes are counted from 1 in messages, unlike layers and tracks, whose paths use array
    // indices from 0.
    for (int index = 1; in >> token; ++index) {
        const std::string where = "note " + std::to_string(index) + " '" + token + "'";
        Note n;
        std::string pitches = token;
        // "C4+G4:0.5" splits into the pitches "C4+G4" and the length "0.5"; the length applies to
        // the whole chord.
        if (auto colon = token.find(':'); colon != std::string::npos) {
            pitches = token.substr(0, colon);
            const std::string b = token.substr(colon + 1);
            std::size_t used = 0;
            double beats = 0;
            try {
                beats = std::stod(b, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // std::stod stops at the first character it cannot use, so "1x" parses as 1 with one
            // character used; comparing that with the size refuses it.
            if (used == 0 || used != b.size() || !std::isfinite(beats) || beats <= 0 || beats > 1e4)
                throw RecipeFault(path, where + ": the length after ':' must be a number of beats above 0");
            n.beats = beats;
        }
        // Only a token that is "r" as a whole rests: it keeps its beats and leaves `frequencies`
        // empty, so time passes without a voice.
        if (pitches != "r") {
            std::istringstream ps(pitches);
            std::string p;
            while (std::getline(ps, p, '+')) {
                if (p == "x") {
                    // A noise instrument may pass 0 on, which then means white noise.
                    if (trackFrequency <= 0 && !unpitched) throw RecipeFault(path, where + ": 'x' needs the track's \"frequency\"");
                    n.frequencies.push_back(trackFrequency);
                } else if (auto f = NoteFrequency(p)) {
                    n.frequencies.push_back(*f);
                } else {
                    throw RecipeFault(path, where + ": '" + p + "' is not a note (C4, F#3, Bb5), 'r' or 'x'");
                }
            }
            // Reached by a token such as ":2", where nothing stands before the colon.
            if (n.frequencies.empty()) throw RecipeFault(path, where + ": no pitch before ':'");
        }
        notes.push_back(std::move(n));
    }
    if (notes.empty()) throw RecipeFault(path, "has no notes");
    return notes;
}

Track ReadTrack(const Json& j, const std::string& path) {
    Fields f(j, path);
    Track t;
    if (!f.Has("instrument")) throw RecipeFault(f.Path("instrument"), "is required");
    {
        const Json* ij = f.Get("instrument");
        // The instrument is an object of its own, with its own set of seen names and paths such as
        // "tracks[0].instrument.gain".
        Fields inst(*ij, f.Path("instrument"));
        t.instrument = ReadTimbre(inst);
        inst.CheckAllKnown();
    }
    t.frequency = f.Number("frequency", 0, 1, kMaxFrequency);
    t.gate = f.Number("gate", t.gate, 0.01, 1);
    t.startBeat = f.Number("startBeat", 0, 0, 1e5);
    if (!f.Has("notes")) throw RecipeFault(f.Path("notes"), "is required");
    // Needs the frequency and the instrument read above, since both decide whether "x" is allowed.
    t.notes = ReadNotes(*f.Get("notes"), f.Path("notes"), t.frequency, t.instrument.wave == Wave::Noise);
    const auto repeat = static_cast<std::size_t>(f.Whole("repeat", 1, 1, 1024));
    // Copied first because a vector must not insert a range of itself. The loop starts at 1 as the
    // first pass is already there: two notes with repeat 3 become six. The start beat is not
    // repeated.
    const std::vector<Note> once = t.notes;
    for (std::size_t i = 1; i < repeat; ++i) t.notes.insert(t.notes.end(), once.begin(), once.end());
    f.CheckAllKnown();
    return t;
}

Recipe ReadRecipe(const Json& j) {
    Fields f(j, "");
    Recipe r;
    r.sampleRate = static_cast<int>(f.Whole("sampleRate", r.sampleRate, 8000, 96000));
    r.peak = f.Number("peak", r.peak, 0, 1, true);
    // Set only when present, so an empty `duration` still tells the synthesiser to work out the
    // length.
    if (f.Has("duration")) r.duration = f.Number("duration", 0, 0, kMaxSeconds, true);
    r.loop = f.Bool("loop", false);
    r.tempo = f.Number("tempo", r.tempo, 20, 1000);
    // The upper bound is the largest uint32_t, so the cast cannot overflow.
    r.seed = static_cast<uint32_t>(f.Whole("seed", 1, 0, 4294967295.0));
    if (const Json* layers = f.Get("layers")) {
        if (!layers->is_array()) throw RecipeFault("layers", "must be an array");
        for (std::size_t i = 0; i < layers->size(); ++i) r.layers.push_back(ReadLayer((*layers)[i], At("layers", i)));
    }
    if (const Json* tracks = f.Get("tracks")) {
        if (!tracks->is_array()) throw RecipeFault("tracks", "must be an array");
        for (std::size_t i = 0; i < tracks->size(); ++i) r.tracks.push_back(ReadTrack((*tracks)[i], At("tracks", i)));
    }
    // Runs before the checks across fields, so a misspelt "layer" is reported as unknown and not
    // as a recipe with nothing to play.
    f.CheckAllKnown();
    if (r.layers.empty() && r.tracks.empty()) throw RecipeFault("recipe", "has no \"layers\" and no \"tracks\": nothing to play");
    if (r.loop && r.tracks.empty() && !r.duration) throw RecipeFault("loop", "a loop needs \"tracks\" or a \"duration\" to set its length");
    for (std::size_t i = 0; i < r.layers.size(); ++i) {
        const Layer& l = r.layers[i];
        // Tests the highest pitch of the glide; a downward sweep counts as 0. At 44100 Hz, 12000
        // Hz with a sweep of 12 semitones reaches 24000, above the limit of 22050, and is refused.
        if (l.frequency * std::exp2(std::max(l.timbre.sweep, 0.0) / 12) >= r.sampleRate / 2.0)
            throw RecipeFault(At("layers", i) + ".frequency", "must stay below half the sample rate");
    }
    return r;
}

}  // namespace

// Includes the start offset and the repeats, which are already written out in `notes`: start 2 and
// three one-beat notes give 5. The longest track sets the length of a loop without a duration.
double Track::beats() const {
    double b = startBeat;
    for (const Note& n : notes) b += n.beats;
    return b;
}

// Takes a capital letter, one optional '#' or 'b', and an octave from -1 to 9; anything else gives
// nullopt.
std::optional<double> NoteFrequency(const std::string& name) {
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    // May leave 0..11 after an accidental, which the sum below absorbs: "Cb4" has semitone -1 and
    // becomes note 59, the same as "B3".
    int semitone = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') { ++semitone; ++i; }
    else if (name[i] == 'b') { --semitone; ++i; }
    const std::string octave = name.substr(i);
    if (octave.empty()) return std::nullopt;
    int oct = 0;
    std::size_t j = 0;
    const bool negative = octave[0] == '-';
    if (negative) j = 1;
    if (j >= octave.size()) return std::nullopt;
    for (; j < octave.size(); ++j) {
        if (octave[j] < '0' || octave[j] > '9') return std::nullopt;
        oct = oct * 10 + (octave[j] - '0');
        // Checked at each digit, so a long run of digits cannot overflow `oct`.
        if (oct > 9) return std::nullopt;
    }
    if (negative) oct = -oct;
    if (oct < -1) return std::nullopt;
    // MIDI numbering, where octave -1 starts at 0: "A4" gives 5 * 12 + 9 = 69 and so exactly 440
    // Hz.
    const int midi = (oct + 1) * 12 + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

std::optional<Recipe> ParseRecipe(const std::string& jsonText, const std::string& source, std::string& error) {
    Json j;
    try {
        j = Json::parse(jsonText);
    } catch (const Json::parse_error& e) {
        std::string msg = e.what();
        if (auto p = msg.find("] "); p != std::string::npos) msg = msg.substr(p + 2);  // drop nlohmann's error code
        error = source + ": not valid JSON: " + msg;
        return std::nullopt;
    }
    try {
        return ReadRecipe(j);
    } catch (const RecipeFault& e) {
        error = source + ": " + e.what();
        return std::nullopt;
    }
}

}  // namespace soundgen
