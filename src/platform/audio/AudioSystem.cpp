/*
 * Keeps the list of playing voices and moves each one forward by real frame time until its clip
 * length is reached. The list alone decides when a voice ends; the backend, which may be absent,
 * is only told of starts, changes, stops and the pause. Sources start voices and refer to them
 * later by id, while frameUpdate retires the finished ones. Every removal from the list goes
 * through endVoice, which keeps list and backend in step.
 */
#include "platform/audio/AudioSystem.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"

namespace corvel {

namespace {
// Frame lengths summed in floating point fall a hair short of a whole clip; this much is its end.
constexpr double kClockSlack = 1e-9;
}  // namespace

AudioSystem::~AudioSystem() {
    if (backend_)
        for (const Voice& v : voices_) backend_->voiceStopped(v.sound.id);
}

void AudioSystem::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    if (backend_) backend_->pauseChanged(paused);
}

void AudioSystem::setClipLength(const std::string& clip, double seconds) {
    clipLengths_[clip] = seconds;
}

double AudioSystem::clipLength(std::string_view clip) const {
    auto it = clipLengths_.find(clip);
    return it == clipLengths_.end() ? kDefaultClipLength : it->second;
}

// The old backend hears of its stops before the assignment destroys it. The new one learns of a
// pause before it is given any voice.
void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_)
        for (const Voice& v : voices_) backend_->voiceStopped(v.sound.id);
    backend_ = std::move(backend);
    if (!backend_) return;
    if (paused_) backend_->pauseChanged(true);
    for (const Voice& v : voices_) backend_->voiceStarted(v.sound);
}

std::uint64_t AudioSystem::startVoice(AudioSource& source, const std::string& clip, bool oneShot) {
    Voice v;
    // Ids count up and are not reused, so an id kept after its voice ended matches nothing instead
    // of a later voice.
    v.sound.id = nextId_++;
    v.sound.clip = clip;
    v.sound.volume = source.volume();
    v.sound.loop = !oneShot && source.loop;
    v.source = &source;
    // The length is copied here, so a later setClipLength affects only voices started after it.
    v.length = clipLength(clip);
    v.startFrame = engine().frameCount();
    v.oneShot = oneShot;
    voices_.push_back(v);
    started_.push_back({clip, source.gameObject().name(), v.startFrame, oneShot});
    if (backend_) backend_->voiceStarted(v.sound);
    return v.sound.id;
}

void AudioSystem::endVoice(std::size_t index) {
    // The id is copied first because erase destroys the entry that holds it.
    const std::uint64_t id = at(voices_, index).sound.id;
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
    if (backend_) backend_->voiceStopped(id);
}

void AudioSystem::stopVoice(std::uint64_t id) {
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (at(voices_, i).sound.id == id) return endVoice(i);
}

void AudioSystem::stopVoices(const AudioSource& source) {
    // Walking backwards keeps the indices valid: ending voice 1 of 0..3 moves only voices 2 and 3,
    // which were already visited.
    for (std::size_t i = voices_.size(); i-- > 0;)
        if (at(voices_, i).source == &source) endVoice(i);
}

bool AudioSystem::isPlaying(std::uint64_t id) const {
    for (const Voice& v : voices_)
        if (v.sound.id == id) return true;
    return false;
}

bool AudioSystem::hasVoices(const AudioSource& source) const {
    for (const Voice& v : voices_)
        if (v.source == &source) return true;
    return false;
}

void AudioSystem::sourceChanged(const AudioSource& source) {
    for (Voice& v : voices_) {
        if (v.source != &source) continue;
        v.sound.volume = source.volume();
        if (!v.oneShot) v.sound.loop = source.loop;
        if (backend_) backend_->voiceChanged(v.sound);
    }
}

void AudioSystem::frameUpdate(double unscaledDelta) {
    const std::uint64_t frame = engine().frameCount();
    for (std::size_t i = voices_.size(); i-- > 0;) {
        Voice& v = at(voices_, i);
        AudioSource* source = v.source.get();
        // A source that is gone, hidden or switched off plays nothing.
        if (!source || !source->isActiveAndEnabled()) {
            endVoice(i);
            continue;
        }
        // The source's loop is a plain field, so a change made without a call to sourceChanged is
        // picked up here.
        if (!v.oneShot && v.sound.loop != source->loop) {
            v.sound.loop = source->loop;
            if (backend_) backend_->voiceChanged(v.sound);
        }
        // A voice counts from the frame after the one that started it, and holds while paused.
        if (paused_ || v.startFrame == frame) continue;
        v.position += unscaledDelta;
        // Ten frames of 0.1 add up to 0.9999999999999999; the slack lets a clip of 1.0 still end
        // on the tenth.
        if (v.position < v.length - kClockSlack) continue;
        if (v.sound.loop && v.length > 0.0) {
            // The overshoot carries into the next round: 1.25 in a clip of 1.0 becomes 0.25. A
            // looping clip of length 0 ends instead, since fmod by zero gives NaN.
            v.position = std::fmod(v.position, v.length);
        } else {
            endVoice(i);
        }
    }
}

}  // namespace corvel
