#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

// Turns its object about the vertical at 100 degrees per second of game time, keeping the tilt
// it had when the scene started.
class Rotate : public corvel::Component {
    CORVEL_COMPONENT(Rotate)

  public:
    static void reflect(corvel::ClassBuilder<Rotate>& c);

    // Degrees per second of game time about the vertical.
    static constexpr float kDegreesPerSecond = 100.0f;

    void start() override;
    void update() override;

  private:
    corvel::Vector3 angle{0.0f};  // the Euler angles given to the object; y grows unwrapped
    // The turn of the angles about the other two axes, and the angles it was made from.
    corvel::Quaternion tilt_{1.0f, 0.0f, 0.0f, 0.0f};
    corvel::Vector3 tiltOf_{0.0f};
    bool tiltMade_ = false;
    // The inverse of the parent's world turn, and the parent and matrix version it is of.
    corvel::Quaternion parentInverse_{1.0f, 0.0f, 0.0f, 0.0f};
    const corvel::Transform* parentOf_ = nullptr;
    std::uint32_t parentVersion_ = 0;
};
