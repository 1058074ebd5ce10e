#include "motion/Rotate.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

using namespace corvel;

void Rotate::reflect(ClassBuilder<Rotate>& c) {
    c.field("angle", &Rotate::angle);
}

void Rotate::start() {
    angle = transform().eulerAngles();
}

void Rotate::update() {
    // Time::deltaTime(), read inline from the current engine: a score of signs ask every frame.
    angle.y += static_cast<float>(Engine::require().deltaTime()) * kDegreesPerSecond;
    // The same turn as setEulerAngles(angle), whose tilt part only changes when someone sets the
    // angles: one rotation about the vertical a frame instead of three.
    if (!tiltMade_ || tiltOf_.x != angle.x || tiltOf_.z != angle.z) {
        tilt_ = math::euler({angle.x, 0.0f, angle.z});
        tiltOf_ = angle;
        tiltMade_ = true;
    }
    // The turn is worked out when something reads it (the window every frame it draws; nobody
    // in a headless run): the very product setLocalRotation was given here before.
    const float yaw = glm::radians(angle.y);
    Transform& t = transform();
    const Transform* parent = t.parent();
    if (!parent) {
        t.setLocalRotationTurnedLater(nullptr, yaw, tilt_);
        return;
    }
    // What setRotation works out, with the parent's turn undone once while the parent stands
    // still (a stop's sign turns every frame on a stop that never moves).
    if (parent != parentOf_ || parent->worldStale() || parent->worldVersion() != parentVersion_) {
        parent->localToWorld();
        parentInverse_ = glm::inverse(parent->rotation());
        parentOf_ = parent;
        parentVersion_ = parent->worldVersion();
    }
    // A product of unit turns made afresh each frame: nothing drifts, so nothing to normalise.
    t.setLocalRotationTurnedLater(&parentInverse_, yaw, tilt_);
}
