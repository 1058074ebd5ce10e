#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace corvel {

// A person on the pavements. The crowd (PedestrianCrowd) moves every person of the city in one
// pass each frame, so a person has no updates of its own; this holds where it is on the walking
// network, how it walks and what it is doing, for the crowd and for scripts to read.
class Pedestrian : public Component {
    CORVEL_COMPONENT(Pedestrian)

  public:
    static void reflect(ClassBuilder<Pedestrian>& c);

    enum class State {
        Walking,       // along a pavement or round a corner
        Waiting,       // at the kerb, for the light or for a vehicle to pass
        Crossing,      // on a zebra crossing
        SteppingBack,  // out of the way of a vehicle coming at it
    };
    static const char* stateName(State state);

    State state = State::Walking;
    // Its own pace (metres per second) and how far right of the walking line it keeps.
    float speed = 1.3f;
    float sideOffset = 0.4f;

    // ---- where it is on the crowd's network (PedestrianPaths)
    int leg = -1;
    int direction = 1;              // +1 from the leg's first point to its last, -1 back
    float distance = 0.0f;          // along the leg from its first point
    int segment = 0;                // the leg's segment it is on, kept to find the next quickly
    Vector3 aside{0.0f};            // off its line: stepped out of a vehicle's way, or turning
    float waited = 0.0f;            // seconds at the kerb so far
    State resume = State::Walking;  // what it goes back to after stepping back
    int number = 0;                 // as in its name, "Pedestrian N"
    bool placed = false;            // put there by hand: stays whatever the city's number
    Vector3 facing{0.0f};           // the way it was last turned to face
};

}  // namespace corvel
