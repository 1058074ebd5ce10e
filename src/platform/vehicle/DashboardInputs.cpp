/*
 * Holds the latest on-screen control values and hands them to whichever vehicle is the active
 * player at that moment. Each setter stores its value before calling send, which reads all four.
 */
#include "platform/vehicle/DashboardInputs.h"

#include <algorithm>

#include "platform/vehicle/VehicleController.h"

namespace corvel {

void DashboardInputs::reflect(ClassBuilder<DashboardInputs>& c) {
    c.property("speed", [](const DashboardInputs& d) { return d.currentSpeedKmh(); })
        .property("throttle", [](const DashboardInputs& d) { return d.throttle(); })
        .property("brake", [](const DashboardInputs& d) { return d.brake(); })
        .property("steer", [](const DashboardInputs& d) { return d.steer(); })
        .op("setThrottle", &DashboardInputs::setThrottle)
        .op("setBrake", &DashboardInputs::setBrake)
        .op("setSteer", &DashboardInputs::setSteer)
        .op("setHandbrake", &DashboardInputs::setHandbrake);
}

float DashboardInputs::currentSpeedKmh() const {
    const VehicleController* vehicle = VehicleController::activePlayer();
    // Reversing also reads positive, as speedKmh drops the sign: -2 m/s gives 7.2.
    return vehicle ? vehicle->speedKmh() : 0.0f;
}

void DashboardInputs::setThrottle(float value) {
    throttle_ = std::clamp(value, 0.0f, 1.0f);
    send();
}

void DashboardInputs::setBrake(float value) {
    brake_ = std::clamp(value, 0.0f, 1.0f);
    send();
}

void DashboardInputs::setSteer(float value) {
    steer_ = std::clamp(value, -1.0f, 1.0f);
    send();
}

void DashboardInputs::setHandbrake(bool on) {
    handbrake_ = on;
    send();
}

// The inputs travel as one set, so steering with the throttle at 0.5 sends 0.5 again. Without an
// active vehicle the values stay stored, and one that appears later receives them only at the next
// setter call.
void DashboardInputs::send() const {
    if (VehicleController* vehicle = VehicleController::activePlayer())
        vehicle->setDriverInput(throttle_, brake_, steer_, handbrake_);
}

}  // namespace corvel
