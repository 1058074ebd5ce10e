#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CanvasPoint.h"
#include "platform/ui/ScreenLayout.h"

namespace corvel {
class Engine;
class Widget;
}  // namespace corvel

namespace corvel::window {

struct View;

// A frame read back from the window: rows from the top, three bytes (red, green, blue) a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// The picture of a frame as GL reads it back: rows from the bottom, four bytes (red, green,
// blue, alpha) a pixel. Empty when the bytes are fewer than the size needs.
Picture pictureOfGlRows(int width, int height, const std::vector<unsigned char>& rgba);

// How the window is opened.
struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    // Waits for the display's refresh when presenting (play); scripts run unpaced.
    bool vsync = true;
    // Losing focus or being minimised presses the game's pause button (play, not scripts).
    bool pauseWhenAway = true;
    // Seed of the world's dressing (buildings and trees).
    std::uint32_t dressingSeed = 1;
    // The share of the window's size the 3D world is drawn at (the panels are always drawn at
    // full size): 1 for scripts, whose pixel checks hold at full size; 0 chooses it from the
    // measured frame time (play), between 0.6 and 1.
    float worldScale = 1.0f;
};

// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the world drawn from the
// scene's objects and cameras, the widgets on the reference canvas, and the keyboard and mouse
// fed to the scene. It never runs the engine's frames itself; the play loop and the script
// runner do, and call it between them.
class WindowFrontEnd {
  public:
    WindowFrontEnd();
    ~WindowFrontEnd();
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    // Why a window cannot be opened here before trying: no display to show it on. Empty when
    // there may be one (or an off-screen driver was asked for).
    static std::string missingDisplay();

    // Opens the window, the GL context, the renderer and the panels; false with one line naming
    // what failed (no display, no GL 3.3 core context, a shader, the font).
    bool open(const WindowOptions& options, std::string& error);

    // Handles the window's pending events: keys, mouse, text, resizing, focus. Returns false once
    // the player has closed the window, the game asked to quit, or a stop signal came
    // (StopSignals; SDL's own signal handling is off, so every front end sees signals alike).
    bool handleEvents(Engine& engine);
    // True once the player has closed the window.
    bool closedByPlayer() const;
    // Presses the game's pause button as losing the window's focus does (the browser's page
    // going hidden); nothing when the window was opened not to pause when away.
    void pauseAsAway(Engine& engine);
    // Applies the held driving keys to the bus in play for dt seconds of real time.
    void drive(Engine& engine, float dt);
    // True while the window is minimised (nothing to draw; the play loop waits).
    bool minimised() const;
    // Blocks until the window is shown again or closed; false when closed.
    bool waitUntilShown(Engine& engine);

    // Draws the current state of the engine's scene; gameDt turns the wheels.
    void render(Engine& engine, float gameDt);
    // Shows what was drawn.
    void present();
    // Waits until the GL has drawn everything asked of it (for timing).
    void finish();
    // Draws the current frame again and reads it back.
    Picture capture(Engine& engine);
    // Draws the current frame again and writes it as a PNG file; false with a message.
    bool screenshot(Engine& engine, const std::filesystem::path& file, std::string& error);

    // Queues a press and release of the primary mouse button at a window pixel, as the player
    // clicking there would; handled by the next handleEvents.
    void queueClick(float x, float y);
    // Queues a finger going down at a window pixel, moving there, or lifting where it was last
    // put (x and y unused), as SDL reports a touch screen's fingers; handled by the next
    // handleEvents.
    enum class FingerAction { Down, Move, Up };
    void queueFinger(FingerAction action, long long finger, float x, float y);
    // Queues a game controller's button pressed and released, or an axis moved to a value (a
    // stick -1 .. 1, a trigger 0 .. 1), named as SDL names them ("a", "start", "dpup"; "leftx",
    // "righttrigger"); false for a name SDL does not know.
    bool queuePadPress(const std::string& button);
    // Queues a key of the keyboard pressed and released, named as SDL names keys ("O", "Escape",
    // "Return"); false for a name SDL does not know.
    bool queueKeyPress(const std::string& key);
    bool queuePadAxis(const std::string& axis, float value);
    // The window pixel at fractions of the window's width and height.
    void screenPoint(float fx, float fy, float& x, float& y) const;
    // Where a widget is drawn (and pressed), in window pixels.
    void widgetBounds(const Widget& widget, float& x0, float& y0, float& x1, float& y1) const;
    // The window pixel of a point of the screen the widgets are placed on (reference-canvas
    // pixels from the window's top-left corner).
    void canvasPointOf(CanvasPoint onScreen, float& x, float& y) const;
    // The screen the widgets are placed on, of the window's shape.
    ScreenCanvas screen() const;

    // Size of the drawable in pixels.
    int width() const;
    int height() const;

    // Figures of the last frame, for the benchmark.
    std::size_t lastSolids() const;
    // With pass timing on, each frame waits for the GL before and after the world and after the
    // panels, and keeps how long each pass took (milliseconds); off, the passes overlap as usual.
    void timePasses(bool on);
    // The world's scale from now on, as WindowOptions::worldScale (0: chosen from the frame
    // time), and the scale of the last frame drawn.
    void setWorldScale(float scale);
    float worldScale() const;
    double lastWorldMs() const;
    double lastPanelsMs() const;
    std::size_t lastCulled() const;
    std::size_t lastDrawCalls() const;
    std::size_t lastTriangles() const;
    // The triangles the panels were drawn with in the last frame.
    std::size_t lastPanelTriangles() const;

  private:
    void drawWorld(const View& v, int w, int h, float time);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace corvel::window
