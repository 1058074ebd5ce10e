#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace corvel {
class VehicleController;
}

// The fuel side of a bus: prepares its vehicle controller when the bus starts and opens the
// pump panels when the bus drives into a pump.
class FuelManager : public corvel::Component {
    CORVEL_COMPONENT(FuelManager)

  public:
    static void reflect(corvel::ClassBuilder<FuelManager>& c);

    corvel::Ref<corvel::VehicleController> carController;
    corvel::Ref<corvel::GameObject> Petrol_pump_Panel;  // the bus's own pump panel
    corvel::Ref<corvel::GameObject> LeftMirror;
    corvel::Ref<corvel::GameObject> RightMirror;

    void start() override;
    void onTriggerEnter(corvel::Collider& other) override;
};
