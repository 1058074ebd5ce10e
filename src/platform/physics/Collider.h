#pragma once

#include <array>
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
    // The same volume and its bounds, kept between calls: worked out again only after the object
    // or a parent moved or the collider's own fields changed. Most colliders of a town never
    // move, and the physics step and every line test ask for all of them.
    const CollisionShape& currentShape() const {
        refreshShape();
        return shape_;
    }
    const Bounds& currentBounds() const {
        refreshShape();
        return bounds_;
    }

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
    // The collider's own fields that its volume is made from (unused places zero), compared with
    // those of the kept volume to tell that it is stale.
    using ShapeFields = std::array<float, 6>;
    virtual ShapeFields shapeFields() const = 0;

  private:
    friend class PhysicsWorld;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    std::size_t slot_ = kNoSlot;  // index in the world's list while registered
    std::uint32_t id_ = 0;        // changes at each registration, so old overlaps are forgotten

    void refreshShape() const;
    // The kept world volume, the transform's matrix version and the fields it was made from.
    mutable CollisionShape shape_;
    mutable Bounds bounds_;
    mutable ShapeFields shapeFields_{};
    mutable std::uint32_t shapeVersion_ = 0;
    mutable bool shapeKept_ = false;
};

}  // namespace corvel
