#pragma once

#include <string>

// The player's own settings beside the control scheme and the sound: whether the coaching hints
// are shown, and how sensitive the steering is in each control scheme. Stored at once, like
// every other setting.
class PlayerSettings {
  public:
    // "CoachingHints": 1 shows the hints (the default), 0 keeps them off.
    static const std::string kHintsKey;
    static bool hintsOn();
    static void setHintsOn(bool on);

    // "SteerSensitivity0".."SteerSensitivity2", by control scheme 0-2: a float, 1 as made. A
    // scheme outside 0-2 reads as 1 and stores nothing.
    static std::string steerSensitivityKey(int scheme);
    static float steerSensitivity(int scheme);
    static void setSteerSensitivity(int scheme, float sensitivity);
};
