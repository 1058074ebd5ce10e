#pragma once

#include <cstddef>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace corvel {

// A physics body: the object (with its colliders and those of its children) moves as one.
// A dynamic body is moved by the world every fixed step by its velocity and turned by its yaw
// rate, and stops against solid colliders; a kinematic body is moved by its owner through the
// transform and is never pushed. Either kind makes its colliders report trigger and collision
// events. There is no gravity: bodies roll on the ground and keep their height unless their
// velocity says otherwise.
class Rigidbody : public Component {
    CORVEL_COMPONENT(Rigidbody)

  public:
    static void reflect(ClassBuilder<Rigidbody>& c);

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other)
        : Component(other),
          isKinematic(other.isKinematic),
          velocity(other.velocity),
          yawRate(other.yawRate),
          freezeRotation(other.freezeRotation) {}
    Rigidbody& operator=(const Rigidbody&) = delete;

    // Moved by its owner rather than by the world.
    bool isKinematic = false;
    // World velocity in metres per second.
    Vector3 velocity{0.0f};
    // Turn about the world's up axis, in radians per second (positive turns right: +z towards +x).
    float yawRate = 0.0f;
    // The world never turns a body with this set.
    bool freezeRotation = false;

    // True while the body takes part in the physics world.
    bool registered() const { return slot_ != kNoSlot; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsWorld;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::size_t slot_ = kNoSlot;
};

}  // namespace corvel
