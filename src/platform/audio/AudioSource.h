#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace corvel {

class AudioSystem;

// A sound emitter on a scene object: one clip it plays (looping or not) at its volume, and short
// one-shot sounds played on top. A hidden object or disabled source plays nothing and stops
// what it played.
class AudioSource : public Component {
    CORVEL_COMPONENT(AudioSource)

  public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, bool looping = false)
        : clip(std::move(clipName)), loop(looping) {}
    AudioSource(const AudioSource& other);
    static void reflect(ClassBuilder<AudioSource>& c);

    // The clip play() starts.
    std::string clip;
    // The main clip starts over at its end instead of stopping; a playing clip follows a change.
    bool loop = false;
    // Starts the clip whenever the source is enabled (its scene loads, its object is shown).
    bool playOnAwake = false;

    // Starts the clip from its beginning (again, when it was playing).
    void play();
    // Stops the clip and every one-shot sound of the source.
    void stop();
    // Plays another clip once on top of whatever plays.
    void playOneShot(const std::string& oneShotClip);
    // True while the clip or a one-shot sound plays, the global pause notwithstanding.
    bool isPlaying() const;
    // Playing and not silenced by the global pause.
    bool audible() const;

    float volume() const { return volume_; }
    // Sets the volume, kept between 0 and 1; sounds playing follow at once.
    void setVolume(float v);

    void onEnable() override;
    void onDisable() override;

  private:
    AudioSystem& system();

    float volume_ = 1.0f;
    std::uint64_t mainVoice_ = 0;
    AudioSystem* audio_ = nullptr;  // the system this source played on, once it has
};

}  // namespace corvel
