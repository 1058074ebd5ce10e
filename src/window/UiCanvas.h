#pragma once

#include <array>
#include <functional>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/CanvasPoint.h"
#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Widget.h"
#include "window/MinimapSources.h"

struct ImDrawList;
struct ImFont;

namespace corvel {
class Button;
class Engine;
class InputField;
class Slider;
}  // namespace corvel

namespace corvel::window {

// The window in terms of the reference canvas the widgets are laid out on. The canvas is
// scaled by the one factor at which it just fits the window (x, y, width and height: that
// fitted canvas, centred, in window pixels); the window's whole area is the screen the widgets
// are placed on by their anchors (ScreenCanvas), its origin the window's top-left corner.
struct CanvasBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1280.0f;
    float height = 720.0f;
    float windowWidth = 1280.0f;
    float windowHeight = 720.0f;

    // The canvas of a reference aspect fitted into a window.
    static CanvasBox fit(float windowWidth, float windowHeight, float aspect);
    // Window pixels per pixel of the reference canvas.
    float unit() const { return width / ReferenceCanvas::kWidth; }
    // The screen the widgets are placed on.
    ScreenCanvas screen() const { return ScreenCanvas::ofWindow(windowWidth, windowHeight); }
    // A rect placed on the screen (Widget::canvasRect) in window pixels, and back.
    float left(const CanvasRect& r) const { return r.x * unit(); }
    float top(const CanvasRect& r) const { return r.y * unit(); }
    float right(const CanvasRect& r) const { return (r.x + r.width) * unit(); }
    float bottom(const CanvasRect& r) const { return (r.y + r.height) * unit(); }
    bool contains(const CanvasRect& r, float px, float py) const {
        return px >= left(r) && px < right(r) && py >= top(r) && py < bottom(r);
    }
    // Window pixels per pixel of a 1280 x 720 screen, the size the looks are drawn for.
    float scale() const { return height / 720.0f; }
    // A window pixel as a point of the screen the input service and the widgets work in.
    CanvasPoint toCanvas(float px, float py) const { return {px / unit(), py / unit()}; }
};

// Every shown widget of the scene view drawn at its rect with ImGui's draw lists, in drawing
// order (a panel before what it holds), and the mouse and keyboard passed to the input service:
// presses and releases on the object under the pointer (a press and release on one button clicks
// it, when interactable), typing into the focused input field; sliders are dragged here. Also the
// minimap with the navigator's arrow and distance, the loading screen and the help overlay.
class UiCanvas {
  public:
    // Paints what a mirror shows into its glass (window pixels, left or right mirror), where the
    // window can; without it the glass is a plain sheen.
    std::function<void(ImDrawList& list, float x0, float y0, float x1, float y1, bool left)>
        mirrorGlass;

    static constexpr float kAspect = 16.0f / 9.0f;

    void setFont(ImFont* font) {
        font_ = font;
        fitted_.clear();
        cut_.clear();
    }
    void layout(float windowWidth, float windowHeight);
    const CanvasBox& canvas() const { return canvas_; }

    // Draws the scene's widgets into list.
    void draw(const Engine& engine, ImDrawList& list, float time);
    // The loading screen over the whole window.
    void drawLoading(ImDrawList& list, float windowWidth, float windowHeight, float progress);
    // The keys, over everything.
    void drawHelp(ImDrawList& list, const std::vector<std::pair<std::string, std::string>>& keys);

    // ---- pointer (window pixels)
    void pointerMove(Engine& engine, float x, float y);
    // Presses what is under the pointer; returns true when the press landed on a widget.
    bool pointerDown(Engine& engine, float x, float y);
    // Releases; returns the button clicked (pressed and released over it), if any.
    Button* pointerUp(Engine& engine, float x, float y);

    // ---- keyboard
    // The input field being typed into, or nullptr.
    InputField* focusedField(const Engine& engine) const;
    void typeText(Engine& engine, const std::string& utf8);
    void backspace(Engine& engine);
    void endTyping(Engine& engine);

    // The first shown, interactable button of one of these names (in that order); clicked.
    Button* clickNamed(Engine& engine, const std::vector<std::string>& names);
    // Confirms: the first interactable button of the panel on top, or nullptr.
    Button* confirm(Engine& engine);
    // The Enter key: typing ends, and the panel on top is confirmed in the same press, so a
    // name typed into its field is taken with one Enter. Returns the button clicked, if any.
    Button* enter(Engine& engine);

    // A button's centre in window pixels.
    void centreOf(const Widget& widget, float& x, float& y) const;

  private:
    void drawWidget(const Engine& engine, ImDrawList& list, const Widget& widget, float time);
    void drawMinimap(const Engine& engine, ImDrawList& list, const CanvasRect& rect, float time);
    // A text cut to fit a width at a size on one line (cutToFit with the canvas's font).
    std::string oneLine(const std::string& s, float size, float width, bool keepEnd);
    // The key a text is kept under: the box's four figures' bytes, then the text.
    static std::string measureKey(const std::string& s, const std::array<float, 4>& box);
    void text(ImDrawList& list, const std::string& s, float x0, float y0, float x1, float y1,
              float size, unsigned colour, bool centred, bool wrap);

    ImFont* font_ = nullptr;
    // What measuring the labels found, kept while a label and its box stay the same: measuring
    // walks every glyph, a few times for a text shrunk to fit, and most labels change seldom.
    // The key holds the text and its box; emptied when it grows past kMeasuredKept.
    struct Fitted {
        float size;
        float width;
        float height;
    };
    static constexpr std::size_t kMeasuredKept = 512;
    std::unordered_map<std::string, Fitted> fitted_;
    std::unordered_map<std::string, std::string> cut_;
    CanvasBox canvas_;
    float pointerX_ = -1.0f;
    float pointerY_ = -1.0f;
    Ref<Slider> dragging_;
    MinimapSources minimapSources_;
};

// Where a draggable slider's knob and number go in its track (window pixels): the knob at the
// value's share between the track's rounded ends, the number in the larger part of the track
// the knob leaves free.
struct SliderLayout {
    float knobX = 0.0f;
    float knobRadius = 0.0f;
    float textLeft = 0.0f;
    float textRight = 0.0f;
    static SliderLayout of(float x0, float y0, float x1, float y1, float share);
};

// A text cut to fit a width on one line, by whole characters (UTF-8 sequences are never split):
// whole when it fits, otherwise its start and "..." (or, from the end, "..." and its end, as a
// field being typed into shows the end with its caret). width measures a text.
std::string cutToFit(const std::string& text, float maxWidth,
                     const std::function<float(const std::string&)>& width, bool keepEnd = false);

// The shown widgets of a scene in drawing order (the scene view's), to draw and to press.
std::vector<Widget*> shownWidgets(const Engine& engine);
// Whether a widget is a panel: a pop-up that stands over the driving view (a sprite "panel" or
// "manual").
bool isPanel(const Widget& widget);

}  // namespace corvel::window
