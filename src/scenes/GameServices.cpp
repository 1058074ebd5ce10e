#include "scenes/GameServices.h"

#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "platform/audio/AudioSource.h"

namespace corvel {

void buildGameServices(SceneKit& kit) {
    GameObject* soundObject = kit.object("SoundHandler");
    SoundHandler* sound = soundObject->addComponent<SoundHandler>();
    auto source = [&](const char* name, const char* clip, bool loop) {
        return kit.object(name, soundObject)->addComponent<AudioSource>(clip, loop);
    };
    sound->MainMusic = source("MainMusic", "music", true);
    sound->clicksound = source("clicksound", "click", false);
    sound->fail = source("fail", "fail", false);
    sound->complete = source("complete", "complete", false);
    sound->StartEngine = source("StartEngine", "engine-start", false);
    sound->StopEngine = source("StopEngine", "engine-stop", false);
    sound->EngineRunning = source("EngineRunning", "engine-running", true);
    sound->horn = source("horn", "horn", false);
    kit.object("TeskAds")->addComponent<TeskAds>();
}

}  // namespace corvel
