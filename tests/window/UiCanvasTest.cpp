#include <gtest/gtest.h>

#include "window/UiCanvas.h"

namespace corvel::window {
namespace {

struct FitCase {
    const char* name;
    float windowWidth, windowHeight;
    CanvasBox expected;
};

TEST(CanvasBox, TheReferenceCanvasIsFittedWithBarsWhereTheAspectDiffers) {
    const FitCase cases[] = {
        {"same aspect", 1280, 720, {0, 0, 1280, 720}},
        {"wider: bars left and right", 2000, 720, {360, 0, 1280, 720}},
        {"taller: bars above and below", 1280, 1024, {0, 152, 1280, 720}},
        {"a phone held upright", 720, 1280, {0, 437.5f, 720, 405}},
    };
    for (const FitCase& c : cases) {
        const CanvasBox box = CanvasBox::fit(c.windowWidth, c.windowHeight, UiCanvas::kAspect);
        EXPECT_NEAR(box.x, c.expected.x, 0.01f) << c.name;
        EXPECT_NEAR(box.y, c.expected.y, 0.01f) << c.name;
        EXPECT_NEAR(box.width, c.expected.width, 0.01f) << c.name;
        EXPECT_NEAR(box.height, c.expected.height, 0.01f) << c.name;
    }
}

TEST(CanvasBox, WidgetRectsAndPointerPositionsMapThroughTheBars) {
    const CanvasBox box = CanvasBox::fit(2000, 720, UiCanvas::kAspect);  // 360 px bars each side
    const Rect button{0.5f, 0.5f, 0.25f, 0.1f};
    EXPECT_FLOAT_EQ(box.left(button), 360 + 640);
    EXPECT_FLOAT_EQ(box.top(button), 360);
    EXPECT_FLOAT_EQ(box.right(button), 360 + 960);
    EXPECT_TRUE(box.contains(button, 1001, 361));
    EXPECT_FALSE(box.contains(button, 999, 361));
    // The same point on the reference canvas the input service works in.
    const CanvasPoint p = box.toCanvas(1000, 360);
    EXPECT_FLOAT_EQ(p.x, ReferenceCanvas::kWidth * 0.5f);
    EXPECT_FLOAT_EQ(p.y, ReferenceCanvas::kHeight * 0.5f);
    const CanvasPoint bar = box.toCanvas(100, 10);
    EXPECT_LT(bar.x, 0.0f);  // on a bar: off the canvas, over no widget
}

}  // namespace
}  // namespace corvel::window
