#include "platform/vehicle/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

void FollowCamera::reflect(ClassBuilder<FollowCamera>& c) {
    c.op("nextView", &FollowCamera::nextView);
}

Transform* FollowCamera::followed() const {
    if (Transform* t = target.get()) return t;
    VehicleController* player = VehicleController::activePlayer();
    return player ? &player->transform() : nullptr;
}

void FollowCamera::nextView() {
    view = view == View::Follow ? View::Cab : view == View::Cab ? View::High : View::Follow;
}

Vector3 FollowCamera::cabSeat(const Vector3& size) {
    return {-(size.x * 0.5f - 0.75f), size.y * 0.7f, size.z * 0.5f - 1.1f};
}

void FollowCamera::lateUpdate() {
    Transform* bus = followed();
    if (!bus) return;
    if (view == View::Cab) {
        // In the seat the camera is part of the bus: no easing, the windscreen ahead.
        const Shape* body = bus->gameObject().getComponent<Shape>();
        const Vector3 size = body ? body->size : Vector3(2.5f, 3.2f, 12.0f);
        transform().setPosition(bus->transformPoint(cabSeat(size)));
        transform().setRotation(math::lookRotation(bus->forward() - bus->up() * 0.08f, bus->up()));
        placed_ = true;
        placedView_ = view;
        return;
    }
    const Vector3 wanted = bus->transformPoint(view == View::High ? highOffset : offset);
    const float dt = static_cast<float>(engine().unscaledDeltaTime());
    const Vector3 from = transform().position();
    // A new view starts in place, as a bus put far away does.
    const bool jump =
        !placed_ || placedView_ != view || math::distance(wanted, from) > snapDistance;
    const float blend = jump ? 1.0f : 1.0f - std::exp(-stiffness * dt);
    placed_ = true;
    placedView_ = view;
    Vector3 position = from + (wanted - from) * blend;
    // Pulled in front of a wall between the bus and the camera. The line starts inside the bus's
    // own body, which it therefore does not meet.
    const Vector3 look = bus->position() + Vector3(0.0f, lookHeight, 0.0f);
    if (const auto hit = PhysicsWorld::of(engine()).linecast(look, position)) {
        const Vector3 along = position - look;
        const float length = glm::length(along);
        position = look + along / length * std::max(0.0f, hit->distance - wallMargin);
    }
    transform().setPosition(position);
    transform().setRotation(math::lookRotation(look - position));
}

}  // namespace corvel
