#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"

namespace corvel {

Rigidbody* Collider::attachedRigidbody() const {
    return registered() ? world_->bodyOf(*this) : PhysicsWorld::findBody(gameObject());
}

bool Collider::compareTag(std::string_view tag) const {
    return gameObject().compareTag(tag);
}

Collider::Frame Collider::worldFrame() const {
    Frame frame;
    frame.matrix = transform().localToWorld();
    const Vector3 fallback[3] = {math::right(), math::up(), math::forward()};
    for (int i = 0; i < 3; ++i) {
        const Vector3 column{frame.matrix[i]};
        const float length = glm::length(column);
        frame.scale[i] = length;
        frame.axes[i] = length > 1e-12f ? column / length : fallback[i];
    }
    return frame;
}

void Collider::refreshShape() const {
    // Asking for the matrix first brings the transform's version up to date.
    transform().localToWorld();
    fieldsAt_ = shapeFieldsAt();
    shape_ = worldShape();
    bounds_ = shape_.bounds();
    shapeVersion_ = transform().worldVersion();
    keptCenter_ = *fieldsAt_.center;
    if (fieldsAt_.size) keptSize_ = *fieldsAt_.size;
    if (fieldsAt_.radius) keptRadius_ = *fieldsAt_.radius;
    shapeKept_ = true;
    ++shapeGeneration_;
}

void Collider::shapeFieldChanged() {
    if (registered()) world_->colliderMoved(*this);
}

void Collider::onEnable() {
    PhysicsWorld::of(engine()).addCollider(*this);
}
// The world a registered collider leaves is the one it joined; one that is not registered has
// nothing to leave.
void Collider::onDisable() {
    if (registered()) world_->removeCollider(*this);
}
void Collider::onDestroy() {
    if (registered()) world_->removeCollider(*this);
}

}  // namespace corvel
