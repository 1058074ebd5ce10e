#pragma once

namespace corvel {

class Engine;

// Plugs an SDL audio device, playing the clips of our own synthesiser, into the run's audio
// system, with the running engine's sound following the bus in play. Without an audio device the
// game runs silent and the log says so in one line. Call once, after the engine is made and
// before its first frame.
//
// startSdlAudio returns at once: the clips are made and the device opened in the background, so
// the first frame does not wait for either; a sound asked for before then plays once its clip
// and the device are there, and the line about a missing device comes in the frame that finds
// out. installSdlAudio waits for the device and returns whether one opened.
void startSdlAudio(Engine& engine);
bool installSdlAudio(Engine& engine);

}  // namespace corvel
