#pragma once

#include <cstdint>

#include "platform/core/Service.h"
#include "platform/ui/CanvasPoint.h"

namespace corvel {

// The edge or corner of the screen a widget belongs to. Laid out on the 16:9 reference canvas, a
// widget keeps its size and its distance from that edge or corner on a screen of another shape;
// a centred one keeps its distance from the screen's middle. A stretched one (a backdrop) covers
// the same share of the whole screen.
enum class Anchor : std::uint8_t {
    Centre,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Stretch,
};

// The screen in pixels of the reference canvas: the canvas scaled by the one factor at which it
// just fits the screen (its height on a screen wider than 16:9, its width on a narrower one), so
// one of the two sides equals the canvas's and the other is longer. Widgets are placed on it.
struct ScreenCanvas {
    float width = ReferenceCanvas::kWidth;
    float height = ReferenceCanvas::kHeight;

    // The screen of a window of that many pixels (a 16:9 one, and a degenerate one, give the
    // canvas itself).
    static ScreenCanvas ofWindow(float windowWidth, float windowHeight);
    // A rect of the reference canvas placed on this screen by its anchor.
    CanvasRect place(const CanvasRect& r, Anchor anchor) const;
};

// The screen the front end shows the widgets on, as the engine's service: where widgets are
// placed and where the pointer lands. A run without a window keeps the reference canvas itself.
class Screen : public Service {
  public:
    explicit Screen(Engine& engine) : Service(engine) {}

    const ScreenCanvas& canvas() const { return canvas_; }
    void setWindow(float windowWidth, float windowHeight) {
        canvas_ = ScreenCanvas::ofWindow(windowWidth, windowHeight);
    }

  private:
    ScreenCanvas canvas_;
};

}  // namespace corvel
