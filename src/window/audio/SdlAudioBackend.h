#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "window/audio/ClipSynth.h"
#include "window/audio/SynthMixer.h"

namespace corvel {

// The audio system's backend on an SDL audio device: the device's thread pulls mixed samples of
// the synthesised clips from a SynthMixer.
class SdlAudioBackend : public AudioBackend {
  public:
    // Opens the default audio device; nullptr (with the reason in error) when there is none.
    static std::unique_ptr<SdlAudioBackend> open(const std::map<std::string, SynthClip>& clips,
                                                 std::string& error);
    ~SdlAudioBackend() override;

    void voiceStarted(const AudioVoice& voice) override;
    void voiceStopped(std::uint64_t id) override;
    void voiceChanged(const AudioVoice& voice) override;
    void pauseChanged(bool paused) override;

    // How the bus in play runs (see SynthMixer::setEngineLoad).
    void setEngineLoad(float speedShare, float throttle);
    SynthMixer& mixer() { return mixer_; }

  private:
    explicit SdlAudioBackend(const std::map<std::string, SynthClip>& clips) : mixer_(clips) {}
    static void fill(void* self, Uint8* stream, int bytes);

    SynthMixer mixer_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace corvel
