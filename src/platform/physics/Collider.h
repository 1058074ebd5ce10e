#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/physics/CollisionShape.h"

namespace corvel {

class Rigidbody;

// Base of the volumes the physics world knows: solid (bodies stop against it) or a trigger
// (bodies pass through and the world reports enter, stay and exit). A collider takes part while
// it is enabled and its object shown; hiding or disabling it ends its overlaps without an exit.
class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}
    Collider& operator=(const Collider&) = delete;

    // A trigger reports overlaps and stops nothing.
    bool isTrigger = false;

    // The volume in world space, from the object's transform and the collider's own fields.
    virtual CollisionShape worldShape() const = 0;

    // The physics body this collider moves with: a Rigidbody on its object or on the nearest
    // parent that has one, or nullptr.
    Rigidbody* attachedRigidbody() const;
    // True while the collider takes part in the physics world.
    bool registered() const { return slot_ != kNoSlot; }
    // The tag of the collider's object, compared exactly.
    bool compareTag(std::string_view tag) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    // The object's local-to-world frame split into unit axes and the scale along each.
    struct Frame {
        glm::mat4 matrix{1.0f};
        Vector3 axes[3];
        Vector3 scale{1.0f};
    };
    Frame worldFrame() const;

  private:
    friend class PhysicsWorld;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    std::size_t slot_ = kNoSlot;  // index in the world's list while registered
    std::uint32_t id_ = 0;        // changes at each registration, so old overlaps are forgotten
};

}  // namespace corvel
