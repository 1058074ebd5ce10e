#include "window/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace corvel {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = ClipSynth::kSampleRate;

enum class Wave { Sine, Triangle, Square, Saw, Engine };

// A small deterministic noise source, so every start-up makes the same sounds.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x800000) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// One cycle of each wave, built from its first harmonics (the highest note the game plays keeps
// them below the Nyquist frequency) and read by phase, so rendering stays cheap.
class WaveTables {
  public:
    static constexpr std::size_t kSize = 4096;

    // Never destroyed: clips may still be in the making on another thread while the program
    // ends.
    static const WaveTables& get() {
        static const WaveTables* tables = new WaveTables();
        return *tables;
    }
    double at(Wave wave, double phase) const {
        const std::vector<double>& t = tables_[static_cast<std::size_t>(wave)];
        const double x = (phase - std::floor(phase)) * kSize;
        const std::size_t i = static_cast<std::size_t>(x) % kSize;
        const double frac = x - std::floor(x);
        return t[i] + (t[(i + 1) % kSize] - t[i]) * frac;
    }
    double engine(double phase) const { return at(Wave::Engine, phase); }

  private:
    WaveTables() {
        for (std::size_t w = 0; w < tables_.size(); ++w) {
            tables_[w].resize(kSize);
            for (std::size_t i = 0; i < kSize; ++i)
                tables_[w][i] = make(static_cast<Wave>(w), static_cast<double>(i) / kSize);
        }
    }
    static double make(Wave wave, double phase) {
        double v = 0.0;
        switch (wave) {
            case Wave::Sine:
                return std::sin(kTwoPi * phase);
            case Wave::Triangle:
                for (int k = 1; k <= 15; k += 2)
                    v += ((k / 2) % 2 ? -1.0 : 1.0) * std::sin(kTwoPi * k * phase) / (k * k);
                return v * 0.81;
            case Wave::Square:
                for (int k = 1; k <= 15; k += 2) v += std::sin(kTwoPi * k * phase) / k;
                return v * 0.9;
            case Wave::Saw:
                for (int k = 1; k <= 16; ++k) v += std::sin(kTwoPi * k * phase) / k;
                return v * 0.6;
            case Wave::Engine:
                // The running engine's cycle: a strong firing pulse with a few harmonics.
                for (int k = 1; k <= 10; ++k)
                    v += std::sin(kTwoPi * k * phase) / k * (k % 2 ? 1.0 : 0.55);
                return v * 0.5;
        }
        return 0.0;
    }
    std::array<std::vector<double>, 5> tables_;
};

double waveAt(Wave wave, double phase) {
    return WaveTables::get().at(wave, phase);
}
double engineWaveAt(double phase) {
    return WaveTables::get().engine(phase);
}

double midiFreq(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// The length of a buffer of samplesFor(seconds) samples, as SynthClip::seconds() gives it.
double exactly(double seconds) {
    return static_cast<double>(samplesFor(seconds)) / kRate;
}

// The loops' bars: 64 sixteenth steps at each tempo.
constexpr int kLoopSteps = 64;
constexpr double kMenuBpm = 104.0;
constexpr double kLevelBpm = 128.0;
double stepSeconds(double bpm) {
    return 60.0 / bpm / 4.0;
}

// A note's loudness over its life: a linear attack, an exponential decay, a short release at
// its end so that it never clicks off.
struct Envelope {
    double attack = 0.005;
    double decay = 1e9;  // time constant (s)
    double release = 0.02;

    double at(double t, double length) const {
        if (t < 0.0 || t >= length) return 0.0;
        double a = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
        a *= std::exp(-t / decay);
        const double left = length - t;
        if (release > 0.0 && left < release) a *= left / release;
        return a;
    }
};

// Adds a note to buf; with wrap, a tail past the end continues at the start (for loops).
void addNote(std::vector<float>& buf, double start, double length, double freq, Wave wave,
             double amp, const Envelope& env, bool wrap = false, double vibrato = 0.0) {
    const std::size_t n = buf.size();
    if (n == 0) return;
    const std::size_t first = samplesFor(start);
    const std::size_t count = samplesFor(length);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        const double t = static_cast<double>(i) / kRate;
        const double f = freq * (1.0 + vibrato * std::sin(kTwoPi * 5.5 * t));
        buf[at] += static_cast<float>(amp * env.at(t, length) * waveAt(wave, phase));
        phase += f / kRate;
        phase -= std::floor(phase);
    }
}

