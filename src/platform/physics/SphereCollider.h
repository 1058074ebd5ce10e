#pragma once

#include "platform/physics/Collider.h"

namespace corvel {

// A ball volume: centre in local space and a radius scaled by the object's largest scale.
class SphereCollider : public Collider {
    CORVEL_COMPONENT(SphereCollider)

  public:
    static void reflect(ClassBuilder<SphereCollider>& c);

    // Centre of the ball in local space.
    Vector3 center{0.0f};
    // Radius in local units.
    float radius = 0.5f;

    CollisionShape worldShape() const override;

  protected:
    ShapeFieldsAt shapeFieldsAt() const override;
};

}  // namespace corvel
