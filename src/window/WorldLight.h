#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "window/Renderer.h"

class TimeOfDay;

namespace corvel {
class Engine;
}

namespace corvel::window {

class StreetLamps;

// The light a frame of the world is drawn in: the scene's time of day (the sun, the sky, the
// ambient light and the fog), or the plain daylight of a scene without one (the menu); after dark
// also the street lamps nearest the eye and the headlights of the bus in play.
class WorldLight {
  public:
    // Fills air for a frame of the engine's current scene seen from eye.
    void light(const Engine& engine, const StreetLamps& lamps, const glm::vec3& eye,
               Atmosphere& air);

  private:
    Ref<TimeOfDay> time_;  // the scene's time of day, found once
};

}  // namespace corvel::window
