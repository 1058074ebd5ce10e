/*
 * Turns a dashboard press into a gear change on the active player vehicle.
 */
#include "platform/vehicle/DashboardButton.h"

#include "platform/vehicle/VehicleController.h"

namespace corvel {

void DashboardButton::reflect(ClassBuilder<DashboardButton>& c) {
    c.field("gear", &DashboardButton::gear).op("press", &DashboardButton::press);
}

void DashboardButton::press() {
    VehicleController* vehicle = VehicleController::activePlayer();
    if (!vehicle) return;
    vehicle->startGearChange(gear);
    // Neutral ends at once, but drive still waits for a timed change to finish.
    vehicle->NGear = false;
}

}  // namespace corvel
