#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

// Places alighting passenger figures when the bus meets the destination, once the gate is open.
class DropPassengers : public corvel::Component {
    CORVEL_COMPONENT(DropPassengers)

  public:
    static void reflect(corvel::ClassBuilder<DropPassengers>& c);

    corvel::Ref<corvel::Transform> instanPos;                 // where the figures appear
    std::vector<corvel::Ref<corvel::GameObject>> DropedPass;  // templates of the figures
    std::vector<corvel::Ref<corvel::GameObject>> newPass;     // the figures made

    void onTriggerEnter(corvel::Collider& other) override;
    // Makes the figures if the bus profile's gate is open.
    void spawnPass();
};
