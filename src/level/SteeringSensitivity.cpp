#include "level/SteeringSensitivity.h"

#include <string>

#include "platform/vehicle/VehicleSettings.h"
#include "progress/PlayerSettings.h"

using namespace corvel;

void SteeringSensitivity::reflect(ClassBuilder<SteeringSensitivity>& c) {
    c.field("sliders", &SteeringSensitivity::sliders);
    c.property("applied", [](const SteeringSensitivity&) {
        return VehicleSettings::current().steerSensitivity();
    });
}

int SteeringSensitivity::schemeOfMode(int mobileControlMode) {
    switch (mobileControlMode) {
        case 2:
            return 0;  // steering wheel
        case 1:
            return 1;  // tilt
        case 0:
            return 2;  // touch buttons
        default:
            return -1;
    }
}

void SteeringSensitivity::start() {
    for (std::size_t i = 0; i < sliders.size() && i < shownValues_.size(); ++i) {
        const float stored = PlayerSettings::steerSensitivity(static_cast<int>(i));
        if (Slider* slider = sliders[i].get()) {
            slider->minValue = VehicleSettings::kMinSteerSensitivity;
            slider->maxValue = VehicleSettings::kMaxSteerSensitivity;
            slider->setValue(stored);
            shownValues_[i] = slider->value();
        }
    }
    update();
}

void SteeringSensitivity::update() {
    for (std::size_t i = 0; i < sliders.size() && i < shownValues_.size(); ++i) {
        const Slider* slider = sliders[i].get();
        if (!slider || slider->value() == shownValues_[i]) continue;
        shownValues_[i] = slider->value();
        PlayerSettings::setSteerSensitivity(static_cast<int>(i), slider->value());
    }
    VehicleSettings& settings = VehicleSettings::current();
    const int scheme = schemeOfMode(settings.mobileControlMode);
    settings.setSteerSensitivity(scheme < 0 ? 1.0f : PlayerSettings::steerSensitivity(scheme));
}
