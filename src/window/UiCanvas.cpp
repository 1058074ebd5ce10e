/*
 * Paints a scene's widgets through an ImGui draw list and turns window pointer and key events into
 * calls on the engine's Input service. The canvas box set by layout is shared by both halves:
 * drawing maps canvas rectangles to window pixels with it, and pointer events go the other way, so
 * layout has to run first. A frame goes from the list of shown widgets to one branch per widget
 * type, which ends in ImGui shapes and fitted text whose measurements are cached. Pointer moves
 * leave behind the position that buttons use for their hover look, and a press may start a slider
 * drag that later moves continue until the release. Enter and named keys skip the pointer and
 * click buttons directly.
 */
#include "window/UiCanvas.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "level/ControlKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/view/SceneView.h"
#include "window/CircleSegments.h"
#include "window/MinimapDrawing.h"

namespace corvel::window {

namespace {

// Fills made while one of these lives are drawn without ImGui's anti-aliased rim: for a shape
// whose outline is drawn over its edge next, the rim would only be covered, and it is two thirds
// of a rounded fill's triangles.
class FillsUnderOutline {
  public:
    // Only while `outlined` holds; otherwise the fills keep their rim.
    explicit FillsUnderOutline(ImDrawList& list, bool outlined = true)
        : list_(list), was_(list.Flags) {
        // Clears one bit only. The initialiser list has saved the flags by now, so the destructor
        // can restore them whether or not this ran.
        if (outlined) list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    }
    // Puts back the whole flag word, not just the fill bit, so any other flag changed during the
    // guard's life is undone too.
    ~FillsUnderOutline() { list_.Flags = was_; }
    // A copy would restore the flags a second time, at the end of its own life, so the guard can't
    // be copied.
    FillsUnderOutline(const FillsUnderOutline&) = delete;
    FillsUnderOutline& operator=(const FillsUnderOutline&) = delete;

