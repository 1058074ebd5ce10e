#pragma once

#include "platform/core/Component.h"
#include "platform/ui/CanvasPoint.h"
#include "platform/ui/ScreenLayout.h"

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
    // The edge or corner of the screen it keeps to on a screen that is not 16:9.
    Anchor anchor = Anchor::Centre;

    // The rect in pixels of the reference canvas, as laid out.
    CanvasRect layoutRect() const {
        return {rect.x * ReferenceCanvas::kWidth, rect.y * ReferenceCanvas::kHeight,
                rect.width * ReferenceCanvas::kWidth, rect.height * ReferenceCanvas::kHeight};
    }
    // Where it lies on the screen it is shown on (the engine's Screen), in pixels of the
    // reference canvas from the screen's top-left corner: what is drawn there and what a press
    // there reaches. On a 16:9 screen, the rect as laid out.
    CanvasRect canvasRect() const;
};

}  // namespace corvel
