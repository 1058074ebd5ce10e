#include "platform/vehicle/VehicleSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace corvel {

bool VehicleSettings::setMobileControlMode(int modeNumber) {
    if (modeNumber < 0 || modeNumber > 3) return false;
    mobileControlMode = modeNumber;
    return true;
}

void VehicleSettings::setSteerSensitivity(float sensitivity) {
    if (std::isnan(sensitivity)) return;
    steerSensitivity_ = std::clamp(sensitivity, kMinSteerSensitivity, kMaxSteerSensitivity);
}

MobileControlMode VehicleSettings::mode() const {
    if (mobileControlMode < 0 || mobileControlMode > 3) return MobileControlMode::TouchScreen;
    return static_cast<MobileControlMode>(mobileControlMode);
}

VehicleSettings& VehicleSettings::current() {
    return Engine::require().service<VehicleSettings>();
}

}  // namespace corvel
