/*
 * Reads and writes the hint switch and a steering sensitivity for each scheme directly in
 * PreferenceStore, with no copy kept here.
 */
#include "progress/PlayerSettings.h"

#include <array>

#include "platform/core/PreferenceStore.h"

using corvel::PreferenceStore;

const std::string PlayerSettings::kHintsKey = "CoachingHints";

namespace {
const std::array<std::string, 3> kSensitivityKeys = {"SteerSensitivity0", "SteerSensitivity1",
                                                     "SteerSensitivity2"};
// Guards each index into kSensitivityKeys, so its bound must match the array's size.
bool validScheme(int scheme) {
    return scheme >= 0 && scheme < 3;
}
}  // namespace

bool PlayerSettings::hintsOn() {
    return PreferenceStore::getInt(kHintsKey, 1) != 0;
}

void PlayerSettings::setHintsOn(bool on) {
    PreferenceStore::setInt(kHintsKey, on ? 1 : 0);
}

std::string PlayerSettings::steerSensitivityKey(int scheme) {
    return validScheme(scheme) ? kSensitivityKeys[static_cast<std::size_t>(scheme)] : "";
}

float PlayerSettings::steerSensitivity(int scheme) {
    if (!validScheme(scheme)) return 1.0f;
    return PreferenceStore::getFloat(kSensitivityKeys[static_cast<std::size_t>(scheme)], 1.0f);
}

// Stores the number as given; the limits of 0.5 to 2 are applied in
// VehicleSettings::setSteerSensitivity, not here.
void PlayerSettings::setSteerSensitivity(int scheme, float sensitivity) {
    if (!validScheme(scheme)) return;
    PreferenceStore::setFloat(kSensitivityKeys[static_cast<std::size_t>(scheme)], sensitivity);
}
