/*
 * Steps the object towards curdest each frame, then swaps curdest once the new position matches an
 * end. start() makes EndPoint the first goal, and an unset end makes update() throw before the
 * object moves.
 */
#include "motion/MovementScript.h"

#include <string>

#include "platform/core/GameError.h"
#include "platform/core/Math.h"

using namespace corvel;

namespace {

// Two points closer than this (squared distance) are the same point.
constexpr float kSamePointSquared = 1e-10f;

bool samePoint(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    // The limit is a squared distance: 1e-10 means closer than 0.00001 world units.
    return glm::dot(d, d) < kSamePointSquared;
}

Transform& endOf(const Ref<Transform>& end, const char* field) {
    Transform* t = end.get();
    if (!t) throw GameError(std::string(field) + " is not set");
    return *t;
}

}  // namespace

void MovementScript::reflect(ClassBuilder<MovementScript>& c) {
    c.field("StartPoint", &MovementScript::StartPoint)
        .field("EndPoint", &MovementScript::EndPoint)
        .field("speed", &MovementScript::speed)
        .field("curdest", &MovementScript::curdest);
}

void MovementScript::start() {
    curdest = EndPoint;
}

void MovementScript::update() {
    // The ends are read every frame, so moving an end point moves the path.
    const Vector3 end = endOf(EndPoint, "EndPoint").position();
    const Vector3 begin = endOf(StartPoint, "StartPoint").position();
    Transform& destination = endOf(curdest, "curdest");
    const Vector3 now = math::moveTowards(transform().position(), destination.position(), speed);
    transform().setPosition(now);
    // EndPoint is tested first, so when both ends coincide the object keeps heading for
    // StartPoint.
    if (samePoint(now, end))
        curdest = StartPoint;
    else if (samePoint(now, begin))
        curdest = EndPoint;
}
