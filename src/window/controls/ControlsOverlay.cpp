/*
 * Draws the on-screen driving controls and the gamepad's focus ring into an ImGui draw list. It
 * keeps no state: each call to drawControls reads the steering scheme, the held parts and the
 * angles from SdlControls, builds a Mapping for the current canvas, and hands both to the draw
 * helpers. Shapes are laid down back to front, so within each helper the order of the draw calls
 * decides what covers what. Sizes are given in canvas units and multiplied by the mapping's scale.
 */
#include "window/controls/ControlsOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "window/CircleSegments.h"
#include "window/UiCanvas.h"
#include "window/controls/SdlControls.h"

namespace corvel::window {

namespace {

constexpr float kPi = 3.14159265358979f;

// Channels run from 0 to 1, not to 255; the result is the packed 32-bit colour that draw lists
// take.
unsigned rgba(float r, float g, float b, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// The controls' layout in window pixels, each kept to its corner of the screen.
struct Mapping {
    // Held by reference, so a Mapping must not outlive the canvas it was made from.
    const CanvasBox& box;
    float scale() const { return box.unit(); }
    // The point is first placed for this screen, still in canvas units, and only then scaled to
    // pixels: at a scale of 0.5, a point placed at (200, 100) lands at (100, 50).
    ImVec2 at(float x, float y) const {
        const CanvasPoint p = OnScreenControls::onScreen({x, y}, box.screen());
        return ImVec2(p.x * scale(), p.y * scale());
    }
    ImVec2 at(CanvasPoint p) const { return at(p.x, p.y); }
};

void centredText(ImDrawList& list, ImFont* font, float size, ImVec2 centre, unsigned colour,
                 const char* text) {
    // Without a font only the words are left out; the shapes are still drawn.
    if (!font) return;
    // The huge width limit and the zero wrap width keep the text on one uncut line, so half its
    // extent is the true offset from the centre to the top left corner AddText expects.
    const ImVec2 extent = font->CalcTextSizeA(size, 1e6f, 0.0f, text);
    list.AddText(font, size, ImVec2(centre.x - extent.x * 0.5f, centre.y - extent.y * 0.5f), colour,
                 text);
}

// The wheel, turned by angle degrees: a thick rim with a grip mark at its top, three spokes and
// a hub.
void drawWheel(ImDrawList& list, const Mapping& m, float angle, bool held) {
    const ImVec2 c = m.at(OnScreenControls::kWheelCentre);
    const float r = OnScreenControls::kWheelRadius * m.scale();
    const float rim = r * 0.16f;
    const float turn = angle * kPi / 180.0f;
    // From the centre towards a direction given in degrees clockwise from straight up, turned
    // with the wheel.
    auto towards = [&](float degrees, float distance) {
        // Screen y grows downwards, hence the minus before the cosine: with no turn, 90 degrees
        // gives a point straight to the right and 180 one straight below.
        const float a = turn + degrees * kPi / 180.0f;
        return ImVec2(c.x + std::sin(a) * distance, c.y - std::cos(a) * distance);
    };
    list.AddCircleFilled(c, r + 4.0f * m.scale(), rgba(0, 0, 0, 0.22f),
                         circleSegments(r + 4.0f * m.scale()));
    // Each spoke is a wide dark line with a narrow lighter one over it. They start at 0.18 of the
    // radius, inside the hub's 0.24, so the hub drawn later hides their inner ends.
    for (float spoke : {90.0f, 180.0f, 270.0f}) {
        list.AddLine(towards(spoke, r * 0.18f), towards(spoke, r - rim * 0.5f),
                     rgba(0.16f, 0.17f, 0.19f, 0.95f), r * 0.17f);
        list.AddLine(towards(spoke, r * 0.18f), towards(spoke, r - rim * 0.5f),
                     rgba(0.36f, 0.38f, 0.42f, 0.95f), r * 0.07f);
    }
    // A stroke is centred on its path, so a radius half a rim short of r makes the ring fill
    // exactly 0.84 r to r.
    list.AddCircle(c, r - rim * 0.5f, rgba(0.10f, 0.10f, 0.12f, 0.96f), circleSegments(r), rim);
    list.AddCircle(c, r - rim * 0.15f, rgba(0.42f, 0.44f, 0.48f, 0.9f), circleSegments(r),
                   2.0f * m.scale());
    // The grip mark at the top of the rim shows how far the wheel is turned.
    const unsigned mark = held ? rgba(1.0f, 0.82f, 0.20f) : rgba(0.95f, 0.55f, 0.15f);
    // ImGui measures arc angles from the right, so a quarter turn is taken off to start from the
    // top. The mark reaches 0.22 radians, about 13 degrees, to either side.
    list.PathArcTo(c, r - rim * 0.5f, turn - kPi * 0.5f - 0.22f, turn - kPi * 0.5f + 0.22f, 16);
    list.PathStroke(mark, 0, rim * 0.9f);
    list.AddCircleFilled(c, r * 0.24f, rgba(0.14f, 0.15f, 0.17f, 0.98f), circleSegments(r * 0.24f));
    list.AddCircle(c, r * 0.24f, rgba(0.45f, 0.47f, 0.52f, 0.9f), circleSegments(r * 0.24f),
                   2.0f * m.scale());
    list.AddCircleFilled(c, r * 0.09f, held ? rgba(1.0f, 0.82f, 0.20f) : rgba(0.55f, 0.57f, 0.62f),
                         circleSegments(r * 0.09f));
}

// A pedal: a ribbed plate, pushed in while held, with its word under it.
void drawPedal(ImDrawList& list, ImFont* font, const Mapping& m, const CanvasRect& rect, bool held,
               float r, float g, float b, const char* word) {
    const float s = m.scale();
    // In canvas units: a held pedal narrows by 5 on each side and its top drops by 10 while its
    // bottom stays put.
    const float inset = held ? 5.0f : 0.0f;
    const ImVec2 p0 = m.at(rect.x + inset, rect.y + inset * 2.0f);
    const ImVec2 p1 = m.at(rect.x + rect.width - inset, rect.y + rect.height);
    const float rounding = 14.0f * s;
    list.AddRectFilled(ImVec2(p0.x + 4 * s, p0.y + 6 * s), ImVec2(p1.x + 4 * s, p1.y + 6 * s),
                       rgba(0, 0, 0, 0.35f), rounding);
    const float shade = held ? 1.0f : 0.78f;
    // The corner colours go clockwise from the top left, so the light pair is the top edge, and
    // only that edge brightens when held.
    list.AddRectFilledMultiColor(p0, p1, rgba(0.55f * shade, 0.57f * shade, 0.60f * shade, 0.95f),
                                 rgba(0.55f * shade, 0.57f * shade, 0.60f * shade, 0.95f),
                                 rgba(0.25f, 0.26f, 0.28f, 0.95f),
                                 rgba(0.25f, 0.26f, 0.28f, 0.95f));
    // The ribs of the plate.
    const float ribTop = p0.y + 22.0f * s;
    // Leaves room for the word. A rib may start just above this limit and reach 7 further, to 33
    // above the bottom edge, which is where the 26-high word centred 20 above that edge begins.
    const float ribBottom = p1.y - 40.0f * s;
    for (float y = ribTop; y < ribBottom; y += 18.0f * s)
        list.AddRectFilled(ImVec2(p0.x + 12 * s, y), ImVec2(p1.x - 12 * s, y + 7 * s),
                           rgba(0.12f, 0.12f, 0.13f, 0.9f), 3.0f * s);
    list.AddRect(p0, p1, held ? rgba(r, g, b) : rgba(r * 0.8f, g * 0.8f, b * 0.8f, 0.95f), rounding,
                 0, (held ? 5.0f : 3.0f) * s);
    centredText(list, font, 26.0f * s, ImVec2((p0.x + p1.x) * 0.5f, p1.y - 20.0f * s),
                rgba(r, g, b), word);
}

// An arrow button: a round button with a white arrow pointing left (dir -1) or right (1).
void drawArrow(ImDrawList& list, const Mapping& m, const CanvasRect& rect, int dir, bool held) {
    const float s = m.scale();
    const ImVec2 c = m.at(rect.centre());
    const float r = rect.width * 0.5f * s;
    list.AddCircleFilled(ImVec2(c.x + 3 * s, c.y + 5 * s), r, rgba(0, 0, 0, 0.3f),
                         circleSegments(r));
    list.AddCircleFilled(c, r,
                         held ? rgba(0.20f, 0.55f, 0.95f, 0.95f) : rgba(0.08f, 0.10f, 0.14f, 0.72f),
                         circleSegments(r));
    list.AddCircle(c, r, rgba(0.85f, 0.90f, 1.0f, 0.85f), circleSegments(r), 3.0f * s);
    // Mirrors the arrow about the button's centre: with r at 40, the tip lies 20 towards dir and
    // the base 12 the other way.
    const float d = static_cast<float>(dir);
    list.AddTriangleFilled(ImVec2(c.x + d * r * 0.5f, c.y),
                           ImVec2(c.x - d * r * 0.3f, c.y - r * 0.45f),
                           ImVec2(c.x - d * r * 0.3f, c.y + r * 0.45f), rgba(1, 1, 1, 0.95f));
}

// The tilt gauge: a bar with the dead zone in its middle, the steer given as a fill from the
// centre, and the tilt's marker.
void drawTilt(ImDrawList& list, ImFont* font, const Mapping& m, const OnScreenControls& c) {
    const float s = m.scale();
    const CanvasRect& g = OnScreenControls::kTiltGauge;
    const ImVec2 p0 = m.at(g.x, g.y);
    const ImVec2 p1 = m.at(g.x + g.width, g.y + g.height);
    const float mid = (p0.x + p1.x) * 0.5f;
    const float half = (p1.x - p0.x) * 0.5f;
    // Half the bar's height, which makes its ends round. It is also taken off the travel of the
    // fill and the marker below, so both stay within the bar at full tilt.
    const float rounding = (p1.y - p0.y) * 0.5f;
    list.AddRectFilled(p0, p1, rgba(0.06f, 0.07f, 0.10f, 0.72f), rounding);
    const float dead = half * OnScreenControls::kTiltDeadZone;
    list.AddRectFilled(ImVec2(mid - dead, p0.y + 4 * s), ImVec2(mid + dead, p1.y - 4 * s),
                       rgba(0.5f, 0.55f, 0.6f, 0.5f), 4.0f * s);
    const float steer = std::clamp(c.steer(), -1.0f, 1.0f);
    if (steer != 0.0f) {
        // With half at 150 and rounding at 20, a steer of -0.5 ends 65 left of the middle. The end
        // can lie on either side, so the corners below are put in order with min and max.
        const float end = mid + steer * (half - rounding);
        list.AddRectFilled(ImVec2(std::min(mid, end), p0.y + 10 * s),
                           ImVec2(std::max(mid, end), p1.y - 10 * s),
                           rgba(0.25f, 0.62f, 1.0f, 0.9f), 6.0f * s);
    }
    list.AddLine(ImVec2(mid, p0.y + 2 * s), ImVec2(mid, p1.y - 2 * s), rgba(1, 1, 1, 0.8f),
                 2.0f * s);
    list.AddRect(p0, p1, rgba(0.85f, 0.90f, 1.0f, 0.7f), rounding, 0, 2.0f * s);
    // The marker follows the raw tilt and the fill the resulting steer, so the two need not end at
    // the same place.
    const float x = mid + std::clamp(c.rawTilt(), -1.0f, 1.0f) * (half - rounding);
    const float cy = (p0.y + p1.y) * 0.5f;
    list.AddCircleFilled(ImVec2(x, cy), rounding * 0.9f, rgba(1.0f, 0.82f, 0.20f),
                         circleSegments(rounding * 0.9f));
    list.AddCircle(ImVec2(x, cy), rounding * 0.9f, rgba(0.2f, 0.15f, 0.0f, 0.9f),
                   circleSegments(rounding * 0.9f), 2.0f * s);
    centredText(list, font, 24.0f * s, ImVec2(mid, p0.y - 18.0f * s), rgba(1, 1, 1, 0.9f),
                c.pointerTilt() ? "TILT (pointer)" : "TILT");
}

}  // namespace

void drawControls(ImDrawList& list, ImFont* font, const CanvasBox& canvas,
                  const SdlControls& controls, float time) {
    const Mapping m{canvas};
    const OnScreenControls& c = controls.onScreen();
    // Hides the steering and the pedals only; the focus ring below is drawn either way.
    if (c.shown()) {
        using Part = OnScreenControls::Part;
        switch (c.scheme()) {
            case 0:
                drawWheel(list, m, c.wheelAngle(), c.held(Part::Wheel));
                break;
            case 1:
                drawTilt(list, font, m, c);
                break;
            case 2:
                drawArrow(list, m, OnScreenControls::kLeftArrow, -1, c.held(Part::Left));
                drawArrow(list, m, OnScreenControls::kRightArrow, 1, c.held(Part::Right));
                break;
            default:  // steered by a pad's stick: the pedals alone
                break;
        }
        drawPedal(list, font, m, OnScreenControls::kBrake, c.held(Part::Brake), 1.0f, 0.42f, 0.36f,
                  "BRAKE");
        drawPedal(list, font, m, OnScreenControls::kThrottle, c.held(Part::Throttle), 0.45f, 0.95f,
                  0.45f, "GAS");
    }
    // The pad's choice: a pulsing ring round the button.
    if (const Widget* focused = controls.gamepad().focused()) {
        // The opacity swings between 0.3 and 1, so the ring never vanishes entirely.
        const float pulse = 0.65f + 0.35f * std::sin(time * 6.0f);
        const float s = m.scale();
        const CanvasRect r = focused->canvasRect();
        // The rectangle goes through the canvas's own edges, not Mapping::at, which places the
        // driving controls. The margin of 6 exceeds half the stroke of 5, so the ring stays clear
        // of the widget.
        list.AddRect(ImVec2(canvas.left(r) - 6 * s, canvas.top(r) - 6 * s),
                     ImVec2(canvas.right(r) + 6 * s, canvas.bottom(r) + 6 * s),
                     rgba(1.0f, 0.85f, 0.2f, pulse), 12.0f * s, 0, 5.0f * s);
    }
}

}  // namespace corvel::window
