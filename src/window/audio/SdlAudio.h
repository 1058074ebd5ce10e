#pragma once

namespace corvel {

class Engine;

// Makes every clip the game plays with our own synthesiser and plugs an SDL audio device into
// the run's audio system, with the running engine's sound following the bus in play. Without an
// audio device the game runs silent and the log says so in one line; returns whether a device
// opened. Call once, after the engine is made and before its first frame.
bool installSdlAudio(Engine& engine);

}  // namespace corvel
