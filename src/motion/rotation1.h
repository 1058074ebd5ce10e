#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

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

  private:
    // The turn of one step about each axis, and the step it is for: the same every frame while
    // the speed and the frame rate hold.
    float keptStep_ = 0.0f;
    bool turnsKept_ = false;
    corvel::Quaternion turns_[3];
};
