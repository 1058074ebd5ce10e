#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "window/audio/ClipBank.h"

namespace corvel {

// Mixes the voices the audio system starts into one mono stream of synthesised clips: each at
// its source's volume, looping or once, all held in place while the global pause is on. The
// running engine's clip is played faster and louder as the bus speeds up and the throttle opens.
// The game thread changes the voices while the device's thread mixes, so every call locks. A voice
// whose clip the bank is still making starts sounding, from its beginning, once it is made.
class SynthMixer {
  public:
    explicit SynthMixer(const ClipBank& clips);

    void start(const AudioVoice& voice);
    void stop(std::uint64_t id);
    void change(const AudioVoice& voice);
    void setPaused(bool paused);

    // How the bus runs: its speed as a share of its top speed (0..1) and its throttle (0..1).
    void setEngineLoad(float speedShare, float throttle);

    // Fills out with frames samples at ClipSynth::kSampleRate.
    void mix(float* out, int frames);

    // Voices that still sound (a clip that is over is dropped at once).
    std::size_t voiceCount() const;

    // The engine clip's playback rate and gain for a load, before smoothing.
    static float engineRate(float speedShare, float throttle);
    static float engineGain(float throttle);

  private:
    struct Voice {
        std::uint64_t id = 0;
        const ClipBank::Entry* entry = nullptr;
        double position = 0.0;  // in samples of the clip
        float volume = 1.0f;
        float gain = 0.0f;  // the volume as heard, eased towards volume to avoid clicks
        bool loop = false;
    };

    const ClipBank& clips_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    bool paused_ = false;
    float targetRate_ = 1.0f;
    float targetGain_ = 1.0f;
    float rate_ = 1.0f;
    float gain_ = 1.0f;
};

}  // namespace corvel
