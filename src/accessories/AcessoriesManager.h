#pragma once

#include "accessories/AcessorieArrays.h"
#include "platform/core/Component.h"

// Shows the saved accessories on the bus in play when a gameplay scene starts. Its arrays reach
// the accessory objects of the level's eight buses.
class AcessoriesManager : public corvel::Component {
    CORVEL_COMPONENT(AcessoriesManager)

  public:
    static void reflect(corvel::ClassBuilder<AcessoriesManager>& c);

    ACESSORIE_ARRAY_FIELDS

    void awake() override;
    // Fits the saved current bus with the items its slots hold.
    void Bus1AcessoriesLevelStartUp();
};
