#pragma once

#include "platform/core/Service.h"

namespace corvel {

// Each frame tells the SDL audio backend how the bus in play runs, so that the engine's running
// sound rises with its speed and swells with its throttle; a bus with its engine off, or no bus
// at all, idles the sound. When the backend finds no device, it says so in the log, once, and
// unplugs it: the game plays on without sound.
class EngineSoundFollower : public Service {
  public:
    explicit EngineSoundFollower(Engine& engine) : Service(engine) {}
    void frameUpdate(double unscaledDelta) override;
    // The log line about the missing device, and the backend unplugged (when it is missing).
    void reportMissingDevice();
};

}  // namespace corvel
