#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "window/audio/ClipBank.h"
#include "window/audio/SynthMixer.h"

namespace corvel {

// The audio system's backend on an SDL audio device: the device's thread pulls mixed samples of
// the synthesised clips from a SynthMixer. The device opens on a thread of its own (probing for
// one can take a tenth of a second where there is none), so the game's first frames never wait
// for it; voices started meanwhile are mixed once it is open.
class SdlAudioBackend : public AudioBackend {
  public:
    enum class Device { Opening, Open, Missing };

    // Starts opening the default audio device for the clips of the bank (which must outlive it).
    static std::unique_ptr<SdlAudioBackend> open(const ClipBank& clips);
    ~SdlAudioBackend() override;

    // Where the opening stands; after Missing, deviceError() says why.
    Device device() const { return state_.load(std::memory_order_acquire); }
    // Waits until the opening ends; whether a device opened.
    bool waitForDevice();
    // Why there is no device (only once device() is Missing).
    const std::string& deviceError() const { return error_; }

    void voiceStarted(const AudioVoice& voice) override;
    void voiceStopped(std::uint64_t id) override;
    void voiceChanged(const AudioVoice& voice) override;
    void pauseChanged(bool paused) override;

    // How the bus in play runs (see SynthMixer::setEngineLoad).
    void setEngineLoad(float speedShare, float throttle);
    SynthMixer& mixer() { return mixer_; }

  private:
    explicit SdlAudioBackend(const ClipBank& clips) : mixer_(clips) {}
    void openDevice();
    void joinOpener();
    static void fill(void* self, Uint8* stream, int bytes);

    SynthMixer mixer_;
    SDL_AudioDeviceID deviceId_ = 0;
    std::string error_;
    std::atomic<Device> state_{Device::Opening};
    // An SDL thread, so that SDL frees what it keeps for the thread (its error text) as it ends.
    SDL_Thread* opener_ = nullptr;
};

}  // namespace corvel
