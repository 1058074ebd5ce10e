#pragma once

#include "platform/physics/Collider.h"

namespace corvel {

// A ball volume: centre in local space and a radius scaled by the object's largest scale.
class SphereCollider : public Collider {
    CORVEL_COMPONENT(SphereCollider)

  public:
    static void reflect(ClassBuilder<SphereCollider>& c);

    SphereCollider() = default;
    SphereCollider(const SphereCollider& other)
        : Collider(other), center(*this, other.center), radius(*this, other.radius) {}
    SphereCollider& operator=(const SphereCollider&) = delete;

    // Centre of the ball in local space.
    ShapeField<Vector3> center{*this, Vector3{0.0f}};
    // Radius in local units.
    ShapeField<float> radius{*this, 0.5f};

    CollisionShape worldShape() const override;

  protected:
    ShapeFieldsAt shapeFieldsAt() const override;
};

}  // namespace corvel
