#pragma once

#include "platform/core/Component.h"

namespace corvel {

// A point of view: the front end draws the scene from the shown camera that was shown last
// (the highest depth wins when several are shown).
class Camera : public Component {
    CORVEL_COMPONENT(Camera)

  public:
    Camera() = default;
    explicit Camera(int drawOrder) : depth(drawOrder) {}
    static void reflect(ClassBuilder<Camera>& c) {
        c.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
    }

    float fieldOfView = 60.0f;  // vertical, in degrees
    int depth = 0;
};

}  // namespace corvel