  private:
    // Held by reference: the draw list must outlive the guard.
    ImDrawList& list_;
    // The flags as they were found, so a guard nested in another gives back the outer one's state
    // and not ImGui's default.
    ImDrawListFlags was_;
};

// Channels run from 0 to 1 and are packed to 8 bits each. An alpha of 1 becomes 255, which the
// button code tests for to tell an opaque band.
unsigned rgba(float r, float g, float b, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// How a sprite is drawn without artwork: a fill, a rim, rounding, and a word or sign on it.
struct SpriteLook {
    // Matched whole and case-sensitively against the image's sprite name.
    const char* sprite;
    // The image's own colour multiplies r, g and b when drawn; a is used as it stands.
    float r, g, b, a;
    float rounding;  // share of the smaller side
    // Empty for no caption, but not null: drawing reads its first character.
    const char* caption;
    // A lamp takes its radius from the box's shorter side, so its rounding value goes unused.
    bool lamp;  // drawn as a round lamp
};

// Searched from the top, the first match winning. Sprites with a drawing of their own, such as the
// menu backdrop, the avatars and the minimap, are handled before this table is asked.
constexpr SpriteLook kLooks[] = {
    // Nearly opaque: a panel over the menu's own buttons must not show them through.
    {"panel", 0.09f, 0.12f, 0.20f, 1.0f, 0.06f, "", false},
    {"manual", 0.12f, 0.16f, 0.26f, 0.95f, 0.05f, "", false},
    {"dashboard", 0.04f, 0.05f, 0.07f, 0.78f, 0.12f, "", false},
    {"engine-on", 0.20f, 0.85f, 0.30f, 1.0f, 0.5f, "", true},
    {"engine-off", 0.85f, 0.18f, 0.15f, 1.0f, 0.5f, "", true},
    {"door-lamp", 0.95f, 0.70f, 0.15f, 1.0f, 0.5f, "", true},
    {"gear-drive", 0.20f, 0.80f, 0.35f, 0.9f, 0.2f, "D", false},
    {"gear-reverse", 0.95f, 0.55f, 0.15f, 0.9f, 0.2f, "R", false},
    {"card", 0.07f, 0.10f, 0.18f, 0.82f, 0.08f, "", false},
    {"hint", 0.10f, 0.13f, 0.22f, 0.90f, 0.3f, "", false},
    {"coin", 0.98f, 0.78f, 0.15f, 1.0f, 0.5f, "", true},
    {"lock", 0.20f, 0.22f, 0.26f, 0.92f, 0.2f, "LOCK", false},
    {"hints-on", 0.20f, 0.75f, 0.30f, 1.0f, 0.5f, "ON", true},
    {"hints-off", 0.80f, 0.20f, 0.18f, 1.0f, 0.5f, "OFF", true},
    {"music-on", 0.20f, 0.75f, 0.30f, 1.0f, 0.5f, "ON", true},
    {"sound-on", 0.20f, 0.75f, 0.30f, 1.0f, 0.5f, "ON", true},
    {"music-off", 0.80f, 0.20f, 0.18f, 1.0f, 0.5f, "OFF", true},
    {"sound-off", 0.80f, 0.20f, 0.18f, 1.0f, 0.5f, "OFF", true},
    {"glow", 0.30f, 1.00f, 0.45f, 1.0f, 0.5f, "", false},
    {"mirror-left", 0.55f, 0.65f, 0.75f, 0.95f, 0.3f, "", false},
    {"mirror-right", 0.55f, 0.65f, 0.75f, 0.95f, 0.3f, "", false},
};

// The result points into the constant table, so it stays valid and is not to be freed.
const SpriteLook* lookOf(const std::string& sprite) {
    for (const SpriteLook& look : kLooks)
        if (sprite == look.sprite) return &look;
    // An unknown sprite is no error: the caller falls back to a plain bluish grey box.
    return nullptr;
}

// Gauges that say what they measure.
const char* gaugeFormat(const std::string& name) {
    // Whatever is returned here is used as a printf format with one double, so a new entry needs
    // exactly one floating-point conversion.
    if (name == "KmhSlider") return "%.0f km/h";
    if (name == "fuelSlider") return "Fuel %.0f L";
    // Looking backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    if (name.rfind("Sensitivity", 0) == 0) return "Feel %.1f";
    return "%.0f";
}

// The backdrop of the menu's full-screen panels: an evening sky over a skyline and a road with
// its kerb and lane marks, opaque, so that no scene behind it shows through.
void drawBackdrop(ImDrawList& list, float x0, float y0, float x1, float y1, float scale) {
    const float horizon = y0 + (y1 - y0) * 0.72f;
    const unsigned high = rgba(0.04f, 0.08f, 0.22f), low = rgba(0.18f, 0.46f, 0.76f);
    // ImGui takes the corners clockwise from the top left, so the two high colours are the top
    // edge and the two low ones the horizon.
    list.AddRectFilledMultiColor(ImVec2(x0, y0), ImVec2(x1, horizon), high, high, low, low);
    // Tower blocks of a few fixed heights against the sky.
    const float block = 90.0f * scale;
    int i = 0;
    // The step is the block width, so scale has to be above zero for this loop, and the lane
    // marks' loop below, to end.
    for (float x = x0; x < x1; x += block, ++i) {
        // The factor (i * 7) % 5 runs 0, 2, 4, 1, 3 and repeats, giving towers of 6, 16, 26, 11
        // and 21 percent of the height: uneven to the eye, yet the same in every frame.
        const float height = (0.06f + 0.05f * static_cast<float>((i * 7) % 5)) * (y1 - y0);
        list.AddRectFilled(ImVec2(x, horizon - height), ImVec2(x + block * 0.86f, horizon),
                           rgba(0.06f, 0.11f, 0.24f));
    }
    list.AddRectFilled(ImVec2(x0, horizon), ImVec2(x1, y1), rgba(0.14f, 0.15f, 0.18f));
    // The kerb lies on the road's top edge, so it is painted after the road.
    list.AddRectFilled(ImVec2(x0, horizon), ImVec2(x1, horizon + 8.0f * scale),
                       rgba(0.96f, 0.76f, 0.16f));
    // The marks run along the middle of the road: 80 units of paint, then a gap of 60, with the
    // last one cut at the right edge.
    const float lane = (horizon + y1) * 0.5f;
    for (float x = x0 + 30.0f * scale; x < x1; x += 140.0f * scale)
        list.AddRectFilled(ImVec2(x, lane - 5.0f * scale),
                           ImVec2(std::min(x + 80.0f * scale, x1), lane + 5.0f * scale),
                           rgba(0.92f, 0.92f, 0.88f, 0.85f));
}
}  // namespace

// Finds the longest cut by halving the range of kept characters, which relies on width growing
// with the text. At 10 pixels a character and a maxWidth of 60, "Schoolhouse" tries 6, 3 and 4
// characters and keeps 3: "Sch...", or "...use" with keepEnd.
std::string cutToFit(const std::string& text, float maxWidth,
                     const std::function<float(const std::string&)>& width, bool keepEnd) {
    if (width(text) <= maxWidth) return text;
    // Where each character starts: a UTF-8 continuation byte starts none.
    std::vector<std::size_t> starts;
    // Cutting only at these offsets never splits a character. An é is the bytes C3 A9: C3 starts
    // it, while A9 masks to 80 and is skipped.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::string dots = "...";
    // The most characters that fit beside the dots; none at all leaves the dots alone.
    std::size_t low = 0, high = starts.size();
    // Keeping none from the end, or all from the start, would index one past the last entry of
    // starts, so both cases use the text's size instead.
    auto cut = [&](std::size_t kept) {
        if (keepEnd)
            return dots + text.substr(kept == 0 ? text.size() : starts[starts.size() - kept]);
        return text.substr(0, kept == starts.size() ? text.size() : starts[kept]) + dots;
    };
    // The answer stays between low and high. The middle is rounded up because low = mid must make
    // progress: with low 0 and high 1, rounding down would try 0 for ever.
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (width(cut(mid)) <= maxWidth)
            low = mid;
        else
            high = mid - 1;
    }
    // When low is still 0 the dots come back even if they are wider than maxWidth, so the caller
    // may get a text that doesn't fit.
    return cut(low);
}

// Places the knob, then gives the number the wider side. For a track from 0 to 200, 20 high, at
// share 0.25, the knob's centre is 10 + 180 * 0.25 = 55, its radius 13 and the gap 4. That leaves
// 38 on the left and 128 on the right, so the text runs from 72 to 200.
SliderLayout SliderLayout::of(float x0, float y0, float x1, float y1, float share) {
    SliderLayout look;
    const float height = y1 - y0;
    // The knob is 1.3 times as tall as the track and stands out above and below it.
    look.knobRadius = height * 0.65f;
    // The knob's centre runs between the track's rounded ends.
    const float low = x0 + height * 0.5f, high = std::max(x1 - height * 0.5f, low);
    // On a track narrower than it is tall, high equals low and the knob stays put at any share.
    look.knobX = low + (high - low) * std::clamp(share, 0.0f, 1.0f);
    const float gap = height * 0.2f;
    const float leftRoom = look.knobX - look.knobRadius - gap - x0;
    const float rightRoom = x1 - (look.knobX + look.knobRadius + gap);
    // A tie goes to the right side.
    if (rightRoom >= leftRoom) {
        look.textLeft = look.knobX + look.knobRadius + gap;
        look.textRight = x1;
    } else {
        look.textLeft = x0;
        look.textRight = look.knobX - look.knobRadius - gap;
    }
    return look;
}

// Both the outline in drawWidget and the search in confirm rest on this test, so a sprite added
// here also becomes a dialog whose buttons Enter can press. A widget that isn't an Image fails the
// cast and is no panel.
bool isPanel(const Widget& w) {
    const Image* image = dynamic_cast<const Image*>(&w);
    return image && (image->sprite == "panel" || image->sprite == "manual");
}

// The largest box of the given aspect (width over height, above zero) centred in the window. A
// 1920 by 1200 window at 16:9 is the narrower shape, so the box is 1920 by 1080 with y = 60.
CanvasBox CanvasBox::fit(float windowWidth, float windowHeight, float aspect) {
    CanvasBox box;
    // A window without area keeps the box's defaults, which also avoids dividing by a zero height.
    if (windowWidth <= 0.0f || windowHeight <= 0.0f) return box;
    box.windowWidth = windowWidth;
    box.windowHeight = windowHeight;
    // The window is wider than the canvas: full height, with equal bars at the left and right.
    if (windowWidth / windowHeight > aspect) {
        box.height = windowHeight;
        box.width = windowHeight * aspect;
        box.x = (windowWidth - box.width) * 0.5f;
        box.y = 0.0f;
    } else {
        // The window is narrower or just as wide: full width, with any bars above and below.
        box.width = windowWidth;
        box.height = windowWidth / aspect;
        box.x = 0.0f;
        box.y = (windowHeight - box.height) * 0.5f;
    }
    return box;
}

// The pointers are borrowed from the scene, so use them at once and don't keep them across frames.
// Their order matters: draw paints from first to last, and confirm searches from the last back.
std::vector<Widget*> shownWidgets(const Engine& engine) {
    std::vector<Widget*> widgets;
    // The view only reads the widgets; the canvas also presses them, as the player would.
    for (const SceneView::WidgetView& w : SceneView(engine).widgets())
        widgets.push_back(const_cast<Widget*>(w.widget));
    return widgets;
}

// Builds a cache key from the raw bytes of four floats followed by the text. The numbers take a
// fixed length, so they can't run into the text. The font is not part of the key, so cached
// entries hold only for the font they were measured with.
std::string UiCanvas::measureKey(const std::string& s, const std::array<float, 4>& box) {
    std::string key(sizeof box, '\0');
    // Copying the bits rather than printing them keeps sizes that differ only slightly apart.
    std::memcpy(key.data(), box.data(), sizeof box);
    key += s;
    return key;
}

// Call this before drawing or passing on pointer events, and again when the window's size changes.
// The text caches need no clearing then, because their keys hold the pixel sizes.
void UiCanvas::layout(float windowWidth, float windowHeight) {
    canvas_ = CanvasBox::fit(windowWidth, windowHeight, kAspect);
}

// Writes s within a box, shrinking it if needed. Height is always centred; centred only decides
// between the middle and the left edge.
void UiCanvas::text(ImDrawList& list, const std::string& s, float x0, float y0, float x1, float y1,
                    float size, unsigned colour, bool centred, bool wrap) {
    if (s.empty() || !font_) return;
    // At least one pixel, because ImGui reads a wrap width of 0 as no wrapping.
    const float width = std::max(x1 - x0, 1.0f);
    const float height = std::max(y1 - y0, 1.0f);
    // The key holds the size asked for, before any shrinking, so the next call with the same wish
    // finds it. Colour and centring don't change the measurement and stay out.
    const std::string key = measureKey(s, {size, width, height, wrap ? 1.0f : 0.0f});
    ImVec2 extent;
    // On a hit the size asked for is replaced by the one that was found to fit.
    if (auto known = fitted_.find(key); known != fitted_.end()) {
        size = known->second.size;
        extent = ImVec2(known->second.width, known->second.height);
    } else {
        extent = font_->CalcTextSizeA(size, FLT_MAX, wrap ? width : 0.0f, s.c_str());
        // Shrinks until the text fits its box.
        for (int i = 0; i < 8 && (extent.x > width * 1.02f || extent.y > height * 1.05f); ++i) {
            // Eight steps at most, down to about 27 percent of the size: 40 becomes 34, then 28.9,
            // and so on to 10.9. A text too long even for that is drawn running over its box.
            size *= 0.85f;
            extent = font_->CalcTextSizeA(size, FLT_MAX, wrap ? width : 0.0f, s.c_str());
        }
        // Changing texts such as gauge readings would make the map grow without end. Dropping it
        // whole costs only measuring the texts in use again.
        if (fitted_.size() >= kMeasuredKept) fitted_.clear();
        fitted_.emplace(key, Fitted{size, extent.x, extent.y});
    }
    // An extent wider than the box makes the offset negative, so the overhang is shared by both
    // sides.
    const float x = centred ? x0 + (width - extent.x) * 0.5f : x0;
    const float y = y0 + (height - extent.y) * 0.5f;
    // The shadow goes first so that the text lies on top of it.
    list.AddText(font_, size, ImVec2(x + 1.5f, y + 1.5f), rgba(0, 0, 0, 0.55f), s.c_str(), nullptr,
                 wrap ? width : 0.0f);
    list.AddText(font_, size, ImVec2(x, y), colour, s.c_str(), nullptr, wrap ? width : 0.0f);
}

// Remembers the result of cutToFit, whose search measures the text several times over. Without a
// font nothing can be measured, and the text comes back whole.
std::string UiCanvas::oneLine(const std::string& s, float size, float width, bool keepEnd) {
    if (!font_) return s;
    // Here the slots mean size, width and keepEnd, unlike in text. The keys can't be confused,
    // since each use has its own map.
    const std::string key = measureKey(s, {size, width, keepEnd ? 1.0f : 0.0f, 0.0f});
    if (auto known = cut_.find(key); known != cut_.end()) return known->second;
    std::string cut = cutToFit(
        s, width,
        [&](const std::string& t) {
            return font_->CalcTextSizeA(size, FLT_MAX, 0.0f, t.c_str()).x;
        },
        keepEnd);
    if (cut_.size() >= kMeasuredKept) cut_.clear();
    cut_.emplace(key, cut);
    return cut;
}

// Widgets are painted in list order, so a later one covers an earlier one. The time drives the
// caret, the nudging pointer and the minimap.
void UiCanvas::draw(const Engine& engine, ImDrawList& list, float time) {
    for (const Widget* w : shownWidgets(engine)) drawWidget(engine, list, *w, time);
}

// The casts are tried in turn and the first that fits draws the widget and returns. A widget of
// none of these types leaves no mark.
void UiCanvas::drawWidget(const Engine& engine, ImDrawList& list, const Widget& w, float time) {
    const CanvasRect placed = w.canvasRect();
    const float x0 = canvas_.left(placed), y0 = canvas_.top(placed);
    const float x1 = canvas_.right(placed), y1 = canvas_.bottom(placed);
    const float scale = canvas_.scale();
    // Corner rounding and radii are shares of this side, so they stay in proportion in long boxes.
    const float shorter = std::min(x1 - x0, y1 - y0);

    if (const auto* b = dynamic_cast<const Button*>(&w)) {
        // The right and bottom edges are left out, so two buttons that touch don't light up
        // together.
        const bool hover = pointerX_ >= x0 && pointerX_ < x1 && pointerY_ >= y0 && pointerY_ < y1;
        const Input* input = engine.findService<Input>();
        // Pressed only while the pointer is still on the button where the press began: sliding off
        // raises it, and coming back lowers it again. Without an input service it never looks
        // pressed.
        const bool down = hover && input && input->pressedObject() == &b->gameObject();
        // A pressed button moves down and right towards where its shadow was, and the shadow is
        // left out.
        const float shift = down ? 2.0f * scale : 0.0f;
        if (b->label.empty()) {
            // A button with no caption is the touch area of the picture under it (a driver to
            // pick): the picture shows, with a frame that lights up under the pointer.
            const float rounding = shorter * 0.2f;
            if (hover || down)
                list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1),
                                   rgba(1, 1, 1, down ? 0.25f : 0.12f), rounding);
            list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1),
                         rgba(1, 1, 1,
                              !b->interactable ? 0.15f
                              : hover          ? 0.9f
                                               : 0.45f),
                         rounding, 0, (hover ? 3.0f : 1.5f) * scale);
            return;
        }
        unsigned top = rgba(0.22f, 0.55f, 0.95f), bottom = rgba(0.12f, 0.36f, 0.75f);
        unsigned caption = rgba(1, 1, 1);
        // Tested first, so a disabled button shows neither hover nor press. Its alpha of 0.9 also
        // makes the top band see-through, which picks the full-height fill below.
        if (!b->interactable) {
            top = rgba(0.42f, 0.44f, 0.47f, 0.9f);
            bottom = rgba(0.32f, 0.33f, 0.36f, 0.9f);
            caption = rgba(0.72f, 0.72f, 0.72f);
        } else if (down) {
            top = rgba(0.08f, 0.26f, 0.55f);
            bottom = rgba(0.10f, 0.30f, 0.62f);
        } else if (hover) {
            top = rgba(0.35f, 0.66f, 1.0f);
            bottom = rgba(0.18f, 0.45f, 0.85f);
        }
        const float rounding = shorter * 0.25f;
        if (!down) {
            // The shadow's faint edge shows no steps without the anti-aliased rim.
            const FillsUnderOutline plain(list);
            list.AddRectFilled(ImVec2(x0 + 2 * scale, y0 + 3 * scale),
                               ImVec2(x1 + 2 * scale, y1 + 3 * scale), rgba(0, 0, 0, 0.35f),
                               rounding);
        }
        {
            const FillsUnderOutline plain(list);
            // The shades meet at 55 percent of the height: for a button from 100 to 140 at rest,
            // that is 122.
            const float band = y0 + shift + (y1 - y0) * 0.55f;
            // An opaque top band hides the lower shade under it, so that shade fills only the
            // rest (the same pixels, each blended once); a see-through band shows it through.
            if ((top >> IM_COL32_A_SHIFT & 0xFFu) == 0xFFu)
                list.AddRectFilled(ImVec2(x0 + shift, band), ImVec2(x1 + shift, y1 + shift), bottom,
                                   rounding, ImDrawFlags_RoundCornersBottom);
            else
                list.AddRectFilled(ImVec2(x0 + shift, y0 + shift), ImVec2(x1 + shift, y1 + shift),
                                   bottom, rounding);
            list.AddRectFilled(ImVec2(x0 + shift, y0 + shift), ImVec2(x1 + shift, band), top,
                               rounding, ImDrawFlags_RoundCornersTop);
        }
        // Drawn after the fills because it hides their edges, which have no anti-aliased rim.
        list.AddRect(ImVec2(x0 + shift, y0 + shift), ImVec2(x1 + shift, y1 + shift),
                     rgba(1, 1, 1, b->interactable ? 0.55f : 0.2f), rounding, 0, 1.5f * scale);
        text(list, b->label, x0 + shift + 4 * scale, y0 + shift, x1 + shift - 4 * scale, y1 + shift,
             (y1 - y0) * 0.5f, caption, true, false);
        return;
    }
    if (const auto* l = dynamic_cast<const TextLabel*>(&w)) {
        // The font size is in canvas units, so it is scaled to pixels, then capped at 90 percent
        // of the box's height.
        const float size = std::min(l->fontSize * scale, (y1 - y0) * 0.9f);
        // The cut comes before the fitting in text, so a long line loses its end rather than
        // shrinking to become unreadable.
        if (l->oneLine) {
            text(list, oneLine(l->text, size, x1 - x0, false), x0, y0, x1, y1, size, rgba(1, 1, 1),
                 l->centred, false);
            return;
        }
        // The size counts bytes, not characters: 21 letters of two bytes each make 42 and wrap.
        const bool wrap = l->text.size() > 40;
        text(list, l->text, x0, y0, x1, y1, size, rgba(1, 1, 1), l->centred, wrap);
        return;
    }
    if (const auto* s = dynamic_cast<const Slider*>(&w)) {
        const float range = s->maxValue - s->minValue;
        const float share =
            range != 0.0f ? std::clamp((s->value() - s->minValue) / range, 0.0f, 1.0f) : 0.0f;
        // Half the height as the rounding makes the track's ends half circles.
        const float r = (y1 - y0) * 0.5f;
        {
            const FillsUnderOutline plain(list);
            list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.1f, 0.1f, 0.12f, 0.85f), r);
        }
        // Below a fifth the fuel gauge turns red; at exactly 0.2 it is still amber.
        const unsigned fill =
            s->gameObject().name() == "fuelSlider"
                ? (share < 0.2f ? rgba(0.95f, 0.3f, 0.2f) : rgba(0.95f, 0.7f, 0.2f))
                : rgba(0.25f, 0.8f, 0.4f);
        // The fill is never narrower than the track is tall, so its round ends keep their shape.
        // On a track of 200 by 20, a share of 0.05 is widened from 10 to 20 pixels. Zero draws no
        // fill at all.
        if (share > 0.0f)
            list.AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + std::max((x1 - x0) * share, 2 * r), y1),
                               fill, r);
        list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), rgba(1, 1, 1, 0.5f), r, 0, 1.0f * scale);
        char value[48];
        std::snprintf(value, sizeof value, gaugeFormat(s->gameObject().name()),
                      static_cast<double>(s->value()));
        // Without a handle this is a gauge to read, not a setting to drag, so the number sits in
        // the middle and no knob is drawn.
        if (!s->handle) {
            text(list, value, x0, y0, x1, y1, (y1 - y0) * 0.8f, rgba(1, 1, 1), true, false);
            return;
        }
        // A setting: its knob at the value, its number on the side of the track the knob
        // leaves free.
        const SliderLayout look = SliderLayout::of(x0, y0, x1, y1, share);
        const ImVec2 knob(look.knobX, (y0 + y1) * 0.5f);
        list.AddCircleFilled(ImVec2(knob.x + 1.5f * scale, knob.y + 2.0f * scale), look.knobRadius,
                             rgba(0, 0, 0, 0.35f), circleSegments(look.knobRadius));
        {
            const FillsUnderOutline plain(list);
            list.AddCircleFilled(knob, look.knobRadius, rgba(0.96f, 0.96f, 0.96f),
                                 circleSegments(look.knobRadius));
        }
        list.AddCircle(knob, look.knobRadius, rgba(0.25f, 0.8f, 0.4f),
                       circleSegments(look.knobRadius), 2.0f * scale);
        text(list, value, look.textLeft, y0, look.textRight, y1, (y1 - y0) * 0.8f, rgba(1, 1, 1),
             true, false);
        return;
    }
    if (const auto* field = dynamic_cast<const InputField*>(&w)) {
        const bool focused = focusedField(engine) == field;
        {
            const FillsUnderOutline plain(list);
            list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.96f, 0.96f, 0.96f),
                               shorter * 0.15f);
        }
        list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1),
                     focused ? rgba(0.25f, 0.6f, 1.0f) : rgba(0.4f, 0.4f, 0.4f), shorter * 0.15f, 0,
                     (focused ? 3.0f : 1.5f) * scale);
        // A long name shows its end, where the caret is, rather than running out of the box.
        std::string shown = oneLine(field->text, (y1 - y0) * 0.6f, x1 - x0 - 24 * scale, true);
        // The caret shows for the first 0.6 of each unit of time. It is added after the cut, so
        // blinking doesn't change which letters are kept. The cut leaves 24 units free and the box
        // below only 16, which gives the caret the other 8.
        if (focused && std::fmod(time, 1.0f) < 0.6f) shown += "|";
        text(list, shown, x0 + 8 * scale, y0, x1 - 8 * scale, y1, (y1 - y0) * 0.6f,
             rgba(0.1f, 0.1f, 0.1f), false, false);
        return;
    }
    if (const auto* image = dynamic_cast<const Image*>(&w)) {
        // A hit area (the garage's bus display that a drag turns): felt, never seen.
        if (image->sprite == "clear") return;
        if (image->sprite == "menu" || image->sprite == "loading") {
            drawBackdrop(list, x0, y0, x1, y1, scale);
            return;
        }
        if (image->sprite.rfind("avatar-", 0) == 0) {
            // A driver's badge: head and shoulders on a disc of the avatar's own colour.
            int sum = 0;
            // Adding up the name's bytes gives an avatar the same hue in every frame and run. The
            // unsigned cast keeps bytes above 127 positive, so the remainder lies between 0 and
            // 11.
            for (const char ch : image->sprite) sum += static_cast<unsigned char>(ch);
            float r = 0, g = 0, b = 0;
            ImGui::ColorConvertHSVtoRGB(static_cast<float>(sum % 12) / 12.0f, 0.55f, 0.85f, r, g,
                                        b);
            const ImVec2 c((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
            const float radius = shorter * 0.5f;
            list.AddCircleFilled(c, radius, rgba(r, g, b), circleSegments(radius));
            // The shoulders begin 0.15 of the radius below the centre and the head ends at 0.10,
            // so a sliver of disc shows between them. Their lower corners lie about 0.97 of the
            // radius out, just inside the disc.
            list.AddRectFilled(ImVec2(c.x - radius * 0.55f, c.y + radius * 0.15f),
                               ImVec2(c.x + radius * 0.55f, c.y + radius * 0.8f),
                               rgba(0.12f, 0.18f, 0.34f), radius * 0.3f,
                               ImDrawFlags_RoundCornersTop);
            list.AddCircleFilled(ImVec2(c.x, c.y - radius * 0.22f), radius * 0.32f,
                                 rgba(0.98f, 0.86f, 0.72f), circleSegments(radius * 0.32f));
            list.AddCircle(c, radius, rgba(1, 1, 1, 0.7f), circleSegments(radius), 2.0f * scale);
            return;
        }
        if (image->sprite == "minimap") {
            // Takes the canvas rectangle, not the pixel corners, since the method maps it itself.
            drawMinimap(engine, list, placed, time);
            return;
        }
        if (image->sprite == "pointer") {
            // A hand pointing at the button beside it, nudging towards it.
            const float nudge = std::sin(time * 6.0f) * (x1 - x0) * 0.15f;
            const float cy = (y0 + y1) * 0.5f;
            list.AddTriangleFilled(ImVec2(x0 + nudge, y0), ImVec2(x1 + nudge, cy),
                                   ImVec2(x0 + nudge, y1), rgba(1.0f, 0.85f, 0.2f));
            return;
        }
        const SpriteLook* look = lookOf(image->sprite);
        // The image's colour tints by multiplying, so white leaves the look as it is, and a red of
        // 0.5 turns the coin's 0.98 into 0.49.
        const float red = (look ? look->r : 0.5f) * image->color.x;
        const float green = (look ? look->g : 0.5f) * image->color.y;
        const float blue = (look ? look->b : 0.55f) * image->color.z;
        const float alpha = look ? look->a : 0.9f;
        if (look && look->lamp) {
            const float radius = shorter * 0.45f;
            const ImVec2 c((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
            // The halo's radius is about 0.56 of the shorter side, so it reaches slightly beyond
            // the box. It is painted first, under the lamp itself.
            list.AddCircleFilled(c, radius * 1.25f, rgba(red, green, blue, 0.25f),
                                 circleSegments(radius * 1.25f));
            {
                const FillsUnderOutline plain(list);
                list.AddCircleFilled(c, radius, rgba(red, green, blue, alpha),
                                     circleSegments(radius));
            }
            list.AddCircle(c, radius, rgba(1, 1, 1, 0.6f), circleSegments(radius), 1.5f * scale);
            text(list, look->caption, x0, y0, x1, y1, shorter * 0.4f, rgba(1, 1, 1), true, false);
            return;
        }
        const float rounding = shorter * (look ? look->rounding : 0.1f);
        // This has to agree with the outlines drawn below: a sprite named here but given no
        // outline would show a hard, stepped edge.
        const bool outlined =
            isPanel(w) || image->sprite == "dashboard" || image->sprite.rfind("mirror", 0) == 0;
        {
            const FillsUnderOutline plain(list, outlined);
            list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), rgba(red, green, blue, alpha),
                               rounding);
        }
        if (isPanel(w) || image->sprite == "dashboard")
            list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.55f, 0.70f, 1.0f, 0.6f), rounding,
                         0, 2.0f * scale);
        if (image->sprite.rfind("mirror", 0) == 0) {
            // The callback paints the mirror's view and is told whether it is the left one. When
            // none is set, a sky fading into road colour stands in.
            if (mirrorGlass)
                mirrorGlass(list, x0 + 4 * scale, y0 + 4 * scale, x1 - 4 * scale, y1 - 4 * scale,
                            image->sprite == "mirror-left");
            else
                list.AddRectFilledMultiColor(ImVec2(x0 + 4 * scale, y0 + 4 * scale),
                                             ImVec2(x1 - 4 * scale, y1 - 4 * scale),
                                             rgba(0.55f, 0.72f, 0.9f), rgba(0.55f, 0.72f, 0.9f),
                                             rgba(0.35f, 0.38f, 0.36f), rgba(0.35f, 0.38f, 0.36f));
            // The frame comes after the glass, so that nothing of the picture covers it.
            list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.15f, 0.15f, 0.15f), rounding, 0,
                         3.0f * scale);
        }
        if (look && look->caption[0])
            text(list, look->caption, x0, y0, x1, y1, (y1 - y0) * 0.7f, rgba(1, 1, 1), true, false);
        return;
    }
}

