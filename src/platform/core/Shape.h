#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace corvel {

// What the front end draws for an object: a solid of a size and colour, centred on the object
// and turned with it, drawn as what its look says it is.
class Shape : public Component {
    CORVEL_COMPONENT(Shape)

  public:
    enum class Kind { Box, Cylinder, Sphere };

    // What the object looks like, said by whoever builds it; a front end draws by this alone,
    // never by the object's name or size. Size and colour still scale and tint what is drawn.
    enum class Look {
        Unset,            // nobody said: drawn as Plain (the scene builders always say)
        Plain,            // a plain lit solid of its kind: fittings, posts, parts of models
        Ground,           // the grass or sand the level stands on
        Road,             // a stretch of road; the dressing lays its markings and kerbs
        Paving,           // asphalt that is not a road (a cutscene's stage)
        Floor,            // a floor or turntable indoors
        House,            // a building with a facade of windows
        Tower,            // a dark tower of the skyline behind an arrival
        LitWindows,       // a band of lit windows on a tower
        Bus,              // a bus: body, glass, lights and turning wheels (its cab from inside)
        Van,              // a small service vehicle
        Passenger,        // a walking figure
        WavingPassenger,  // a figure waving one arm
        Shelter,          // a stop's shelter, with its sign, and the stop's glowing volume
        Sign,             // a sign board
        StopMarker,       // the bobbing, turning arrow above a stop
        Destination,      // a level's end: a glowing pad under a tall beam
        TollBooth,        // a toll booth and its canopy across the lanes
        Barrier,          // a striped barrier arm on its post
        Pump,             // a fuel pump on its island
        Canopy,           // the forecourt's canopy over its apron
        Pedestrian,       // a person walking the pavements, in clothes of its own colours
        Car,              // a car of the city's traffic: body, glass, wheels and lamps
        CarLamp,          // a car's lit lamp (an indicator, the brake lights): glows
        SignalHead,       // a traffic signal's pole and head, facing the traffic it is for
        SignalLamp,       // one lamp of a signal head: glows in its colour while lit
    };

    Shape() = default;
    Shape(Kind shapeKind, const Vector3& shapeSize, const Vector3& shapeColour,
          Look shapeLook = Look::Unset)
        : kind(shapeKind), size(shapeSize), colour(shapeColour), look(shapeLook) {}

    Kind kind = Kind::Box;
    Vector3 size{1.0f};
    Vector3 colour{0.8f};
    Look look = Look::Unset;
    Vector3 offset{0.0f};  // centre relative to the object
};

}  // namespace corvel
