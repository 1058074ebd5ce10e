/*
 * Builds the sound and ad objects of a scene. Audio sources are made as children of one handler
 * object and wired into its fields by pointer, then the ad facade and the scene's music get
 * objects of their own.
 */
#include "scenes/GameServices.h"

#include "ads/TeskAds.h"
#include "audio/SceneMusic.h"
#include "audio/SoundHandler.h"
#include "platform/audio/AudioSource.h"

namespace corvel {

void buildGameServices(SceneKit& kit, const std::string& musicTrack) {
    GameObject* soundObject = kit.object("SoundHandler");
    SoundHandler* sound = soundObject->addComponent<SoundHandler>();
    auto source = [&](const char* name, const char* clip, bool loop) {
        return kit.object(name, soundObject)->addComponent<AudioSource>(clip, loop);
    };
    // The last argument is the loop flag: true for the music and the running engine, false for
    // effects that play once.
    sound->MainMusic = source("MainMusic", "music", true);
    sound->clicksound = source("clicksound", "click", false);
    sound->fail = source("fail", "fail", false);
    sound->complete = source("complete", "complete", false);
    sound->StartEngine = source("StartEngine", "engine-start", false);
    sound->StopEngine = source("StopEngine", "engine-stop", false);
    sound->EngineRunning = source("EngineRunning", "engine-running", true);
    sound->horn = source("horn", "horn", false);
    sound->doors = source("doors", "doors", false);
    sound->coins = source("coins", "coins", false);
    sound->tollBarrier = source("tollBarrier", "toll-barrier", false);
    sound->levelComplete = source("levelComplete", "level-complete", false);
    sound->levelFailed = source("levelFailed", "level-failed", false);
    kit.object("TeskAds")->addComponent<TeskAds>();
    // MainMusic above starts with the clip "music" in any scene; the caller's track goes only to
    // this component.
    kit.object("SceneMusic")->addComponent<SceneMusic>(musicTrack);
}

}  // namespace corvel