// The free function of the same name does the drawing, hence the window:: in front. It gets this
// canvas's text method as a callback, so the map's words share the font, the fitting and the
// cache. The callback captures locals by reference and must not be kept after the call.
void UiCanvas::drawMinimap(const Engine& engine, ImDrawList& list, const CanvasRect& rect,
                           float time) {
    window::drawMinimap(minimapSources_, engine, list, canvas_.left(rect), canvas_.top(rect),
                        canvas_.right(rect), canvas_.bottom(rect), canvas_.scale(), time,
                        [&](const std::string& s, float tx0, float ty0, float tx1, float ty1,
                            float size, unsigned colour, bool centred) {
                            text(list, s, tx0, ty0, tx1, ty1, size, colour, centred, false);
                        });
}

void UiCanvas::drawLoading(ImDrawList& list, float windowWidth, float windowHeight,
                           float progress) {
    // Covers the whole window, bars included, while the words and the progress bar keep to the
    // canvas.
    list.AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(windowWidth, windowHeight),
                                 rgba(0.08f, 0.12f, 0.25f), rgba(0.08f, 0.12f, 0.25f),
                                 rgba(0.02f, 0.03f, 0.06f), rgba(0.02f, 0.03f, 0.06f));
    const CanvasBox& c = canvas_;
    const float s = c.scale();
    text(list, "Corvel Bus", c.x, c.y + c.height * 0.30f, c.x + c.width, c.y + c.height * 0.45f,
         84.0f * s, rgba(1.0f, 0.8f, 0.2f), true, false);
    text(list, "Loading...", c.x, c.y + c.height * 0.52f, c.x + c.width, c.y + c.height * 0.60f,
         32.0f * s, rgba(1, 1, 1), true, false);
    const float bx0 = c.x + c.width * 0.3f, bx1 = c.x + c.width * 0.7f;
    const float by0 = c.y + c.height * 0.64f, by1 = by0 + 14.0f * s;
    list.AddRectFilled(ImVec2(bx0, by0), ImVec2(bx1, by1), rgba(1, 1, 1, 0.15f), 7.0f * s);
    // At least 5 percent is filled, so the bar is visible from the start, and progress beyond 1
    // can't run past its end. On a canvas 1280 wide the bar is 512, with 25.6 filled at the least.
    list.AddRectFilled(ImVec2(bx0, by0),
                       ImVec2(bx0 + (bx1 - bx0) * std::clamp(progress, 0.05f, 1.0f), by1),
                       rgba(1.0f, 0.8f, 0.2f), 7.0f * s);
}

