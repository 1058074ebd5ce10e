#include "window/audio/SdlAudioBackend.h"

#include "window/audio/QuietAlsa.h"

namespace corvel {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(
    const std::map<std::string, SynthClip>& clips, std::string& error) {
    // A missing device is reported once, by the caller, in the game's words.
    quietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(clips));
    SDL_AudioSpec want{};
    want.freq = ClipSynth::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    // About 12 ms a buffer: short enough that a horn sounds when pressed.
    want.samples = 512;
    want.callback = &SdlAudioBackend::fill;
    want.userdata = backend.get();
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes, so the mixer always writes mono floats.
    backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (backend->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(backend->device_, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::fill(void* self, Uint8* stream, int bytes) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    backend->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SdlAudioBackend::voiceStarted(const AudioVoice& voice) {
    mixer_.start(voice);
}
void SdlAudioBackend::voiceStopped(std::uint64_t id) {
    mixer_.stop(id);
}
void SdlAudioBackend::voiceChanged(const AudioVoice& voice) {
    mixer_.change(voice);
}
void SdlAudioBackend::pauseChanged(bool paused) {
    mixer_.setPaused(paused);
}

void SdlAudioBackend::setEngineLoad(float speedShare, float throttle) {
    mixer_.setEngineLoad(speedShare, throttle);
}

}  // namespace corvel
