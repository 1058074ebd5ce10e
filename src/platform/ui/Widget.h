#pragma once

#include "platform/core/Component.h"
#include "platform/ui/CanvasPoint.h"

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
    // Whether a pointer pressing on it stops there (a caption lets presses through to what lies
    // under it).
    bool raycastTarget = true;

    // The rect in pixels of the reference canvas.
    CanvasRect canvasRect() const {
        return {rect.x * ReferenceCanvas::kWidth, rect.y * ReferenceCanvas::kHeight,
                rect.width * ReferenceCanvas::kWidth, rect.height * ReferenceCanvas::kHeight};
    }
};

}  // namespace corvel
