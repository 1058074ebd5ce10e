#pragma once

#include "platform/physics/Collider.h"

namespace corvel {

// A box volume: centre and size in the object's local space, turned by the object's rotation and
// stretched by its scale.
class BoxCollider : public Collider {
    CORVEL_COMPONENT(BoxCollider)

  public:
    static void reflect(ClassBuilder<BoxCollider>& c);

    BoxCollider() = default;
    BoxCollider(const BoxCollider& other)
        : Collider(other), center(*this, other.center), size(*this, other.size) {}
    BoxCollider& operator=(const BoxCollider&) = delete;

    // Centre of the box in local space.
    ShapeField<Vector3> center{*this, Vector3{0.0f}};
    // Edge lengths of the box in local space.
    ShapeField<Vector3> size{*this, Vector3{1.0f}};

    CollisionShape worldShape() const override;

  protected:
    ShapeFieldsAt shapeFieldsAt() const override;
};

}  // namespace corvel
