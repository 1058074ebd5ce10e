/*
 * Refills the frame's Atmosphere from scratch in stages, each of which may end the work: defaults,
 * then the scene's daylight, then lamps and moon once they are lit, then the headlight of an
 * active player bus.
 */
#include "window/WorldLight.h"

#include "city/TimeOfDay.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/core/Transform.h"
#include "platform/vehicle/VehicleController.h"
#include "window/StreetLamps.h"

namespace corvel::window {

void WorldLight::light(const Engine& engine, const StreetLamps& lamps, const glm::vec3& eye,
                       Atmosphere& air) {
    // Clears the last frame's values first, so an early return below cannot leave an old headlight
    // or moon in air.
    air = Atmosphere{};
    const TimeOfDay* time = engine.findKeptObjectOfType(time_);
    if (!time) return;
    const Daylight d = time->daylight();
    air.sunDirection = d.sunDirection;
    air.sunColour = d.sunColour;
    air.skyAmbient = d.skyAmbient;
    air.groundAmbient = d.groundAmbient;
    air.fogColour = d.fogColour;
    air.zenith = d.skyColour;
    air.sunGlow = d.sunGlow;
    air.lampsLit = d.lampsLit;
    if (!air.lampsLit) return;
    air.moonColour = d.moonColour;
    lamps.lightNear(eye, air);
    // The bus in play lights the road ahead from its front, just above its bumper.
    const VehicleController* bus = VehicleController::activePlayer();
    if (!bus || !bus->gameObject().activeInHierarchy()) return;
    const Transform& t = bus->transform();
    const Shape* body = bus->gameObject().getComponent<Shape>();
    const float length = body ? body->size.z : 12.0f;
    // In the bus's own axes: with no Shape the length is 12, so the light sits 12 * 0.5 + 0.2 =
    // 6.2 ahead of the origin and 0.9 up.
    const glm::vec3 at = t.transformPoint({0.0f, 0.9f, length * 0.5f + 0.2f});
    // Tilts the beam down by 0.12 per unit forward, about 7 degrees.
    const glm::vec3 ahead = glm::normalize(t.forward() - t.up() * 0.12f);
    air.headlight = glm::vec4(at, 1.0f);
    air.headlightDirection = ahead;
}

}  // namespace corvel::window
