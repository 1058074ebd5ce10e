#include "motion/rotation1.h"

#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using namespace corvel;

void rotation1::reflect(ClassBuilder<rotation1>& c) {
    c.field("x", &rotation1::x)
        .field("y", &rotation1::y)
        .field("z", &rotation1::z)
        .field("speed", &rotation1::speed);
}

void rotation1::update() {
    const float step = glm::radians(speed * static_cast<float>(Time::deltaTime()));
    Transform& t = transform();
    // Each turn is about the object's own axis as the previous turn left it.
    auto turn = [&](const Vector3& axis) {
        t.setLocalRotation(glm::normalize(t.localRotation() * glm::angleAxis(step, axis)));
    };
    if (x) turn(math::right());
    if (y) turn(math::up());
    if (z) turn(math::forward());
}
