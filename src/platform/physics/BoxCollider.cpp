/*
 * Turns a box's local centre and size into the world volume that Collider keeps, and tells
 * Collider where those two fields live.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace corvel {

void BoxCollider::reflect(ClassBuilder<BoxCollider>& c) {
    c.property("isTrigger", [](const BoxCollider& b) { return b.isTrigger; })
        .property("enabled", [](const BoxCollider& b) { return b.enabled(); })
        .property("center", [](const BoxCollider& b) { return b.center.value(); })
        .property("size", [](const BoxCollider& b) { return b.size.value(); });
}

CollisionShape BoxCollider::worldShape() const {
    const Frame frame = worldFrame();
    CollisionShape shape;
    shape.kind = CollisionShape::Kind::Box;
    // The w of 1 lets the matrix's translation apply.
    shape.center = Vector3(frame.matrix * glm::vec4(center.value(), 1.0f));
    for (int i = 0; i < 3; ++i) {
        shape.axes[i] = frame.axes[i];
        // A negative size still gives a positive half extent: -2 at scale 3 gives 2 * 0.5 * 3 = 3.
        shape.half[i] = std::abs(size.value()[i]) * 0.5f * frame.scale[i];
    }
    return shape;
}

Collider::ShapeFieldsAt BoxCollider::shapeFieldsAt() const {
    return {&center.value(), &size.value(), nullptr};
}

}  // namespace corvel
