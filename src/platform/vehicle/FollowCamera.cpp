#include "platform/vehicle/FollowCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

void FollowCamera::lateUpdate() {
    Transform* followed = target.get();
    if (!followed) {
        VehicleController* player = VehicleController::activePlayer();
        if (!player) return;
        followed = &player->transform();
    }
    const Vector3 wanted = followed->transformPoint(offset);
    const float dt = static_cast<float>(engine().unscaledDeltaTime());
    const Vector3 from = transform().position();
    const bool far = math::distance(wanted, from) > snapDistance;
    const float blend = !placed_ || far ? 1.0f : 1.0f - std::exp(-stiffness * dt);
    placed_ = true;
    const Vector3 position = from + (wanted - from) * blend;
    transform().setPosition(position);
    const Vector3 look = followed->position() + Vector3(0.0f, lookHeight, 0.0f) - position;
    transform().setRotation(math::lookRotation(look));
}

}  // namespace corvel
