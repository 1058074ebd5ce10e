/*
 * Takes the class info of the sound handler and of the scene music component.
 */
#include "audio/AudioClasses.h"

#include "audio/SceneMusic.h"
#include "audio/SoundHandler.h"

void registerAudioClasses() {
    corvel::classInfoOf<SoundHandler>();
    corvel::classInfoOf<SceneMusic>();
}
