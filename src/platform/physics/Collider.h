#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CollisionShape.h"

namespace corvel {

class Rigidbody;
class Collider;
class PhysicsWorld;

// A field a collider's volume is made from (a centre, a size, a radius): read as the value it
// holds, and set by assigning a value, which tells the collider so that the physics world files
// a collider that stands still anew without looking at every such collider each step.
template <class T>
class ShapeField {
  public:
    ShapeField(Collider& owner, const T& value) : owner_(&owner), value_(value) {}
    // A copy belongs to another collider, so it is made with its owner (see the colliders'
    // copy constructors) and only its value is assigned.
    ShapeField(const ShapeField&) = delete;
    ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
    inline ShapeField& operator=(const T& value);

    operator const T&() const { return value_; }
    const T& value() const { return value_; }

  private:
    Collider* owner_;
    T value_;
};

// Base of the volumes the physics world knows: solid (bodies stop against it) or a trigger
// (bodies pass through and the world reports enter, stay and exit). A collider takes part while
// it is enabled and its object shown; hiding or disabling it ends its overlaps without an exit.
class Collider : public Component {
  public:
    Collider() = default;
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger) {}
    Collider& operator=(const Collider&) = delete;

    // A trigger reports overlaps and stops nothing (read by the world at each step and line
    // test, so it may change at any time).
    bool isTrigger = false;

    // The volume in world space, from the object's transform and the collider's own fields.
    virtual CollisionShape worldShape() const = 0;
    // The same volume and its bounds, kept between calls: worked out again only after the object
    // or a parent moved or the collider's own fields changed. Most colliders of a town never
    // move, and the physics step and every line test ask for all of them.
    const CollisionShape& currentShape() const {
        if (!shapeCurrent()) refreshShape();
        return shape_;
    }
    const Bounds& currentBounds() const {
        if (!shapeCurrent()) refreshShape();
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
    // Where the collider's own fields that its volume is made from live: the centre, and the
    // size of a box or the radius of a ball (the other nullptr). The kept volume is stale once
    // they differ from the values it was made from.
    struct ShapeFieldsAt {
        const Vector3* center = nullptr;
        const Vector3* size = nullptr;
        const float* radius = nullptr;
    };
    virtual ShapeFieldsAt shapeFieldsAt() const = 0;

  private:
    friend class PhysicsWorld;
    template <class T>
    friend class ShapeField;
    // One of the fields the volume is made from was assigned.
    void shapeFieldChanged();
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    std::size_t slot_ = kNoSlot;     // index in the world's list while registered
    PhysicsWorld* world_ = nullptr;  // the world it is registered with, while it is
    std::uint32_t id_ = 0;           // changes at each registration, so old overlaps are forgotten
    bool queued_ = false;            // in the world's list of colliders to file anew

    // The kept volume is that of the transform's matrix as it is and of the fields as they are.
    bool shapeCurrent() const {
        if (!shapeKept_) return false;
        const Transform& t = gameObject().transform();
        if (t.worldStale() || t.worldVersion() != shapeVersion_) return false;
        if (!same(*fieldsAt_.center, keptCenter_)) return false;
        return fieldsAt_.size ? same(*fieldsAt_.size, keptSize_) : *fieldsAt_.radius == keptRadius_;
    }
    static bool same(const Vector3& a, const Vector3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    void refreshShape() const;
    // The kept world volume, the transform's matrix version and the fields it was made from.
    // A copy keeps nothing (shapeKept_ starts false), so it never reads another's fields.
    mutable CollisionShape shape_;
    mutable Bounds bounds_;
    mutable ShapeFieldsAt fieldsAt_;
    mutable Vector3 keptCenter_{0.0f};
    mutable Vector3 keptSize_{0.0f};
    mutable float keptRadius_ = 0.0f;
    mutable std::uint32_t shapeVersion_ = 0;
    mutable bool shapeKept_ = false;
    // Goes up each time the kept volume is made anew, so a copy of it can tell it is stale.
    mutable std::uint32_t shapeGeneration_ = 0;
};

template <class T>
ShapeField<T>& ShapeField<T>::operator=(const T& value) {
    value_ = value;
    owner_->shapeFieldChanged();
    return *this;
}

}  // namespace corvel
