#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace corvel {

class AudioSource;

// One sound the audio system started, kept for tests and tools.
struct AudioPlayRecord {
    std::string clip;
    std::string object;  // name of the object carrying the source
    std::uint64_t frame = 0;
    bool oneShot = false;
};

// The audio of a run: every voice playing on every audio source, the global pause, the length of
// each clip, and the backend that makes the sound. Audio runs in real time, so a time scale of 0
// (a paused game) does not hold it; only the global pause does.
class AudioSystem : public Service {
  public:
    // Length of a clip nobody registered, in seconds.
    static constexpr double kDefaultClipLength = 1.0;

    explicit AudioSystem(Engine& engine) : Service(engine) {}
    ~AudioSystem() override;

    // The global pause: silences every source at once without changing what it is set to play;
    // voices hold their place until it is switched off.
    bool paused() const { return paused_; }
    void setPaused(bool paused);

    // How long a clip plays before a non-looping voice of it ends.
    void setClipLength(const std::string& clip, double seconds);
    double clipLength(std::string_view clip) const;

    // Plugs in the device that makes the sound; voices already playing are started on it.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    // Every sound started so far, in order.
    const std::vector<AudioPlayRecord>& started() const { return started_; }
    void clearRecord() { started_.clear(); }
    // Voices playing now, on every source.
    std::size_t voiceCount() const { return voices_.size(); }

    // --- used by AudioSource ---
    // Starts a voice of clip on source and returns its id.
    std::uint64_t startVoice(AudioSource& source, const std::string& clip, bool oneShot);
    // Ends one voice; nothing when it already ended.
    void stopVoice(std::uint64_t id);
    // Ends every voice of source.
    void stopVoices(const AudioSource& source);
    bool isPlaying(std::uint64_t id) const;
    bool hasVoices(const AudioSource& source) const;
    // The source's volume or looping changed: its voices follow.
    void sourceChanged(const AudioSource& source);

    void frameUpdate(double unscaledDelta) override;

  private:
    struct Voice {
        AudioVoice sound;
        Ref<AudioSource> source;
        double position = 0.0;
        double length = kDefaultClipLength;
        std::uint64_t startFrame = 0;
        bool oneShot = false;
    };

    void endVoice(std::size_t index);

    bool paused_ = false;
    std::map<std::string, double, std::less<>> clipLengths_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioPlayRecord> started_;
    std::vector<Voice> voices_;
    std::uint64_t nextId_ = 1;
};

}  // namespace corvel
