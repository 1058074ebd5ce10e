// What scripts drive the window through and read from it, shared by every target: the frame read
// back, SDL events queued as a player's mouse, fingers, keys and pads would make them, and where
// widgets and points of the screen lie in window pixels.
#include "window/WindowState.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <vector>

#include "platform/ui/ScreenLayout.h"
#include "platform/ui/Widget.h"
#include "window/Gl.h"

namespace corvel::window {

// Flips the rows and drops alpha. The sign test comes before the casts, because a negative size
// turned into std::size_t would become huge. A size of zero or less, or too few bytes, gives a
// Picture of 0 by 0 with no pixels; surplus bytes are ignored.
Picture pictureOfGlRows(int width, int height, const std::vector<unsigned char>& rgba) {
    Picture picture;
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return picture;
    picture.width = width;
    picture.height = height;
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    picture.rgb.resize(w * h * 3);
    // GL's rows run bottom-up.
    for (std::size_t y = 0; y < h; ++y) {
        // For a picture 2 wide and 2 high, output row 0 starts at input byte (2 - 1 - 0) * 2 * 4 =
        // 8, the last row GL wrote.
        const unsigned char* from = rgba.data() + (h - 1 - y) * w * 4;
        unsigned char* to = picture.rgb.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t c = 0; c < 3; ++c) to[x * 3 + c] = from[x * 4 + c];
    }
    return picture;
}

// Draws again before reading, since the back buffer's contents are undefined once it has been
// swapped. The zero time step keeps the wheels where they were. A zero-sized drawable ends in an
// empty Picture.
Picture WindowFrontEnd::capture(Engine& engine) {
    render(engine, 0.0f);
    const int w = width();
    const int h = height();
    // Read back as RGBA, the one format every GL dialect reads back.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(std::max(w, 0)) *
                                      static_cast<std::size_t>(std::max(h, 0)) * 4);
    // RGBA rows are multiples of four bytes, so this alignment adds no padding and the rows lie
    // end to end, as pictureOfGlRows expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pictureOfGlRows(w, h, pixels);
}

bool WindowFrontEnd::screenshot(Engine& engine, const std::filesystem::path& file,
                                std::string& error) {
    const Picture picture = capture(engine);
    // A failure to make the folder is dropped here because the write below then fails too and
    // reports the path.
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    if (!stbi_write_png(file.string().c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3)) {
        error = "cannot write the screenshot " + file.string();
        return false;
    }
    return true;
}

// Moves the pointer first, then presses and releases, so the widget under the point is hovered
// before the button goes down. SDL gives mouse positions in window points, hence the division:
// with a ratio of 2, pixel 300 becomes point 150.
void WindowFrontEnd::queueClick(float x, float y) {
    State& s = *state_;
    const float ratio = s.pixelRatio();
    const Uint32 id = SDL_GetWindowID(s.platform.window());
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = static_cast<Sint32>(x / ratio);
    e.motion.y = static_cast<Sint32>(y / ratio);
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = id;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = static_cast<Sint32>(x / ratio);
        b.button.y = static_cast<Sint32>(y / ratio);
        SDL_PushEvent(&b);
    }
}

void WindowFrontEnd::queueFinger(FingerAction action, long long finger, float x, float y) {
    State& s = *state_;
    // At least 1, so that the fractions below never divide by zero.
    const float w = static_cast<float>(std::max(width(), 1));
    const float h = static_cast<float>(std::max(height(), 1));
    if (action == FingerAction::Up) {
        // A lift replaces the caller's x and y with the stored place and forgets the finger. A
        // finger with no stored place lifts at the x and y passed in.
        if (auto it = s.queuedFingers.find(finger); it != s.queuedFingers.end()) {
            std::tie(x, y) = it->second;
            s.queuedFingers.erase(it);
        }
    } else {
        s.queuedFingers[finger] = {x, y};
    }
    SDL_Event e{};
    e.type = action == FingerAction::Down   ? SDL_FINGERDOWN
             : action == FingerAction::Move ? SDL_FINGERMOTION
                                            : SDL_FINGERUP;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    // SDL gives fingers in fractions of the window.
    e.tfinger.x = std::clamp(x / w, 0.0f, 1.0f);
    e.tfinger.y = std::clamp(y / h, 0.0f, 1.0f);
    e.tfinger.pressure = action == FingerAction::Up ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(s.platform.window());
    SDL_PushEvent(&e);
}

bool WindowFrontEnd::queuePadPress(const std::string& button) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
    // An unknown name returns before anything is queued, so a failed call leaves no half of a
    // press behind.
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.timestamp = SDL_GetTicks();
        e.cbutton.button = static_cast<Uint8>(b);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    return true;
}

bool WindowFrontEnd::queueKeyPress(const std::string& key) {
    const SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
    if (code == SDLK_UNKNOWN) return false;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.timestamp = SDL_GetTicks();
        e.key.windowID = SDL_GetWindowID(state_->platform.window());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        // The scancode follows from the keycode under the current keyboard layout, so handlers
        // reading either one see the same key. Modifiers stay zero.
        e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
        SDL_PushEvent(&e);
    }
    return true;
}

bool WindowFrontEnd::queuePadAxis(const std::string& axis, float value) {
    const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.timestamp = SDL_GetTicks();
    e.caxis.axis = static_cast<Uint8>(a);
    // Scales to SDL's signed 16-bit range after clamping, so the cast cannot overflow: 0.5 gives
    // 16383.5, rounded to 16384, and -1 gives -32767. One event is queued and nothing here returns
    // the axis to rest; a script queues 0 for that.
    e.caxis.value = static_cast<Sint16>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
    SDL_PushEvent(&e);
    return true;
}

ScreenCanvas WindowFrontEnd::screen() const {
    return ScreenCanvas::ofWindow(static_cast<float>(width()), static_cast<float>(height()));
}

// The result is in drawable pixels from the top-left corner, the same units queueClick and
// queueFinger take: (0.5, 0.5) of 1280 by 720 is (640, 360).
void WindowFrontEnd::screenPoint(float fx, float fy, float& x, float& y) const {
    x = fx * static_cast<float>(width());
    y = fy * static_cast<float>(height());
}

void WindowFrontEnd::widgetBounds(const Widget& widget, float& x0, float& y0, float& x1,
                                  float& y1) const {
    State& s = *state_;
    // Lays the shared canvas out for the present size first, so the answer holds even when no
    // frame has been drawn since a resize. This changes the canvas in the shared state although
    // the method is const.
    s.canvas.layout(static_cast<float>(width()), static_cast<float>(height()));
    const CanvasBox& c = s.canvas.canvas();
    const CanvasRect r = widget.canvasRect();
    x0 = c.left(r);
    y0 = c.top(r);
    x1 = c.right(r);
    y1 = c.bottom(r);
}

void WindowFrontEnd::canvasPointOf(CanvasPoint onScreen, float& x, float& y) const {
    State& s = *state_;
    s.canvas.layout(static_cast<float>(width()), static_cast<float>(height()));
    // Just a scale, with no offset, because the point is already measured from the window's
    // top-left corner.
    x = onScreen.x * s.canvas.canvas().unit();
    y = onScreen.y * s.canvas.canvas().unit();
}

}  // namespace corvel::window
