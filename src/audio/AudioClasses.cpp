#include "audio/AudioClasses.h"

#include "audio/SoundHandler.h"

void registerAudioClasses() {
    corvel::classInfoOf<SoundHandler>();
}
