#include "level/FuelManager.h"

#include "level/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

void FuelManager::reflect(ClassBuilder<FuelManager>& c) {
    c.field("carController", &FuelManager::carController)
        .field("Petrol_pump_Panel", &FuelManager::Petrol_pump_Panel)
        .field("LeftMirror", &FuelManager::LeftMirror)
        .field("RightMirror", &FuelManager::RightMirror);
}

void FuelManager::start() {
    carController = gameObject().getComponent<VehicleController>();
    carController->useFuelConsumption = true;
    carController->semiAutomaticGear = true;
    GameManager::gameInstance->Gears(0);
}

void FuelManager::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Fuel_Pump")) return;
    GameManager& level = GameManager::gameInstance.require();
    Petrol_pump_Panel->setActive(true);
    level.Petrol_pump_Panel->setActive(true);
    level.dashCanvus->setActive(false);
    level.MapCanvus->setActive(false);
}
