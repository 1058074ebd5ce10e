#pragma once

#include <cstdint>
#include <string>

namespace corvel {

// One sound being played: a clip started on an audio source.
struct AudioVoice {
    std::uint64_t id = 0;
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
};

// Where the audio system sends its sounds: a real output device plugs in here. Without one the
// audio system only keeps the state, as a headless run and the tests need.
class AudioBackend {
  public:
    AudioBackend() = default;
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;
    virtual ~AudioBackend() = default;

    // A voice starts from the beginning of its clip.
    virtual void voiceStarted(const AudioVoice& voice) = 0;
    // A voice ends: stopped, its clip over, or its source gone.
    virtual void voiceStopped(std::uint64_t id) = 0;
    // A playing voice's volume (0 to 1) or looping changed.
    virtual void voiceChanged(const AudioVoice& voice) = 0;
    // The global pause was switched; while it is on every voice is silent and holds its place.
    virtual void pauseChanged(bool paused) = 0;
};

}  // namespace corvel
