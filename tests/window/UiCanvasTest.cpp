#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TextLabel.h"
#include "window/CircleSegments.h"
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

// The widgets are placed on the whole window: each keeps its size in step with the fitted
// canvas and its distance from the edge or corner it keeps to, so nothing sits in bars.
TEST(ScreenLayout, WidgetsKeepToTheirEdgesAndCornersAtEveryAspect) {
    // A pause button in the top-right corner, a counter top-left, the dashboard at the bottom
    // edge's middle, a panel in the middle, a backdrop over everything (reference pixels).
    const CanvasRect pause{1728, 22, 154, 76};
    const CanvasRect counter{38, 22, 230, 43};
    const CanvasRect dash{576, 864, 768, 194};
    const CanvasRect panel{576, 297, 768, 486};
    const CanvasRect backdrop{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        float windowWidth, windowHeight;
    };
    const Case cases[] = {
        {"4:3", 800, 600},    {"16:9", 1280, 720},   {"19.5:9 phone", 2340, 1080},
        {"21:9", 2520, 1080}, {"16:10", 1680, 1050}, {"16:9 large", 3840, 2160},
    };
    for (const Case& c : cases) {
        const CanvasBox box = CanvasBox::fit(c.windowWidth, c.windowHeight, UiCanvas::kAspect);
        const ScreenCanvas screen = box.screen();
        // The screen holds the whole canvas, and the window is the screen scaled.
        EXPECT_GE(screen.width, ReferenceCanvas::kWidth - 0.01f) << c.name;
        EXPECT_GE(screen.height, ReferenceCanvas::kHeight - 0.01f) << c.name;
        EXPECT_NEAR(screen.width * box.unit(), c.windowWidth, 0.5f) << c.name;
        EXPECT_NEAR(screen.height * box.unit(), c.windowHeight, 0.5f) << c.name;

        const CanvasRect p = screen.place(pause, Anchor::TopRight);
        EXPECT_NEAR(box.windowWidth - box.right(p), (1920 - 1882) * box.unit(), 0.5f) << c.name;
        EXPECT_NEAR(box.top(p), 22 * box.unit(), 0.5f) << c.name;
        EXPECT_NEAR(box.right(p) - box.left(p), 154 * box.unit(), 0.5f) << c.name;
        const CanvasRect k = screen.place(counter, Anchor::TopLeft);
        EXPECT_NEAR(box.left(k), 38 * box.unit(), 0.5f) << c.name;
        EXPECT_NEAR(box.top(k), 22 * box.unit(), 0.5f) << c.name;
        const CanvasRect d = screen.place(dash, Anchor::Bottom);
        EXPECT_NEAR(c.windowHeight - box.bottom(d), (1080 - 1058) * box.unit(), 0.5f) << c.name;
        EXPECT_NEAR((box.left(d) + box.right(d)) * 0.5f, c.windowWidth * 0.5f, 0.5f) << c.name;
        const CanvasRect m = screen.place(panel, Anchor::Centre);
        EXPECT_NEAR((box.left(m) + box.right(m)) * 0.5f, c.windowWidth * 0.5f, 0.5f) << c.name;
        EXPECT_NEAR((box.top(m) + box.bottom(m)) * 0.5f, c.windowHeight * 0.5f, 0.5f) << c.name;
        const CanvasRect b = screen.place(backdrop, Anchor::Stretch);
        EXPECT_NEAR(box.left(b), 0, 0.5f) << c.name;
        EXPECT_NEAR(box.top(b), 0, 0.5f) << c.name;
        EXPECT_NEAR(box.right(b), c.windowWidth, 0.5f) << c.name;
        EXPECT_NEAR(box.bottom(b), c.windowHeight, 0.5f) << c.name;

        // A pointer over the placed button is over it on the screen the input service uses.
        const CanvasPoint at =
            box.toCanvas((box.left(p) + box.right(p)) * 0.5f, (box.top(p) + box.bottom(p)) * 0.5f);
        EXPECT_TRUE(p.contains(at)) << c.name;
        EXPECT_FALSE(p.contains(box.toCanvas(box.left(p) - 2, box.top(p) + 2))) << c.name;
    }
}

