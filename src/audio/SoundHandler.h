#pragma once

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

// The game's one audio component: the music track and the effect sounds, each on its own source,
// plus the stored mute states. The first one to wake serves the whole run and survives scene
// loads; a copy in a scene loaded later removes itself.
class SoundHandler : public corvel::Component {
    CORVEL_COMPONENT(SoundHandler)

  public:
    static void reflect(corvel::ClassBuilder<SoundHandler>& c);

    // The surviving instance.
    static corvel::Ref<SoundHandler> SoundInstance;
    corvel::Ref<corvel::AudioSource> MainMusic;
    corvel::Ref<corvel::AudioSource> clicksound;
    corvel::Ref<corvel::AudioSource> fail;
    corvel::Ref<corvel::AudioSource> complete;
    corvel::Ref<corvel::AudioSource> StartEngine;
    corvel::Ref<corvel::AudioSource> StopEngine;
    corvel::Ref<corvel::AudioSource> EngineRunning;
    corvel::Ref<corvel::AudioSource> horn;
    // The other sounds of a level: the doors opening and closing, coins paid or earned, the toll
    // barrier moving, and the jingles that end a level.
    corvel::Ref<corvel::AudioSource> doors;
    corvel::Ref<corvel::AudioSource> coins;
    corvel::Ref<corvel::AudioSource> tollBarrier;
    corvel::Ref<corvel::AudioSource> levelComplete;
    corvel::Ref<corvel::AudioSource> levelFailed;

    void awake() override;

    // Engine and horn sounds; each skips a source that is missing.
    void engineRunning();
    void stopEngineRunning();
    void StartEngineSound();
    void StopEngineSound();
    void HornSound();

    // The click, and the stored effects state.
    void PlayButtonSound();
    void muteButtonSound();
    // The click alone, leaving the stored effects state as it is: a click the game plays
    // whatever that setting (picking a bus) must not switch the effects back on.
    void PlayClick();

    // The music's volume for the menu and for a level.
    void PlayMainMenuMusic();
    void PlayGamePlayMusic();
    // The music, and the stored music state.
    void StopOnlyMusic();
    void Startmusic();
    // Stops the music and leaves the stored music state alone: a silence the game imposes (a
    // level's start) is not the player's choice.
    void SilenceMusic();

    // The global audio pause, and its stored state.
    void MuteeverySound();
    void UnMuteEverySound();

    // Short result sounds of the menu.
    void PlayGameFail();
    void PlayGameComplete();

    // The level's other sounds. Each is a sound effect, so it plays only while the effects are
    // on ("MuteOnlySound" 0), and skips a source that is missing.
    void PlayDoorSound();
    void PlayCoinSound();
    void PlayBarrierSound();
    void PlayLevelComplete();
    void PlayLevelFailed();

    // Makes MainMusic play the track of the scene: a track that plays switches at once, a
    // stopped one stays stopped.
    void SetMusicTrack(const std::string& track);
};
