#include "audio/SceneMusic.h"

#include "audio/SoundHandler.h"

using namespace corvel;

void SceneMusic::reflect(ClassBuilder<SceneMusic>& c) {
    c.field("track", &SceneMusic::track);
}

void SceneMusic::start() {
    // After every wake: a copy of the handler in this scene has given way to the one that serves
    // the run, and a level has already stopped the music, so its track never blips on.
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->SetMusicTrack(track);
}
