#include "window/audio/SynthMixer.h"

#include <algorithm>
#include <cmath>

namespace corvel {

namespace {
// How far a voice's heard volume moves towards its set volume per sample: about 5 ms to settle.
constexpr float kVolumeEase = 0.005f;
// How fast the engine's pitch and loudness follow the bus, per mixed block: a tenth of a second.
constexpr float kEngineEase = 0.25f;
// All voices together are scaled by this before the limiter, leaving room for a few at once.
constexpr float kMasterGain = 0.8f;
}  // namespace

SynthMixer::SynthMixer(const ClipBank& clips) : clips_(clips) {}

float SynthMixer::engineRate(float speedShare, float throttle) {
    const float speed = std::clamp(speedShare, 0.0f, 1.0f);
    return 1.0f + 2.0f * speed + 0.25f * std::clamp(throttle, 0.0f, 1.0f);
}

float SynthMixer::engineGain(float throttle) {
    return 0.55f + 0.45f * std::clamp(throttle, 0.0f, 1.0f);
}

void SynthMixer::start(const AudioVoice& voice) {
    const ClipBank::Entry* entry = clips_.find(voice.clip);
    // A clip the synthesiser does not make stays silent; the audio system still times it.
    if (!entry || entry->seconds <= 0.0) return;
    std::lock_guard lock(mutex_);
    Voice v;
    v.id = voice.id;
    v.entry = entry;
    v.volume = std::clamp(voice.volume, 0.0f, 1.0f);
    v.gain = v.volume;
    v.loop = voice.loop;
    voices_.push_back(v);
}

void SynthMixer::stop(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void SynthMixer::change(const AudioVoice& voice) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id == voice.id) {
            v.volume = std::clamp(voice.volume, 0.0f, 1.0f);
            v.loop = voice.loop;
        }
}

void SynthMixer::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

void SynthMixer::setEngineLoad(float speedShare, float throttle) {
    std::lock_guard lock(mutex_);
    targetRate_ = engineRate(speedShare, throttle);
    targetGain_ = engineGain(throttle);
}

std::size_t SynthMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void SynthMixer::mix(float* out, int frames) {
    std::fill(out, out + std::max(frames, 0), 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_ || frames <= 0) return;
    rate_ += (targetRate_ - rate_) * kEngineEase;
    gain_ += (targetGain_ - gain_) * kEngineEase;
    for (Voice& v : voices_) {
        // Not made yet: the voice waits at its start.
        if (!v.entry->ready.load(std::memory_order_acquire)) continue;
        const SynthClip& clip = v.entry->clip;
        const std::vector<float>& samples = clip.samples;
        if (samples.empty()) continue;
        const double length = static_cast<double>(samples.size());
        const double step = clip.followsEngine ? rate_ : 1.0;
        const float shape = clip.followsEngine ? gain_ : 1.0f;
        for (int i = 0; i < frames; ++i) {
            if (v.position >= length) {
                if (!v.loop) break;
                v.position = std::fmod(v.position, length);
            }
            // Linear interpolation between neighbouring samples; a loop reads across its seam.
            const std::size_t at = static_cast<std::size_t>(v.position);
            const double frac = v.position - static_cast<double>(at);
            std::size_t next = at + 1;
            if (next >= samples.size()) next = v.loop ? 0 : at;
            const float s = samples[at] + (samples[next] - samples[at]) * static_cast<float>(frac);
            v.gain += (v.volume - v.gain) * kVolumeEase;
            out[i] += s * v.gain * shape;
            v.position += step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.entry->ready.load(std::memory_order_acquire) &&
               v.position >= static_cast<double>(v.entry->clip.samples.size());
    });
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i] * kMasterGain, -1.0f, 1.0f);
}

}  // namespace corvel
