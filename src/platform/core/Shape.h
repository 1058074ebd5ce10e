#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace corvel {

// What the front end draws for an object: a simple lit solid of a size and colour, centred on
// the object and turned with it.
class Shape : public Component {
    CORVEL_COMPONENT(Shape)

  public:
    enum class Kind { Box, Cylinder, Sphere };

    Shape() = default;
    Shape(Kind shapeKind, const Vector3& shapeSize, const Vector3& shapeColour)
        : kind(shapeKind), size(shapeSize), colour(shapeColour) {}

    Kind kind = Kind::Box;
    Vector3 size{1.0f};
    Vector3 colour{0.8f};
    Vector3 offset{0.0f};  // centre relative to the object
};

}  // namespace corvel