// A short burst of noise, brightness 0 (dull) to 1 (bright), for drums and hisses.
void addNoise(std::vector<float>& buf, double start, double length, double amp, const Envelope& env,
              double brightness, Noise& noise, bool wrap = false) {
    const std::size_t n = buf.size();
    if (n == 0) return;
    const std::size_t first = samplesFor(start);
    const std::size_t count = samplesFor(length);
    double low = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        const double white = noise.next();
        low += (white - low) * (0.02 + 0.6 * brightness);
        const double v = brightness > 0.5 ? white - low : low * 2.0;
        buf[at] += static_cast<float>(amp * env.at(static_cast<double>(i) / kRate, length) * v);
    }
}

// A kick or a door thump: a sine that drops in pitch as it fades.
void addThump(std::vector<float>& buf, double start, double freq, double amp, bool wrap = false) {
    const std::size_t n = buf.size();
    const std::size_t first = samplesFor(start);
    const std::size_t count = samplesFor(0.18);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        const double t = static_cast<double>(i) / kRate;
        const double f = freq * (1.0 + 1.5 * std::exp(-t / 0.02));
        buf[at] += static_cast<float>(amp * std::exp(-t / 0.05) * std::sin(kTwoPi * phase));
        phase += f / kRate;
    }
}

// Scales a clip so that its loudest sample reaches peak.
void normalise(std::vector<float>& buf, float peak) {
    float top = 0.0f;
    for (float s : buf) top = std::max(top, std::abs(s));
    if (top <= 0.0f) return;
    for (float& s : buf) s *= peak / top;
}

SynthClip clipOf(std::vector<float> samples, float peak) {
    normalise(samples, peak);
    SynthClip clip;
    clip.samples = std::move(samples);
    return clip;
}

// ---------------------------------------------------------------- the sequencer

// One note of a loop: when it starts and how long it lasts, in steps (sixteenth notes).
struct Step {
    int at;
    int length;
    int note;
};

struct Track {
    Wave wave;
    double amp;
    Envelope env;
    std::vector<Step> steps;
};

// Renders a loop of the given steps at a tempo; notes that ring past the end come round to the
// start, so the loop joins without a seam.
std::vector<float> sequence(int totalSteps, double bpm, const std::vector<Track>& tracks,
                            const std::vector<int>& kicks, const std::vector<int>& hats,
                            std::uint32_t seed) {
    const double step = stepSeconds(bpm);
    std::vector<float> buf(samplesFor(totalSteps * step), 0.0f);
    for (const Track& track : tracks)
        for (const Step& s : track.steps)
            addNote(buf, s.at * step, s.length * step, midiFreq(s.note), track.wave, track.amp,
                    track.env, true);
    for (int k : kicks) addThump(buf, k * step, 55.0, 0.5, true);
    Noise noise(seed);
    const Envelope hat{0.001, 0.025, 0.01};
    for (int h : hats) addNoise(buf, h * step, 0.06, 0.12, hat, 0.9, noise, true);
    return buf;
}

// Bass on every eighth note of each bar's root, an arpeggio of the chord above it.
std::vector<Track> chordLoop(const std::vector<std::vector<int>>& chords, int bassOctave, Wave lead,
                             double leadAmp) {
    Track bass{Wave::Triangle, 0.45, {0.005, 0.25, 0.03}, {}};
    Track arp{lead, leadAmp, {0.004, 0.18, 0.03}, {}};
    Track pad{Wave::Sine, 0.10, {0.2, 1e9, 0.3}, {}};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const std::vector<int>& chord = chords[bar];
        const int base = static_cast<int>(bar) * 16;
        for (int e = 0; e < 8; ++e) bass.steps.push_back({base + e * 2, 2, chord[0] + bassOctave});
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            arp.steps.push_back({base + e * 2, 2, chord[static_cast<std::size_t>(pattern[e])]});
        for (int note : chord) pad.steps.push_back({base, 16, note - 12});
    }
    return {bass, arp, pad};
}

}  // namespace

double SynthClip::seconds() const {
    return static_cast<double>(samples.size()) / kRate;
}

SynthClip ClipSynth::click() {
    std::vector<float> buf(samplesFor(0.03), 0.0f);
    addNote(buf, 0.0, 0.03, 1800.0, Wave::Sine, 0.7, {0.0005, 0.004, 0.004});
    Noise noise(7);
    addNoise(buf, 0.0, 0.02, 0.4, {0.0005, 0.002, 0.004}, 0.9, noise);
    return clipOf(std::move(buf), 0.6f);
}

SynthClip ClipSynth::horn() {
    std::vector<float> buf(samplesFor(0.7), 0.0f);
    const Envelope env{0.015, 1e9, 0.06};
    addNote(buf, 0.0, 0.7, 311.1, Wave::Square, 0.35, env, false, 0.002);
    addNote(buf, 0.0, 0.7, 392.0, Wave::Square, 0.30, env, false, 0.002);
    return clipOf(std::move(buf), 0.8f);
}

