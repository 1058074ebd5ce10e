#include "window/audio/SdlAudio.h"

#include <map>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "window/audio/ClipSynth.h"
#include "window/audio/EngineSoundFollower.h"
#include "window/audio/SdlAudioBackend.h"

namespace corvel {

namespace {
// The clips are made once per process and shared by every run (they never change).
const std::map<std::string, SynthClip>& synthesisedClips() {
    static const std::map<std::string, SynthClip> clips = ClipSynth::makeAll();
    return clips;
}
}  // namespace

bool installSdlAudio(Engine& engine) {
    const std::map<std::string, SynthClip>& clips = synthesisedClips();
    AudioSystem& audio = engine.service<AudioSystem>();
    // The audio system ends one-shot voices by their clip's length, silent or not.
    for (const auto& [name, clip] : clips) audio.setClipLength(name, clip.seconds());
    std::string error;
    auto backend = SdlAudioBackend::open(clips, error);
    if (!backend) {
        engine.log().info("audio: no sound device (" + error + "); the game plays without sound");
        return false;
    }
    audio.setBackend(std::move(backend));
    engine.service<EngineSoundFollower>();
    return true;
}

}  // namespace corvel
