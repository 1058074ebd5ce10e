/*
 * Keeps the steering mode and sensitivity, and maps stored schemes to modes. The two numberings
 * differ: scheme 0 is mode 2 and scheme 2 is mode 0, so a scheme needs modeOfControlScheme before
 * setMobileControlMode.
 */
#include "platform/vehicle/VehicleSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace corvel {

std::optional<MobileControlMode> modeOfControlScheme(int scheme) {
    switch (scheme) {
        case 0:
            return MobileControlMode::SteeringWheel;
        case 1:
            return MobileControlMode::Gyro;
        case 2:
            return MobileControlMode::TouchScreen;
        default:
            return std::nullopt;
    }
}

std::optional<int> controlSchemeOfMode(MobileControlMode mode) {
    // Searches the forward mapping, so both directions stay in step when it changes.
    for (int scheme = 0; scheme < 3; ++scheme)
        if (modeOfControlScheme(scheme) == mode) return scheme;
    return std::nullopt;
}

bool VehicleSettings::setMobileControlMode(int modeNumber) {
    if (modeNumber < 0 || modeNumber > 3) return false;
    mobileControlMode = modeNumber;
    return true;
}

void VehicleSettings::setSteerSensitivity(float sensitivity) {
    // std::clamp would pass NaN through, since comparisons with it are false.
    if (std::isnan(sensitivity)) return;
    steerSensitivity_ = std::clamp(sensitivity, kMinSteerSensitivity, kMaxSteerSensitivity);
}

MobileControlMode VehicleSettings::mode() const {
    // The field is public and can bypass the setter's check, so the range is tested again.
    if (mobileControlMode < 0 || mobileControlMode > 3) return MobileControlMode::TouchScreen;
    return static_cast<MobileControlMode>(mobileControlMode);
}

VehicleSettings& VehicleSettings::current() {
    return Engine::require().service<VehicleSettings>();
}

}  // namespace corvel