SynthClip ClipSynth::engineStart() {
    std::vector<float> buf(samplesFor(1.3), 0.0f);
    // The starter motor cranks (a whine pulsing at the cranking rate), then the engine fires and
    // runs up before settling at idle.
    double whinePhase = 0.0;
    double firePhase = 0.0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (t < 0.55) {
            const double f = 180.0 + 120.0 * t;
            const double crank = 0.55 + 0.45 * std::sin(kTwoPi * 7.0 * t);
            const double fade = std::min(1.0, t / 0.02) * std::min(1.0, (0.55 - t) / 0.05);
            buf[i] += static_cast<float>(0.25 * crank * fade * waveAt(Wave::Saw, whinePhase));
            whinePhase += f / kRate;
            whinePhase -= std::floor(whinePhase);
        }
        if (t > 0.4) {
            const double u = t - 0.4;
            const double f =
                u < 0.35 ? 14.0 + 120.0 * u : 36.0 + 20.0 * std::exp(-(u - 0.35) / 0.1);
            const double amp = std::min(1.0, u / 0.05) * std::min(1.0, (1.3 - t) / 0.05);
            buf[i] += static_cast<float>(0.8 * amp * engineWaveAt(firePhase));
            firePhase += f / kRate;
            firePhase -= std::floor(firePhase);
        }
    }
    return clipOf(std::move(buf), 0.8f);
}

