#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace corvel {

std::weak_ptr<LifeToken> Transform::lifeToken() const {
    return owner_->lifeToken();
}

void Transform::settleTurn() const {
    turnPending_ = false;
    // The very operations, in the very order, of the setLocalRotation call this stands for.
    const Quaternion turned = glm::angleAxis(turn_->yawRadians, math::up()) * turn_->after;
    localRotation_ = turn_->hasBefore ? turn_->before * turned : turned;
}

const glm::mat4& Transform::localToWorld() const {
    if (worldDirty_) {
        if (turnPending_) settleTurn();
        glm::mat4 local = glm::mat4_cast(localRotation_);
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = glm::vec4(localPosition_, 1.0f);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
        // Never 0 again after a wrap: 0 stands for "no matrix yet" to the kept inverse.
        if (++worldVersion_ == 0) worldVersion_ = 1;
    }
    return world_;
}

void Transform::markTreeChanged() {
    worldDirty_ = true;
    if (watcher_) watcher_->transformMoved(*this);
    for (Transform* child : children_) child->changed();
}

Vector3 Transform::positionFromParent() const {
    // transformPoint makes the parent's matrix current, so its version names the matrix used.
    const Vector3 world = parent_->transformPoint(localPosition_);
    keptPosition_ = world;
    keptLocalPosition_ = localPosition_;
    keptPositionVersion_ = parent_->worldVersion_;
    return world;
}

void Transform::setPosition(const Vector3& world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    changed();
}

Quaternion Transform::rotationFromParent() const {
    if (turnPending_) settleTurn();
    if (!parent_) return localRotation_;
    const Quaternion world = parent_->rotation() * localRotation_;
    if (!worldDirty_) {
        keptRotation_ = world;
        keptRotationVersion_ = worldVersion_;
    }
    return world;
}

void Transform::setRotation(const Quaternion& world) {
    turnPending_ = false;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
    changed();
}

Vector3 Transform::eulerAngles() const {
    return math::eulerAngles(rotation());
}
void Transform::setEulerAngles(const Vector3& degrees) {
    setRotation(math::euler(degrees));
}
Vector3 Transform::localEulerAngles() const {
    return math::eulerAngles(localRotation());
}
void Transform::setLocalEulerAngles(const Vector3& degrees) {
    turnPending_ = false;
    localRotation_ = math::euler(degrees);
    changed();
}

void Transform::setPositionAndRotation(const Vector3& world, const Quaternion& rotationValue) {
    setPosition(world);
    setRotation(rotationValue);
}

Vector3 Transform::forward() const {
    return rotation() * math::forward();
}
Vector3 Transform::right() const {
    return rotation() * math::right();
}
Vector3 Transform::up() const {
    return rotation() * math::up();
}

Vector3 Transform::transformPoint(const Vector3& local) const {
    return Vector3(localToWorld() * glm::vec4(local, 1.0f));
}

Vector3 Transform::inverseTransformPoint(const Vector3& world) const {
    // Placing a child asks its parent for this; most parents stand still, so their inverse is
    // worked out once per change of their matrix (version 0 is never a matrix's).
    const glm::mat4& matrix = localToWorld();
    if (!inverse_) inverse_ = std::make_unique<glm::mat4>();
    if (inverseVersion_ != worldVersion_) {
        *inverse_ = glm::inverse(matrix);
        inverseVersion_ = worldVersion_;
    }
    return Vector3(*inverse_ * glm::vec4(world, 1.0f));
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = newParent;
    keptPositionVersion_ = 0;  // what was kept is of the old parent's matrix
    if (parent_) parent_->children_.push_back(this);
    markTreeChanged();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    owner_->parentChanged();
}

}  // namespace corvel
