#pragma once

#include "platform/physics/Collider.h"

namespace corvel {

// A box volume: centre and size in the object's local space, turned by the object's rotation and
// stretched by its scale.
class BoxCollider : public Collider {
    CORVEL_COMPONENT(BoxCollider)

  public:
    static void reflect(ClassBuilder<BoxCollider>& c);

    // Centre of the box in local space.
    Vector3 center{0.0f};
    // Edge lengths of the box in local space.
    Vector3 size{1.0f};

    CollisionShape worldShape() const override;

  protected:
    ShapeFieldsAt shapeFieldsAt() const override;
};

}  // namespace corvel
