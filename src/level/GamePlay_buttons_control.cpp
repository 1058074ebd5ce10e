#include "level/GamePlay_buttons_control.h"

#include "level/GameManager.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

void GamePlay_buttons_control::reflect(ClassBuilder<GamePlay_buttons_control>& c) {
    c.op("ButtonPress", &GamePlay_buttons_control::ButtonPress);
}

void GamePlay_buttons_control::ButtonPress(const std::string& btnName) {
    if (btnName != "start") return;
    VehicleController* vehicle = VehicleController::activePlayer();
    if (!vehicle) return;
    const bool wasRunning = vehicle->engineRunning;
    vehicle->toggleEngine();
    // The lamps follow the engine by themselves; the line says what the turn of the key did,
    // also when it did nothing because the tank is empty.
    if (GameManager* level = GameManager::gameInstance.get()) {
        if (vehicle->engineRunning)
            level->showDashNote("Key: engine on");
        else if (wasRunning)
            level->showDashNote("Key: engine off");
        else
            level->showDashNote("Key: the tank is empty, the engine will not start");
    }
}
