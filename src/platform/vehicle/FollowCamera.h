#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace corvel {

// The driving camera: keeps behind and above its target (by default the bus in play), looking at
// it, easing after it so turns feel smooth. It starts in place, and jumps back into place when its
// target does (a bus put back on the road): easing across the map would show the player nowhere.
class FollowCamera : public Component {
    CORVEL_COMPONENT(FollowCamera)

  public:
    Ref<Transform> target;
    Vector3 offset{0.0f, 5.5f, -13.0f};  // in the target's frame
    float lookHeight = 1.5f;
    float stiffness = 4.0f;  // how fast it catches up, per second
    // Farther than this from its place (in metres), it is put there at once.
    float snapDistance = 40.0f;

    void onEnable() override { placed_ = false; }
    void lateUpdate() override;

  private:
    bool placed_ = false;  // in place since it was shown
};

}  // namespace corvel