// Every character 10 pixels wide, a two-byte one too, so the cuts are easy to read.
float tenEach(const std::string& s) {
    float w = 0;
    for (const char ch : s)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) w += 10.0f;
    return w;
}

TEST(CutToFit, ALongTextIsCutWithDotsWithinItsWidthAndAShortOneStaysWhole) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        bool keepEnd;
        std::string expected;
    };
    const Case cases[] = {
        {"fits exactly", "Ada Lovelace", 120, false, "Ada Lovelace"},
        {"one too many: its start and dots", "Ada Lovelace!", 120, false, "Ada Lovel..."},
        {"the end kept, as a field shows it", "Ada Lovelace!", 120, true, "...Lovelace!"},
        {"room for the dots only", "Bartholomew", 30, false, "..."},
        {"a two-byte letter is never split", "Zo\xc3\xab Zo\xc3\xab Zo\xc3\xab", 70, false,
         "Zo\xc3\xab ..."},
        {"empty", "", 0, false, ""},
    };
    for (const Case& c : cases) {
        const std::string cut = cutToFit(c.text, c.width, tenEach, c.keepEnd);
        EXPECT_EQ(cut, c.expected) << c.name;
        EXPECT_LE(tenEach(cut), std::max(c.width, 30.0f)) << c.name;
    }
}

// Counts the presses of the button bound to it.
class Confirms : public Component {
    CORVEL_COMPONENT(Confirms)

  public:
    static void reflect(ClassBuilder<Confirms>& c) { c.op("setName", &Confirms::setName); }
    int count = 0;
    void setName() { ++count; }
};

// The name panel: a field to type into and its OK button. One Enter takes the name, whether the
// player is still typing or has left the field.
TEST(UiCanvasEnter, OneEnterConfirmsThePanelOnTopEvenWhileTyping) {
    for (const bool typing : {true, false}) {
        Engine engine;
        GameObject* panel = engine.createObject("name_panel");
        panel->addComponent<Image>("panel")->rect = {0.25f, 0.30f, 0.50f, 0.35f};
        GameObject* fieldObject = engine.createObject("NameInput", panel);
        InputField* field = fieldObject->addComponent<InputField>();
        field->rect = {0.30f, 0.42f, 0.40f, 0.07f};
        auto* target = engine.createObject("controller")->addComponent<Confirms>();
        engine.createObject("NameOk", panel)->addComponent<Button>(target, "setName")->rect = {
            0.44f, 0.54f, 0.12f, 0.07f};
        engine.runFrame(0.0);
        Input& input = engine.service<Input>();
        input.pressPointer(fieldObject);
        input.releasePointer();
        input.typeText("Ada");
        UiCanvas canvas;
        if (!typing) canvas.endTyping(engine);
        ASSERT_EQ(canvas.focusedField(engine), typing ? field : nullptr);

        const Button* clicked = canvas.enter(engine);
        ASSERT_NE(clicked, nullptr) << typing;
        EXPECT_EQ(clicked->gameObject().name(), "NameOk");
        EXPECT_EQ(target->count, 1) << typing;
        EXPECT_EQ(canvas.focusedField(engine), nullptr) << typing;
        EXPECT_EQ(field->text, "Ada");
    }
}

