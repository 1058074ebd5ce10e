#pragma once

#include <cstdint>

namespace corvel {

// The clock of the current engine, as game code reads it.
class Time {
  public:
    // Game-time length of this frame (the fixed step inside a fixed update).
    static double deltaTime();
    static double unscaledDeltaTime();
    static double fixedDeltaTime();
    static double timeScale();
    // 0 stops game time: no fixed steps, delayed calls and timed waits hold.
    static void setTimeScale(double scale);
    // Game time since the run started, and since the active scene loaded.
    static double time();
    static double timeSinceSceneLoad();
    static std::uint64_t frameCount();
};

}  // namespace corvel
