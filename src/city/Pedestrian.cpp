/*
 * Names a person's state as text and exposes it, with some of the walking fields, through
 * reflection. The state has only a getter, while the fields are bound directly to their members.
 */
#include "city/Pedestrian.h"

namespace corvel {

const char* Pedestrian::stateName(State state) {
    switch (state) {
        case State::Walking:
            return "walking";
        case State::Waiting:
            return "waiting";
        case State::Crossing:
            return "crossing";
        case State::SteppingBack:
            return "stepping back";
    }
    // Reached only by a value outside the enum.
    return "walking";
}

void Pedestrian::reflect(ClassBuilder<Pedestrian>& c) {
    c.property("state", [](const Pedestrian& p) { return std::string(stateName(p.state)); })
        .field("speed", &Pedestrian::speed)
        .field("leg", &Pedestrian::leg)
        .field("distance", &Pedestrian::distance)
        .field("waited", &Pedestrian::waited);
}

}  // namespace corvel
