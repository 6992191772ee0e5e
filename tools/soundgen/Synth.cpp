// The synthesiser: band-limited oscillators (polyBLEP corrections on the
// square and saw edges), seeded noise, linear ADSR envelopes, exponential
// pitch glides with vibrato, a state-variable filter whose cutoff glides,
// and note sequences on a tempo grid. Music loops fold what rings past the
// end back onto the start, so the loop joins without a gap or a click.

#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace soundgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Small, fast and the same on every machine (std's distributions are not).
struct NoiseSource {
    uint32_t state;
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};

// Softens the jump of a naive waveform at phase 0 (t is the phase, dt the
// phase step of one sample).
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double EnvelopeAt(const Envelope& e, double t, double gate) {
    auto held = [&](double u) {
        if (u < e.attack) return u / e.attack;
        if (u < e.attack + e.decay) return 1 - (1 - e.sustain) * (u - e.attack) / e.decay;
        return e.sustain;
    };
    if (t < gate) return held(t);
    if (e.release <= 0) return 0;
    const double r = (t - gate) / e.release;
    return r >= 1 ? 0 : held(gate) * (1 - r);
}

// Topology-preserving state-variable filter: stays stable while its cutoff moves.
struct SvFilter {
    double ic1 = 0, ic2 = 0;
    double Process(double x, double cutoff, double q, double sampleRate, FilterType type) {
        const double fc = std::min(cutoff, sampleRate * 0.45);
        const double g = std::tan(std::numbers::pi * fc / sampleRate);
        const double k = 1 / q;
        const double a1 = 1 / (1 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (type) {
            case FilterType::Lowpass: return v2;
            case FilterType::Bandpass: return v1;
            case FilterType::Highpass: return x - k * v1 - v2;
        }
        return v2;
    }
};

// One sounding voice: a timbre at a pitch for a gate time, then its release.
void RenderVoice(const Timbre& tb, double frequency, double startSec, double gate, int sampleRate, NoiseSource& noise,
                 std::vector<double>& mix) {
    const double total = gate + tb.envelope.release;
    // Nothing past ten minutes is rendered, whatever a recipe asks for.
    const auto cap = static_cast<std::size_t>(sampleRate) * 600;
    const auto first = static_cast<std::size_t>(std::llround(startSec * sampleRate));
    if (first >= cap) return;
    const auto end = static_cast<std::size_t>(std::llround((startSec + total) * sampleRate));
    const auto count = std::min(end > first ? end - first : 0, cap - first);
    if (count == 0) return;
    if (mix.size() < first + count) mix.resize(first + count, 0.0);
    const double sweepTime = tb.sweepTime > 0 ? tb.sweepTime : std::max(gate, 1e-6);
    const double nyquistGuard = sampleRate * 0.49;
    SvFilter filter;
    double phase = 0;
    double held = 0;  // sample-and-hold noise value
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double env = EnvelopeAt(tb.envelope, t, gate);
        double semis = tb.sweep * std::min(t / sweepTime, 1.0);
        if (tb.vibratoDepth > 0) semis += tb.vibratoDepth * std::sin(kTwoPi * tb.vibratoRate * t);
        const double f = std::min(frequency * std::exp2(semis / 12), nyquistGuard);
        const double dt = f / sampleRate;
        double s = 0;
        switch (tb.wave) {
            case Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case Wave::Triangle: s = 1 - 4 * std::abs(phase - 0.5); break;
            case Wave::Saw: s = 2 * phase - 1 - PolyBlep(phase, dt); break;
            case Wave::Square: {
                s = phase < tb.duty ? 1 : -1;
                s += PolyBlep(phase, dt);
                s -= PolyBlep(std::fmod(phase + 1 - tb.duty, 1.0), dt);
                s -= 2 * tb.duty - 1;  // centred: a narrow pulse has no offset either
                break;
            }
            case Wave::Noise:
                // Pitched noise holds each random value for one period of
                // its frequency; without a frequency it is white.
                if (frequency <= 0 || phase + dt >= 1 || i == 0) held = noise.Next();
                s = held;
                break;
        }
        if (frequency > 0) {
            phase += dt;
            phase -= std::floor(phase);
        }
        if (tb.filter) {
            const double p = std::min(t / std::max(total, 1e-6), 1.0);
            const double cutoff = tb.filter->cutoff * std::pow(tb.filter->cutoffEnd / tb.filter->cutoff, p);
            s = filter.Process(s, cutoff, tb.filter->resonance, sampleRate, tb.filter->type);
        }
        mix[first + i] += s * env * tb.gain;
    }
}

}  // namespace

bool Render(const Recipe& recipe, Rendered& out, std::string& error) {
    const int sr = recipe.sampleRate;
    NoiseSource noise(recipe.seed);
    std::vector<double> mix;
    for (const Layer& l : recipe.layers) RenderVoice(l.timbre, l.frequency, l.start, l.length, sr, noise, mix);

    const double beat = 60.0 / recipe.tempo;
    double gridBeats = 0;
    for (const Track& t : recipe.tracks) {
        double at = t.startBeat;
        for (const Note& n : t.notes) {
            for (double f : n.frequencies) RenderVoice(t.instrument, f, at * beat, n.beats * beat * t.gate, sr, noise, mix);
            at += n.beats;
        }
        gridBeats = std::max(gridBeats, t.beats());
    }

    // The length: as asked, else the loop's grid, else until the last sound ends.
    std::size_t length = mix.size();
    if (recipe.duration) length = static_cast<std::size_t>(std::llround(*recipe.duration * sr));
    else if (recipe.loop) length = static_cast<std::size_t>(std::llround(gridBeats * beat * sr));
    if (length == 0) {
        error = "the recipe renders no samples";
        return false;
    }
    if (recipe.loop) {
        // What rings past the end of a loop sounds again at its start.
        for (std::size_t i = length; i < mix.size(); ++i) mix[i % length] += mix[i];
    }
    mix.resize(length, 0.0);
    if (!recipe.loop) {
        // A few milliseconds of fade, so a sound cut by its duration ends without a click.
        const std::size_t fade = std::min<std::size_t>(length, static_cast<std::size_t>(sr * 0.004));
        for (std::size_t i = 0; i < fade; ++i) mix[length - 1 - i] *= static_cast<double>(i) / fade;
    }

    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    if (!(peak > 1e-6)) {
        error = "the recipe renders silence (every gain or envelope is zero?)";
        return false;
    }
    const double scale = recipe.peak / peak;
    out.sampleRate = sr;
    out.samples.resize(length);
    for (std::size_t i = 0; i < length; ++i) out.samples[i] = static_cast<float>(mix[i] * scale);
    return true;
}

}  // namespace soundgen