void UiCanvas::drawHelp(ImDrawList& list,
                        const std::vector<std::pair<std::string, std::string>>& keys) {
    const CanvasBox& c = canvas_;
    const float s = c.scale();
    const float x0 = c.x + c.width * 0.25f, x1 = c.x + c.width * 0.75f;
    // Lines of 30 pixels of a 720-line screen, closer together when there are too many.
    const float lineHeight =
        std::min(30.0f * s, c.height * 0.88f / (static_cast<float>(keys.size()) + 2.2f));
    // 1 while the rows have their full height, less once they are squeezed. On a 720-line canvas
    // 18 keys still get 30 pixels; 20 keys get 720 * 0.88 / 22.2, about 28.5, and letters at 0.95
    // of their size.
    const float fontScale = lineHeight / (30.0f * s);
    const float y0 = c.y + c.height * 0.05f;
    // The panel is at most 88 percent of the canvas high and starts at 5 percent, so it ends by
    // 93. The 2.2 spare rows are 1.4 for the title and 0.8 below the last key.
    const float y1 = y0 + lineHeight * (static_cast<float>(keys.size()) + 2.2f);
    {
        const FillsUnderOutline plain(list);
        list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.03f, 0.05f, 0.10f, 0.94f),
                           16.0f * s);
    }
    list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), rgba(1.0f, 0.8f, 0.2f, 0.8f), 16.0f * s, 0,
                 2.0f * s);
    text(list, "Keys (F1 closes)", x0, y0 + 6 * s, x1, y0 + lineHeight + 6 * s, 28.0f * s,
         rgba(1.0f, 0.8f, 0.2f), true, false);
    float y = y0 + lineHeight * 1.4f;
    for (const auto& [key, what] : keys) {
        text(list, key, x0 + 24 * s, y, x0 + (x1 - x0) * 0.38f, y + lineHeight,
             22.0f * s * fontScale, rgba(0.6f, 0.85f, 1.0f), false, false);
        text(list, what, x0 + (x1 - x0) * 0.40f, y, x1 - 16 * s, y + lineHeight,
             22.0f * s * fontScale, rgba(1, 1, 1), false, false);
        y += lineHeight;
    }
}

