#pragma once

// Registers the sound handler's class, so that scripts can name it before its first instance
// exists.
void registerAudioClasses();
