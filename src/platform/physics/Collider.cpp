#include "platform/physics/Collider.h"

#include <cmath>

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

namespace {
// Four floats side by side; each lane does exactly what one float did.
using Lanes = float __attribute__((vector_size(16)));
}  // namespace

Collider::Frame Collider::worldFrame() const {
    Frame frame;
    frame.matrix = transform().localToWorld();
    const Vector3 fallback[3] = {math::right(), math::up(), math::forward()};
    // The three columns' lengths and unit axes, the columns side by side: each the very length
    // (the root of x*x + y*y + z*z) and quotients of the column taken alone.
    const glm::mat4& m = frame.matrix;
    const Lanes x{m[0].x, m[1].x, m[2].x, 1.0f};
    const Lanes y{m[0].y, m[1].y, m[2].y, 1.0f};
    const Lanes z{m[0].z, m[1].z, m[2].z, 1.0f};
    const Lanes length2 = (x * x + y * y) + z * z;
    const Lanes length{std::sqrt(length2[0]), std::sqrt(length2[1]), std::sqrt(length2[2]), 1.0f};
    const Lanes axisX = x / length;
    const Lanes axisY = y / length;
    const Lanes axisZ = z / length;
    for (int i = 0; i < 3; ++i) {
        frame.scale[i] = length[i];
        frame.axes[i] = length[i] > 1e-12f ? Vector3{axisX[i], axisY[i], axisZ[i]} : fallback[i];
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