// The result is in window pixels, the same units pointerDown and pointerUp take, so it can be
// handed straight to them.
void UiCanvas::centreOf(const Widget& widget, float& x, float& y) const {
    const CanvasRect r = widget.canvasRect();
    x = (canvas_.left(r) + canvas_.right(r)) * 0.5f;
    y = (canvas_.top(r) + canvas_.bottom(r)) * 0.5f;
}

// Keeps the input service and the canvas in step with the pointer, and carries on a slider drag.
// The press and release below both start with it, so they work even when no move came before them.
void UiCanvas::pointerMove(Engine& engine, float x, float y) {
    Input& input = engine.service<Input>();
    const CanvasPoint at = canvas_.toCanvas(x, y);
    // Read before placePointer sets the new position, or the movement would come out as zero.
    const CanvasPoint from = input.pointerPosition();
    input.movePointer({at.x - from.x, at.y - from.y});
    input.placePointer(at);
    input.pointerOver(SceneView(engine).objectAt(at));
    // Kept in window pixels for the hover test, which compares them with boxes already mapped to
    // the window.
    pointerX_ = x;
    pointerY_ = y;
    if (Slider* s = dragging_.get()) {
        const CanvasRect r = s->canvasRect();
        // Only x counts, so a drag goes on when the pointer strays above or below the track, and
        // it stops at the ends. On a track from 100 to 300, x = 150 gives 0.25, which sets a
        // slider of 0 to 10 to 2.5. The floor of one pixel avoids dividing by zero.
        const float share = std::clamp(
            (x - canvas_.left(r)) / std::max(canvas_.right(r) - canvas_.left(r), 1.0f), 0.0f, 1.0f);
        s->setValue(s->minValue + (s->maxValue - s->minValue) * share);
    }
}

