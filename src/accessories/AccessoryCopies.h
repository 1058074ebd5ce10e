#pragma once

#include "accessories/AcessorieArrays.h"
#include "accessories/AcessoriesManager.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

// Shows on copies of the level's buses (the models the opening cutscene copies, the buses of the
// arrival scene) the accessories that the fitting showed on the bus in play. It wakes after the
// fitting and copies, item by item, which of the saved bus's accessory objects are shown, so a
// bad stored slot costs the fitting's one error line and the copies look like the bus all the
// same.
class AccessoryCopies : public corvel::Component {
    CORVEL_COMPONENT(AccessoryCopies)

  public:
    static void reflect(corvel::ClassBuilder<AccessoryCopies>& c);

    // The fitting of the level's buses, whose look is copied.
    corvel::Ref<AcessoriesManager> fitted;
    // The copies' accessory objects, in the fitting's 80 arrays.
    ACESSORIE_ARRAY_FIELDS

    void awake() override;
};
