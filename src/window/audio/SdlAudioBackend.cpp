#include "window/audio/SdlAudioBackend.h"

#include "window/audio/QuietAlsa.h"

namespace corvel {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(const ClipBank& clips) {
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(clips));
    backend->opener_ = SDL_CreateThread(
        [](void* raw) {
            static_cast<SdlAudioBackend*>(raw)->openDevice();
            return 0;
        },
        "corvel audio", backend.get());
    // Without a thread to spare, the device is opened here and now.
    if (!backend->opener_) backend->openDevice();
    return backend;
}

void SdlAudioBackend::openDevice() {
    // A missing device is reported once, by the caller, in the game's words.
    quietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        state_.store(Device::Missing, std::memory_order_release);
        return;
    }
    SDL_AudioSpec want{};
    want.freq = ClipSynth::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    // About 12 ms a buffer: short enough that a horn sounds when pressed.
    want.samples = 512;
    want.callback = &SdlAudioBackend::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes, so the mixer always writes mono floats.
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state_.store(Device::Missing, std::memory_order_release);
        return;
    }
    SDL_PauseAudioDevice(deviceId_, 0);
    state_.store(Device::Open, std::memory_order_release);
}

void SdlAudioBackend::joinOpener() {
    if (!opener_) return;
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
}

bool SdlAudioBackend::waitForDevice() {
    joinOpener();
    return device() == Device::Open;
}

SdlAudioBackend::~SdlAudioBackend() {
    joinOpener();
    if (deviceId_ == 0) return;
    SDL_CloseAudioDevice(deviceId_);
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
