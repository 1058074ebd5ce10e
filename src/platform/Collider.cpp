/*
 * Ties a collider's presence in the physics world to its component's life: enabling adds it,
 * disabling or destroying removes it. worldFrame splits the transform's matrix into axis
 * directions and lengths.
 */
#include "Collider.h"

#include "Engine.h"
#include "PhysicsWorld.h"
#include "Transform.h"

namespace corvel {

Rigidbody* Collider::attachedRigidbody() const {
    // A registered collider takes the body the physics world has for it; otherwise the search
    // starts from its own object.
    return registered() ? engine().physics().bodyOf(*this) : PhysicsWorld::findBody(gameObject());
}

bool Collider::compareTag(std::string_view tag) const { return gameObject().compareTag(tag); }

Collider::Frame Collider::worldFrame() const {
    Frame frame;
    frame.matrix = transform().localToWorld();
    const Vector3 fallback[3] = {math::right(), math::up(), math::forward()};
    for (int i = 0; i < 3; ++i) {
        const Vector3 column{frame.matrix[i]};
        const float length = glm::length(column);
        frame.scale[i] = length;
        // A collapsed axis has no direction, so the matching world axis replaces it and no
        // division by zero occurs. A column (0, 0, 2) gives scale 2 and axis (0, 0, 1).
        frame.axes[i] = length > 1e-12f ? column / length : fallback[i];
    }
    return frame;
}

void Collider::onEnable() { engine().physics().addCollider(*this); }
void Collider::onDisable() { engine().physics().removeCollider(*this); }
void Collider::onDestroy() { engine().physics().removeCollider(*this); }

}  // namespace corvel
