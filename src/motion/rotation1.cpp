#include "motion/rotation1.h"

#include <bit>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

using namespace corvel;

void rotation1::reflect(ClassBuilder<rotation1>& c) {
    c.field("x", &rotation1::x)
        .field("y", &rotation1::y)
        .field("z", &rotation1::z)
        .field("speed", &rotation1::speed);
}

void rotation1::update() {
    // Time::deltaTime(), read inline from the current engine, as every spinner asks every frame.
    const float step = glm::radians(speed * static_cast<float>(Engine::require().deltaTime()));
    // Compared bit for bit: a turn by -0 is not quite a turn by +0.
    if (!turnsKept_ ||
        std::bit_cast<std::uint32_t>(step) != std::bit_cast<std::uint32_t>(keptStep_)) {
        turns_[0] = glm::angleAxis(step, math::right());
        turns_[1] = glm::angleAxis(step, math::up());
        turns_[2] = glm::angleAxis(step, math::forward());
        keptStep_ = step;
        turnsKept_ = true;
    }
    Transform& t = transform();
    // Each turn is about the object's own axis as the previous turn left it.
    auto turn = [&](const Quaternion& by) {
        t.setLocalRotation(glm::normalize(t.localRotation() * by));
    };
    if (x) turn(turns_[0]);
    if (y) turn(turns_[1]);
    if (z) turn(turns_[2]);
}
