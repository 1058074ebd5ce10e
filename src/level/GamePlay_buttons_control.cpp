#include "level/GamePlay_buttons_control.h"

#include "platform/vehicle/VehicleController.h"

using namespace corvel;

void GamePlay_buttons_control::reflect(ClassBuilder<GamePlay_buttons_control>& c) {
    c.op("ButtonPress", &GamePlay_buttons_control::ButtonPress);
}

void GamePlay_buttons_control::ButtonPress(const std::string& btnName) {
    if (btnName != "start") return;
    if (VehicleController* vehicle = VehicleController::activePlayer()) vehicle->toggleEngine();
}
