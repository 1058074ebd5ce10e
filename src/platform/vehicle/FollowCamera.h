#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace corvel {

// The driving camera: keeps behind and above its target (by default the bus in play), looking at
// it, easing after it so turns feel smooth.
class FollowCamera : public Component {
    CORVEL_COMPONENT(FollowCamera)

  public:
    Ref<Transform> target;
    Vector3 offset{0.0f, 5.5f, -13.0f};  // in the target's frame
    float lookHeight = 1.5f;
    float stiffness = 4.0f;  // how fast it catches up, per second

    void lateUpdate() override;
};

}  // namespace corvel
