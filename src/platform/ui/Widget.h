#pragma once

#include "platform/core/Component.h"

namespace corvel {

// A rectangle of the screen, in fractions of its width and height from the top-left corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Base of the user-interface widgets: where a front end draws it.
class Widget : public Component {
  public:
    Rect rect;
};

}  // namespace corvel
