#pragma once

#include <string>
#include <utility>
#include <vector>

#include "level/ControlKeys.h"

namespace corvel::window {

// The keys held this frame for driving.
struct DrivingKeys {
    bool throttle = false;
    bool brake = false;
    bool left = false;
    bool right = false;
    bool handbrake = false;
};

// Turns held keys into smooth pedal and steering values: a tap of a steering key turns the
// wheel a little, holding it winds on to full lock, and letting go brings it back to centre, so
// the bus never swerves on a key press.
class KeyboardDriving {
  public:
    // Seconds to reach full lock, and to come back from it.
    static constexpr float kSteerTime = 0.45f;
    static constexpr float kReturnTime = 0.3f;
    // Seconds for the throttle to open fully.
    static constexpr float kThrottleTime = 0.25f;

    // Advances by dt seconds of real time with the keys held.
    void update(const DrivingKeys& keys, float dt);
    void reset() { *this = KeyboardDriving(); }

    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float steer() const { return steer_; }
    bool handbrake() const { return handbrake_; }
    // True once any driving key has been used, so an idle keyboard never overrides other drivers.
    bool engaged() const { return engaged_; }

  private:
    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float steer_ = 0.0f;
    bool handbrake_ = false;
    bool engaged_ = false;
};

// A key that presses one of the scene's buttons: the first shown, interactable one of its names.
using KeyBinding = ControlKey;

// The keys that press the game's buttons (the level's own table, which its hints name).
inline const std::vector<KeyBinding>& buttonKeys() {
    return controlKeys();
}
// Every key with what it does, for the help overlay.
std::vector<std::pair<std::string, std::string>> helpLines();

}  // namespace corvel::window
