#include "window/audio/SdlAudio.h"

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "window/audio/ClipBank.h"
#include "window/audio/EngineSoundFollower.h"
#include "window/audio/SdlAudioBackend.h"

namespace corvel {

namespace {

// The clips are made once per process, in the background from the first run that asks, and
// shared by every run (they never change).
const ClipBank& synthesisedClips() {
    static const std::unique_ptr<ClipBank> clips = ClipBank::makeInBackground();
    return *clips;
}

SdlAudioBackend& plugIn(Engine& engine) {
    const ClipBank& clips = synthesisedClips();
    AudioSystem& audio = engine.service<AudioSystem>();
    // The audio system ends one-shot voices by their clip's length, silent or not; the lengths
    // are known before the clips are made.
    for (const auto& entry : clips.entries()) audio.setClipLength(entry->name, entry->seconds);
    std::unique_ptr<SdlAudioBackend> backend = SdlAudioBackend::open(clips);
    SdlAudioBackend& plugged = *backend;
    audio.setBackend(std::move(backend));
    // It also says, in the frame that finds out, when there is no device.
    engine.service<EngineSoundFollower>();
    return plugged;
}

}  // namespace

void startSdlAudio(Engine& engine) {
    plugIn(engine);
}

bool installSdlAudio(Engine& engine) {
    SdlAudioBackend& backend = plugIn(engine);
    if (backend.waitForDevice()) return true;
    engine.service<EngineSoundFollower>().reportMissingDevice();
    return false;
}

}  // namespace corvel
