#pragma once

#include "platform/core/Component.h"

// Spins its object about any of its own axes at a steady rate of game time; it stands still
// while the game is paused.
class rotation1 : public corvel::Component {
    CORVEL_COMPONENT(rotation1)

  public:
    static void reflect(corvel::ClassBuilder<rotation1>& c);

    bool x = false;      // spin about the object's own x axis
    bool y = false;      // ... its own y axis
    bool z = false;      // ... its own z axis
    float speed = 5.0f;  // degrees per second about each chosen axis

    void update() override;
};
