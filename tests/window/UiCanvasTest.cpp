#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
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

// Records which of the buttons bound to it were pressed.
class PressLog : public Component {
    CORVEL_COMPONENT(PressLog)

  public:
    static void reflect(ClassBuilder<PressLog>& c) { c.op("press", &PressLog::press); }
    std::vector<std::string> pressed;
    void press(const std::string& which) { pressed.push_back(which); }
};

// Enter answers the panel on top: its first button that can be pressed, and nothing outside it.
// A screen with no panel up (the driving view with its own buttons) has nothing to confirm.
TEST(UiCanvasConfirm, EnterPressesOnlyAButtonOfThePanelOnTop) {
    struct Case {
        const char* name;
        bool panel;               // the info panel is up
        bool okInteractable;      // its OK button can be pressed
        bool secondPanel;         // the pause panel is up over it
        bool resumeInteractable;  // its Resume button can be pressed
        const char* pressed;      // what Enter presses, "" for nothing
    };
    const Case cases[] = {
        {"no panel: the driving view's buttons stay unpressed", false, true, false, true, ""},
        {"the panel's button, not the one drawn before it", true, true, false, true, "OK"},
        {"a panel whose button cannot be pressed: nothing", true, false, false, true, ""},
        {"the top panel of two", true, true, true, true, "Resume"},
        {"the top panel's button cannot be pressed: nor one below it", true, true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        auto* log = engine.createObject("Log")->addComponent<PressLog>();
        auto button = [&](const char* name, GameObject* parent, bool interactable) {
            Button* b = engine.createObject(name, parent)
                            ->addComponent<Button>(log, "press", Arg{std::string(name)});
            b->label = name;
            b->rect = {0.4f, 0.4f, 0.2f, 0.1f};
            b->interactable = interactable;
        };
        // The driving view's own button comes first in drawing order.
        button("Pause", nullptr, true);
        GameObject* info = engine.createObject("LevelInfoPanel");
        info->addComponent<Image>("panel")->rect = {0.3f, 0.25f, 0.4f, 0.45f};
        button("Skip", info, false);
        button("OK", info, c.okInteractable);
        info->setActive(c.panel);
        GameObject* pause = engine.createObject("pause_panel");
        pause->addComponent<Image>("panel")->rect = {0.35f, 0.3f, 0.3f, 0.4f};
        button("Resume", pause, c.resumeInteractable);
        pause->setActive(c.secondPanel);
        engine.runFrame(1.0 / 60.0);

        UiCanvas canvas;
        const Button* confirmed = canvas.confirm(engine);
        const std::string want = c.pressed;
        if (want.empty()) {
            EXPECT_EQ(confirmed, nullptr);
            EXPECT_TRUE(log->pressed.empty()) << log->pressed.front();
        } else {
            ASSERT_NE(confirmed, nullptr);
            EXPECT_EQ(confirmed->gameObject().name(), want);
            EXPECT_EQ(log->pressed, std::vector<std::string>{want});
        }
    }
}

}  // namespace
}  // namespace corvel::window
