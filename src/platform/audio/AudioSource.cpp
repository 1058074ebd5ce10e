/*
 * Plays a component's sounds as voices of the engine's AudioSystem, keeping only the main voice's
 * id and a pointer to the system. That pointer is null until the first sound starts, and stopping,
 * querying or changing the volume before then does not involve the system.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace corvel {

// The voice id and system pointer keep their defaults, so a copy starts silent and its play()
// cannot stop the original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      volume_(other.volume_) {}

void AudioSource::reflect(ClassBuilder<AudioSource>& c) {
    c.field("clip", &AudioSource::clip).field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.property("playing", [](const AudioSource& s) { return s.isPlaying(); });
    c.property("audible", [](const AudioSource& s) { return s.audible(); });
    c.property("volume", [](const AudioSource& s) { return s.volume(); });
    c.op("play", &AudioSource::play).op("stop", &AudioSource::stop);
}

void AudioSource::play() {
    if (!isActiveAndEnabled() || clip.empty()) return;
    AudioSystem& audio = system();
    // Only the previous main voice is replaced; one-shot sounds play on.
    if (mainVoice_ != 0) audio.stopVoice(mainVoice_);
    mainVoice_ = audio.startVoice(*this, clip, false);
}

void AudioSource::stop() {
    // Forgotten here because stopVoices ends the source's voices together, leaving the next play()
    // no old id to stop.
    mainVoice_ = 0;
    if (audio_) audio_->stopVoices(*this);
}

void AudioSource::playOneShot(const std::string& oneShotClip) {
    if (!isActiveAndEnabled() || oneShotClip.empty()) return;
    system().startVoice(*this, oneShotClip, true);
}

bool AudioSource::isPlaying() const {
    return audio_ && audio_->hasVoices(*this);
}

bool AudioSource::audible() const {
    return audio_ && !audio_->paused() && audio_->hasVoices(*this);
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (audio_) audio_->sourceChanged(*this);
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    stop();
}

AudioSystem& AudioSource::system() {
    // Only reached from an attached, shown source; the audio system outlives every component of
    // its engine, so keeping the pointer is safe.
    if (!audio_) audio_ = &engine().service<AudioSystem>();
    return *audio_;
}

}  // namespace corvel
