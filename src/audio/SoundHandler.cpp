/*
 * Plays the game's sounds and music through audio sources held in fields, from one registered
 * instance that other code reaches through SoundInstance. Separate stored flags cover the effects,
 * the music and all sound together, and the methods that switch these also write the flag. Effects
 * such as doors and coins read their flag before playing, while the click, the engine sounds and
 * the horn play without asking it. The music's volume, its playing state and its track are changed
 * independently of each other.
 */
#include "audio/SoundHandler.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "progress/_PlayerPref.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

Ref<SoundHandler> SoundHandler::SoundInstance;

void SoundHandler::reflect(ClassBuilder<SoundHandler>& c) {
    c.staticField("SoundInstance", &SoundHandler::SoundInstance)
        .field("MainMusic", &SoundHandler::MainMusic)
        .field("clicksound", &SoundHandler::clicksound)
        .field("fail", &SoundHandler::fail)
        .field("complete", &SoundHandler::complete)
        .field("StartEngine", &SoundHandler::StartEngine)
        .field("StopEngine", &SoundHandler::StopEngine)
        .field("EngineRunning", &SoundHandler::EngineRunning)
        .field("horn", &SoundHandler::horn)
        .field("doors", &SoundHandler::doors)
        .field("coins", &SoundHandler::coins)
        .field("tollBarrier", &SoundHandler::tollBarrier)
        .field("levelComplete", &SoundHandler::levelComplete)
        .field("levelFailed", &SoundHandler::levelFailed)
        .op("engineRunning", &SoundHandler::engineRunning)
        .op("stopEngineRunning", &SoundHandler::stopEngineRunning)
        .op("StartEngineSound", &SoundHandler::StartEngineSound)
        .op("StopEngineSound", &SoundHandler::StopEngineSound)
        .op("HornSound", &SoundHandler::HornSound)
        .op("PlayButtonSound", &SoundHandler::PlayButtonSound)
        .op("muteButtonSound", &SoundHandler::muteButtonSound)
        .op("PlayClick", &SoundHandler::PlayClick)
        .op("PlayMainMenuMusic", &SoundHandler::PlayMainMenuMusic)
        .op("PlayGamePlayMusic", &SoundHandler::PlayGamePlayMusic)
        .op("StopOnlyMusic", &SoundHandler::StopOnlyMusic)
        .op("Startmusic", &SoundHandler::Startmusic)
        .op("SilenceMusic", &SoundHandler::SilenceMusic)
        .op("MuteeverySound", &SoundHandler::MuteeverySound)
        .op("UnMuteEverySound", &SoundHandler::UnMuteEverySound)
        .op("PlayGameFail", &SoundHandler::PlayGameFail)
        .op("PlayGameComplete", &SoundHandler::PlayGameComplete)
        .op("PlayDoorSound", &SoundHandler::PlayDoorSound)
        .op("PlayCoinSound", &SoundHandler::PlayCoinSound)
        .op("PlayBarrierSound", &SoundHandler::PlayBarrierSound)
        .op("PlayLevelComplete", &SoundHandler::PlayLevelComplete)
        .op("PlayLevelFailed", &SoundHandler::PlayLevelFailed)
        .op("SetMusicTrack", &SoundHandler::SetMusicTrack);
}

void SoundHandler::awake() {
    if (!SoundInstance) {
        // Later wakes compare against this reference, so only a different instance removes its
        // object.
        SoundInstance = this;
    } else if (SoundInstance.get() != this) {
        engine().destroy(&gameObject());
    }
    engine().dontDestroyOnLoad(&gameObject());
}

void SoundHandler::engineRunning() {
    if (EngineRunning) EngineRunning->play();
}

void SoundHandler::stopEngineRunning() {
    if (EngineRunning) EngineRunning->stop();
}

void SoundHandler::StartEngineSound() {
    if (StartEngine) StartEngine->play();
}

void SoundHandler::StopEngineSound() {
    if (StopEngine) StopEngine->play();
}

void SoundHandler::HornSound() {
    if (horn) horn->play();
}

// Switches the effects on: the stored flag 0 means they are heard, and the click confirms it.
void SoundHandler::PlayButtonSound() {
    PlayClick();
    _Player_Prefs::SetMuteOnlySound(0);
}

// Does not read the stored flag, so the click sounds even while the effects are off.
void SoundHandler::PlayClick() {
    clicksound->play();
}

// Cuts off a click still playing, then stores 1, which silences whatever goes through playEffect.
void SoundHandler::muteButtonSound() {
    clicksound->stop();
    _Player_Prefs::SetMuteOnlySound(1);
}

// Sets the volume only and starts nothing: music that is stopped stays stopped. The gameplay
// counterpart lowers the same source to 0.02, a twenty-fifth of this level.
void SoundHandler::PlayMainMenuMusic() {
    MainMusic->setVolume(0.5f);
}

void SoundHandler::PlayGamePlayMusic() {
    MainMusic->setVolume(0.02f);
}

// Stops the music and stores that choice as the player's setting.
void SoundHandler::StopOnlyMusic() {
    MainMusic->stop();
    _Player_Prefs::SetMuteOnlyMusic(1);
}

// Stops the music but leaves the stored setting alone, so a temporary silence does not overwrite
// the player's choice.
void SoundHandler::SilenceMusic() {
    MainMusic->stop();
}

// Counterpart of StopOnlyMusic: the stored flag goes back to 0 as the music starts.
void SoundHandler::Startmusic() {
    MainMusic->play();
    _Player_Prefs::SetMuteOnlyMusic(0);
}

// Pauses the whole audio system instead of stopping single sources, and keeps its own flag, so the
// separate music and effects settings stay as they were.
void SoundHandler::MuteeverySound() {
    engine().service<AudioSystem>().setPaused(true);
    _PlayerPref::SetMuteEveryThing(1);
}

void SoundHandler::UnMuteEverySound() {
    engine().service<AudioSystem>().setPaused(false);
    _PlayerPref::SetMuteEveryThing(0);
}

void SoundHandler::PlayGameFail() {
    fail->play();
}

void SoundHandler::PlayGameComplete() {
    complete->play();
}

namespace {

// A sound effect: heard only while the effects are on.
void playEffect(const Ref<AudioSource>& source) {
    // An unset source is skipped silently, and the flag is read at each call, so a changed setting
    // takes effect with the next sound.
    if (source && _Player_Prefs::GetMuteOnlySound() == 0) source->play();
}

}  // namespace

void SoundHandler::PlayDoorSound() {
    playEffect(doors);
}

void SoundHandler::PlayCoinSound() {
    playEffect(coins);
}

void SoundHandler::PlayBarrierSound() {
    playEffect(tollBarrier);
}

void SoundHandler::PlayLevelComplete() {
    playEffect(levelComplete);
}

void SoundHandler::PlayLevelFailed() {
    playEffect(levelFailed);
}

void SoundHandler::SetMusicTrack(const std::string& track) {
    AudioSource& music = MainMusic.require();
    // Setting the track already in use changes nothing, so music shared by two scenes runs on
    // without restarting.
    if (music.clip == track) return;
    // The playing state is read before the clip changes, then decides whether the new track
    // starts. Stopped music takes the new clip but stays silent until something plays it.
    const bool playing = music.isPlaying();
    music.clip = track;
    if (playing) music.play();
}
