/*
 * Fits the reference canvas to a window's shape by lengthening one axis, then shifts or stretches
 * rectangles into that larger canvas according to their anchor.
 */
#include "platform/ui/ScreenLayout.h"

namespace corvel {

ScreenCanvas ScreenCanvas::ofWindow(float windowWidth, float windowHeight) {
    ScreenCanvas s;
    // Negated comparisons also catch NaN, so the division below never sees a zero, negative or NaN
    // size.
    if (!(windowWidth > 0.0f) || !(windowHeight > 0.0f)) return s;
    const float aspect = windowWidth / windowHeight;
    // A 2560 by 1080 window is wider than 16:9 and gets width 2560; a 1024 by 768 one gets height
    // 1440.
    if (aspect >= ReferenceCanvas::kWidth / ReferenceCanvas::kHeight)
        s.width = ReferenceCanvas::kHeight * aspect;
    else
        s.height = ReferenceCanvas::kWidth / aspect;
    return s;
}

CanvasRect ScreenCanvas::place(const CanvasRect& r, Anchor anchor) const {
    if (anchor == Anchor::Stretch) {
        const float sx = width / ReferenceCanvas::kWidth, sy = height / ReferenceCanvas::kHeight;
        return {r.x * sx, r.y * sy, r.width * sx, r.height * sy};
    }
    // The room the screen has beyond the canvas, split between the two sides of each axis.
    const float spareX = width - ReferenceCanvas::kWidth;
    const float spareY = height - ReferenceCanvas::kHeight;
    // Both axes start centred and each switch overrides only its own: with 640 spare across, Top
    // shifts x by 320, TopRight by 640.
    float dx = spareX * 0.5f, dy = spareY * 0.5f;
    switch (anchor) {
        case Anchor::Left:
        case Anchor::TopLeft:
        case Anchor::BottomLeft:
            dx = 0.0f;
            break;
        case Anchor::Right:
        case Anchor::TopRight:
        case Anchor::BottomRight:
            dx = spareX;
            break;
        default:
            break;
    }
    switch (anchor) {
        case Anchor::Top:
        case Anchor::TopLeft:
        case Anchor::TopRight:
            dy = 0.0f;
            break;
        case Anchor::Bottom:
        case Anchor::BottomLeft:
        case Anchor::BottomRight:
            dy = spareY;
            break;
        default:
            break;
    }
    return {r.x + dx, r.y + dy, r.width, r.height};
}

}  // namespace corvel
