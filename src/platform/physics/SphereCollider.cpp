/*
 * Turns the ball's local centre and radius into a world-space sphere, and exposes both for reading
 * by name.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace corvel {

void SphereCollider::reflect(ClassBuilder<SphereCollider>& c) {
    c.property("isTrigger", [](const SphereCollider& s) { return s.isTrigger; })
        .property("enabled", [](const SphereCollider& s) { return s.enabled(); })
        .property("center", [](const SphereCollider& b) { return b.center.value(); })
        .property("radius", [](const SphereCollider& b) { return b.radius.value(); });
}

CollisionShape SphereCollider::worldShape() const {
    const Frame frame = worldFrame();
    CollisionShape shape;
    shape.kind = CollisionShape::Kind::Sphere;
    // The w of 1 lets the matrix's translation move the centre.
    shape.center = Vector3(frame.matrix * glm::vec4(center.value(), 1.0f));
    // A negative radius counts as positive; radius 0.5 under scale (1, 3, 2) gives 1.5.
    shape.radius =
        std::abs(radius.value()) * std::max({frame.scale.x, frame.scale.y, frame.scale.z});
    return shape;
}

// Gives addresses, not copies, so they must not outlive this collider.
Collider::ShapeFieldsAt SphereCollider::shapeFieldsAt() const {
    return {&center.value(), nullptr, &radius.value()};
}

}  // namespace corvel