bool UiCanvas::pointerDown(Engine& engine, float x, float y) {
    pointerMove(engine, x, y);
    const CanvasPoint at = canvas_.toCanvas(x, y);
    const SceneView view(engine);
    GameObject* target = view.objectAt(at);
    // Passed on even when nothing was hit, because a press on empty space is what takes the focus
    // from a text field.
    engine.service<Input>().pressPointer(target);
    // Drops an earlier drag that never saw its release, so a press elsewhere can't go on moving
    // that slider.
    dragging_ = nullptr;
    // Sliders are dragged here: the input service has no handle to move.
    if (auto* s = dynamic_cast<Slider*>(const_cast<Widget*>(view.widgetAt(at)))) {
        dragging_ = s;
        // Moving again with the drag now set puts the slider at the pressed point at once, without
        // waiting for the pointer to move.
        pointerMove(engine, x, y);
    }
    return target != nullptr;
}

Button* UiCanvas::pointerUp(Engine& engine, float x, float y) {
    // The last position still counts for a slider, so this runs before the drag is let go.
    pointerMove(engine, x, y);
    dragging_ = nullptr;
    Input& input = engine.service<Input>();
    GameObject* pressed = input.pressedObject();
    GameObject* under = SceneView(engine).objectAt(canvas_.toCanvas(x, y));
    Button* button = pressed ? pressed->getComponent<Button>() : nullptr;
    // Worked out before the release, since the click it causes may disable or hide the button and
    // change the answer.
    const bool clicks =
        button && pressed == under && button->interactable && button->isActiveAndEnabled();
    // The release clicks the button when it was pressed and released on it.
    input.releasePointer();
    return clicks ? button : nullptr;
}

