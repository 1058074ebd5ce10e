#pragma once

#include "platform/core/Service.h"

namespace corvel {

// How full the city is in this run: the cars and the people of each level's own traffic (from
// the data) scaled by density. A played game keeps 1, each level's own; a scripted run starts at
// 0, the empty city, until its script asks for traffic, so every script means what it always
// meant. Traffic and pedestrians read it every frame and fill or empty the streets to match,
// out of the player's sight.
class CityLife : public Service {
  public:
    using Service::Service;

    float density = 1.0f;
};

}  // namespace corvel
