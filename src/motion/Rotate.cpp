#include "motion/Rotate.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using namespace corvel;

void Rotate::reflect(ClassBuilder<Rotate>& c) {
    c.field("angle", &Rotate::angle);
}

void Rotate::start() {
    angle = transform().eulerAngles();
}

void Rotate::update() {
    angle.y += static_cast<float>(Time::deltaTime()) * kDegreesPerSecond;
    transform().setEulerAngles(angle);
}