// Null without an input service, and also when the focused field is no longer active, so a hidden
// field counts as not being typed in.
InputField* UiCanvas::focusedField(const Engine& engine) const {
    const Input* input = engine.findService<Input>();
    InputField* field = input ? input->focusedField() : nullptr;
    return field && field->isActiveAndEnabled() ? field : nullptr;
}

void UiCanvas::typeText(Engine& engine, const std::string& utf8) {
    engine.service<Input>().typeText(utf8);
}

void UiCanvas::backspace(Engine& engine) {
    Input& input = engine.service<Input>();
    // Down and up go together, so a call is one whole stroke and the key is never left held.
    input.setKey("backspace", true);
    input.setKey("backspace", false);
}

void UiCanvas::endTyping(Engine& engine) {
    // A press on nothing takes the focus away and touches no widget.
    Input& input = engine.service<Input>();
    input.pressPointer(nullptr);
    // The release follows at once, so no press is left pending for the next real one.
    input.releasePointer();
}

// Clicks the first usable button that matches a name, with the names in order of preference. Given
// two names whose buttons are both shown, the first name wins even if its button comes later among
// the widgets. That match ends the search: if its click is refused, the result is null and no
// other button is tried.
Button* UiCanvas::clickNamed(Engine& engine, const std::vector<std::string>& names) {
    const std::vector<Widget*> widgets = shownWidgets(engine);
    for (const std::string& name : names)
        for (Widget* w : widgets)
            if (auto* b = dynamic_cast<Button*>(w);
                b && b->interactable && controlNameMatches(name, b->gameObject().name()))
                return b->click() ? b : nullptr;
    return nullptr;
}

Button* UiCanvas::enter(Engine& engine) {
    // Typing ends before the button is pressed, so one Enter both leaves the field and confirms
    // the panel.
    if (focusedField(engine)) endTyping(engine);
    return confirm(engine);
}

// Presses the first usable button inside the topmost panel, found by walking back from the widget
// drawn last.
Button* UiCanvas::confirm(Engine& engine) {
    const std::vector<Widget*> widgets = shownWidgets(engine);
    for (auto panel = widgets.rbegin(); panel != widgets.rend(); ++panel) {
        if (!isPanel(**panel)) continue;
        const Transform& holder = (*panel)->gameObject().transform();
        // Only buttons below the panel's object in the hierarchy count; one that merely lies over
        // it on the screen does not.
        for (Widget* w : widgets)
            if (auto* b = dynamic_cast<Button*>(w);
                b && b->interactable && b->gameObject().transform().isChildOf(holder))
                return b->click() ? b : nullptr;
        // The search stops at the top panel even when it has no usable button, so Enter can't
        // press something in a panel underneath.
        return nullptr;
    }
    return nullptr;
}

}  // namespace corvel::window