// A setting's number stays readable wherever its knob is: beside it, never under it, and with
// room for a few characters.
TEST(SliderLayout, TheNumberLiesClearOfTheKnobAtEveryValue) {
    const float x0 = 100, y0 = 50, x1 = 340, y1 = 79;  // a settings slider at 1280 x 720
    for (const float share : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        const SliderLayout look = SliderLayout::of(x0, y0, x1, y1, share);
        EXPECT_GE(look.knobX - look.knobRadius, x0 - (y1 - y0) * 0.2f) << share;
        EXPECT_LE(look.knobX + look.knobRadius, x1 + (y1 - y0) * 0.2f) << share;
        const bool clear = look.textRight <= look.knobX - look.knobRadius ||
                           look.textLeft >= look.knobX + look.knobRadius;
        EXPECT_TRUE(clear) << share << ": text " << look.textLeft << ".." << look.textRight
                           << ", knob " << look.knobX << " r " << look.knobRadius;
        EXPECT_GE(look.textLeft, x0) << share;
        EXPECT_LE(look.textRight, x1) << share;
        EXPECT_GE(look.textRight - look.textLeft, (x1 - x0) * 0.35f) << share;
    }
    // The knob moves with the value.
    EXPECT_LT(SliderLayout::of(x0, y0, x1, y1, 0.2f).knobX,
              SliderLayout::of(x0, y0, x1, y1, 0.8f).knobX);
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

// The labels' measurements are kept from frame to frame, yet a label whose text changes is drawn
// as a canvas that never saw it draws it: placed, shrunk to its box and cut to one line the same,
// A circle of the panels keeps within a third of a pixel of the true curve at every size, with
// the fewest even number of segments that does so, and never fewer than 8.
TEST(CircleSegments, RoundShapesStayWithinAThirdOfAPixelWithTheFewestSegments) {
    auto strays = [](float radius, int segments) {
        return radius * (1.0f - std::cos(3.14159265f / static_cast<float>(segments)));
    };
    for (const float radius :
         {0.0f, 0.2f, 2.0f, 5.4f, 9.0f, 14.0f, 36.0f, 100.0f, 150.0f, 4000.0f}) {
        SCOPED_TRACE(radius);
        const int n = circleSegments(radius);
        EXPECT_EQ(n % 2, 0);
        EXPECT_GE(n, 8);
        EXPECT_LE(n, 512);
        if (n < 512) {
            EXPECT_LE(strays(radius, n), kRoundError + 1e-4f);
        }
        if (n > 8) {
            EXPECT_GT(strays(radius, n - 2), kRoundError);
        }
    }
    // Not a number of pixels: the smallest circle.
    EXPECT_EQ(circleSegments(std::nanf("")), 8);
}

// whichever texts it showed before.
TEST(UiCanvasText, ALabelIsMeasuredAgainWhenItsTextChanges) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280, 720);
    io.IniFilename = nullptr;  // no settings file left behind
    ImFont* font = io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();

    Engine engine;
    auto* centred = engine.createObject("Heading")->addComponent<TextLabel>("Stop 142 m");
    centred->rect = {0.40f, 0.10f, 0.20f, 0.08f};
    centred->centred = true;
    auto* cut = engine.createObject("Name")->addComponent<TextLabel>("Ada");
    cut->rect = {0.40f, 0.30f, 0.10f, 0.06f};
    cut->oneLine = true;
    engine.runFrame(0.0);

    // The white glyphs' extent across the screen, and how many vertices they have.
    auto drawn = [&](UiCanvas& canvas) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        canvas.draw(engine, list, 0.0f);
        float left = 1e9f, right = -1e9f;
        int count = 0;
        for (const ImDrawVert& v : list.VtxBuffer)
            if (v.col == IM_COL32_WHITE) {
                left = std::min(left, v.pos.x);
                right = std::max(right, v.pos.x);
                ++count;
            }
        return std::vector<float>{left, right, static_cast<float>(count)};
    };
    UiCanvas kept;
    kept.setFont(font);
    kept.layout(1280, 720);
    const char* texts[][2] = {
        {"Stop 142 m", "Ada"},
        {"Stop 9 m", "Ada Lovelace of the long road"},
        {"Stop 142 m", "Ada"},
        {"The end of the line, far beyond the last stop", "Bo"},
        {"Stop 9 m", "Ada Lovelace of the long road"},
    };
    for (const auto& t : texts) {
        centred->text = t[0];
        cut->text = t[1];
        UiCanvas fresh;
        fresh.setFont(font);
        fresh.layout(1280, 720);
        const std::vector<float> expected = drawn(fresh);
        ASSERT_GT(expected[2], 0.0f) << t[0];
        EXPECT_EQ(drawn(kept), expected) << t[0] << " / " << t[1];
    }
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace corvel::window
