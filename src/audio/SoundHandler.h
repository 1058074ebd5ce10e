#pragma once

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

    // The music's volume for the menu and for a level.
    void PlayMainMenuMusic();
    void PlayGamePlayMusic();
    // The music, and the stored music state.
    void StopOnlyMusic();
    void Startmusic();

    // The global audio pause, and its stored state.
    void MuteeverySound();
    void UnMuteEverySound();

    // Short result sounds of the menu.
    void PlayGameFail();
    void PlayGameComplete();
};