SynthClip ClipSynth::engineStop() {
    std::vector<float> buf(samplesFor(0.9), 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = 8.0 + 28.0 * std::exp(-t / 0.3);
        const double amp = std::exp(-t / 0.35) * std::min(1.0, (0.9 - t) / 0.05);
        buf[i] += static_cast<float>(0.8 * amp * engineWaveAt(phase));
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    addThump(buf, 0.6, 60.0, 0.3);
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::engineRunning() {
    // One second of idle: 36 firing cycles fit it exactly, so the loop joins without a seam.
    std::vector<float> buf(samplesFor(1.0), 0.0f);
    Noise noise(11);
    double low = 0.0;
    for (std::size_t i = 0; i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double phase = std::fmod(36.0 * t, 1.0);
        // A rumble that swells with each firing.
        low += (noise.next() - low) * 0.05;
        const double rumble = low * (0.6 + 0.4 * std::sin(kTwoPi * phase));
        buf[i] = static_cast<float>(engineWaveAt(phase) + 0.8 * rumble);
    }
    SynthClip clip = clipOf(std::move(buf), 0.7f);
    clip.followsEngine = true;
    return clip;
}

SynthClip ClipSynth::doors() {
    // The pneumatic hiss of the doors, ending in the thump of the leaves meeting.
    std::vector<float> buf(samplesFor(0.9), 0.0f);
    Noise noise(23);
    addNoise(buf, 0.0, 0.75, 0.6, {0.03, 0.35, 0.1}, 0.8, noise);
    addThump(buf, 0.7, 80.0, 0.6);
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::coins() {
    std::vector<float> buf(samplesFor(0.4), 0.0f);
    const Envelope ping{0.002, 0.09, 0.03};
    addNote(buf, 0.0, 0.25, 987.8, Wave::Sine, 0.5, ping);
    addNote(buf, 0.0, 0.25, 1975.5, Wave::Sine, 0.15, ping);
    addNote(buf, 0.07, 0.33, 1318.5, Wave::Sine, 0.5, ping);
    addNote(buf, 0.07, 0.33, 2637.0, Wave::Sine, 0.15, ping);
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::tollBarrier() {
    // The arm's motor hums while it swings, then the arm stops with a clunk.
    std::vector<float> buf(samplesFor(1.2), 0.0f);
    addNote(buf, 0.0, 1.05, 110.0, Wave::Saw, 0.35, {0.08, 1e9, 0.08}, false, 0.02);
    addNote(buf, 0.0, 1.05, 220.0, Wave::Sine, 0.15, {0.08, 1e9, 0.08});
    addThump(buf, 1.0, 70.0, 0.6);
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::shortGood() {
    std::vector<float> buf(samplesFor(0.3), 0.0f);
    const Envelope env{0.003, 0.1, 0.03};
    addNote(buf, 0.0, 0.15, midiFreq(76), Wave::Triangle, 0.5, env);
    addNote(buf, 0.08, 0.22, midiFreq(81), Wave::Triangle, 0.5, env);
    return clipOf(std::move(buf), 0.6f);
}

SynthClip ClipSynth::shortBad() {
    std::vector<float> buf(samplesFor(0.35), 0.0f);
    const Envelope env{0.003, 0.15, 0.04};
    addNote(buf, 0.0, 0.15, midiFreq(57), Wave::Square, 0.4, env);
    addNote(buf, 0.13, 0.22, midiFreq(55), Wave::Square, 0.4, env);
    return clipOf(std::move(buf), 0.6f);
}

SynthClip ClipSynth::levelComplete() {
    std::vector<float> buf(samplesFor(1.5), 0.0f);
    const Envelope env{0.004, 0.3, 0.05};
    const int notes[] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
        addNote(buf, 0.12 * k, k == 3 ? 1.1 : 0.3, midiFreq(notes[k]), Wave::Triangle, 0.45,
                k == 3 ? Envelope{0.004, 0.6, 0.2} : env);
    addNote(buf, 0.36, 1.1, midiFreq(60), Wave::Sine, 0.3, {0.01, 0.6, 0.2});
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::levelFailed() {
    std::vector<float> buf(samplesFor(1.6), 0.0f);
    const int notes[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k)
        addNote(buf, 0.22 * k, 0.24, midiFreq(notes[k]), Wave::Square, 0.3, {0.005, 0.2, 0.04});
    addNote(buf, 0.66, 0.9, midiFreq(64), Wave::Square, 0.3, {0.005, 0.5, 0.2}, false, 0.01);
    addNote(buf, 0.66, 0.9, midiFreq(40), Wave::Triangle, 0.4, {0.005, 0.5, 0.2});
    return clipOf(std::move(buf), 0.7f);
}

SynthClip ClipSynth::menuMusic() {
    // Four bars at an easy pace: C, A minor, F, G.
    const std::vector<std::vector<int>> chords = {
        {72, 76, 79}, {69, 72, 76}, {65, 69, 72}, {67, 71, 74}};
    std::vector<int> kicks, hats;
    for (int beat = 0; beat < 16; ++beat) {
        kicks.push_back(beat * 4);
        hats.push_back(beat * 4 + 2);
    }
    return clipOf(sequence(kLoopSteps, kMenuBpm, chordLoop(chords, -36, Wave::Triangle, 0.22),
                           kicks, hats, 3),
                  0.6f);
}

SynthClip ClipSynth::levelMusic() {
    // Four driving bars: A minor, F, C, G, with a busier beat.
    const std::vector<std::vector<int>> chords = {
        {69, 72, 76}, {65, 69, 72}, {72, 76, 79}, {67, 71, 74}};
    std::vector<int> kicks, hats;
    for (int beat = 0; beat < 16; ++beat) {
        kicks.push_back(beat * 4);
        if (beat % 4 == 3) kicks.push_back(beat * 4 + 3);
        hats.push_back(beat * 4 + 2);
        hats.push_back(beat * 4 + 3);
    }
    return clipOf(
        sequence(kLoopSteps, kLevelBpm, chordLoop(chords, -36, Wave::Square, 0.12), kicks, hats, 5),
        0.6f);
}

const std::vector<ClipRecipe>& ClipSynth::recipes() {
    static const std::vector<ClipRecipe> all = {
        {"click", exactly(0.03), &ClipSynth::click},
        {"complete", exactly(0.3), &ClipSynth::shortGood},
        {"fail", exactly(0.35), &ClipSynth::shortBad},
        {"music", exactly(kLoopSteps * stepSeconds(kMenuBpm)), &ClipSynth::menuMusic},
        {"engine-start", exactly(1.3), &ClipSynth::engineStart},
        {"engine-running", exactly(1.0), &ClipSynth::engineRunning},
        {"engine-stop", exactly(0.9), &ClipSynth::engineStop},
        {"horn", exactly(0.7), &ClipSynth::horn},
        {"doors", exactly(0.9), &ClipSynth::doors},
        {"coins", exactly(0.4), &ClipSynth::coins},
        {"toll-barrier", exactly(1.2), &ClipSynth::tollBarrier},
        {"level-complete", exactly(1.5), &ClipSynth::levelComplete},
        {"level-failed", exactly(1.6), &ClipSynth::levelFailed},
        {"level-music", exactly(kLoopSteps * stepSeconds(kLevelBpm)), &ClipSynth::levelMusic},
    };
    return all;
}

std::map<std::string, SynthClip> ClipSynth::makeAll() {
    std::map<std::string, SynthClip> clips;
    for (const ClipRecipe& recipe : recipes()) clips[recipe.name] = recipe.make();
    return clips;
}

}  // namespace corvel
