#pragma once

#include <glm/glm.hpp>

#include "window/DrawList.h"

namespace corvel {
class GameObject;
class Shape;
}  // namespace corvel

namespace corvel::window {

// The city's traffic as drawn: cars (body, cabin glass, wheels, head and tail lamps, in a few
// proportions read from the shape's size), their lit lamps, the signal poles with their heads,
// and the signal lamps glowing in their colour. True when the shape was one of these.
bool drawTrafficShape(const GameObject& object, const Shape& shape, DrawList& list);

}  // namespace corvel::window
