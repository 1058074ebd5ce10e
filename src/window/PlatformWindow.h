#pragma once

#include <functional>
#include <memory>
#include <string>

#include "window/Shaders.h"

struct SDL_Window;

namespace corvel::window {

struct WindowOptions;

// The one part of the window front end that differs between targets: the window and its GL
// context, the GL dialect the shaders are written in (with the loader behind window/Gl.h), and
// the main loop. Everything above it is shared by every target: the renderer, the panels and
// their drawing, the event routing and the on-screen, keyboard, finger and pad controls, the
// sound, and the hooks the scripts drive the window through.
//
// A target supplies this class's members in one source file of its own, linked in place of the
// others (those every SDL target does alike are in SdlPlatformWindow.cpp): the desktop's is
// DesktopPlatform.cpp (SDL2 with an OpenGL 3.3 core context, a loop that blocks until the game
// ends); a browser's makes an SDL2 window with a WebGL 2 (OpenGL ES 3.0) context and hands the loop
// to the page's animation frames.
//
// SDL is up for as long as an open PlatformWindow lives: the shared parts call SDL's event,
// keyboard, mouse, finger and controller functions, which every target's SDL2 offers.
class PlatformWindow {
  public:
    PlatformWindow();
    // Closes what is still open and stops SDL.
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    // Why a window cannot be opened here, found before trying (no display to show it on); empty
    // when there may be one.
    static std::string missingDisplay();

    // Starts SDL's video and events, opens the window of options' size (fullscreen when asked)
    // and makes its GL context current, with the display's refresh pacing the presents when
    // options.vsync. False with one line naming what failed (no display, no window, no context
    // of the dialect below), everything opened so far closed again.
    bool open(const WindowOptions& options, std::string& error);
    // Deletes the GL context and the window, leaving SDL up (the controls stop after the window
    // goes and before SDL does).
    void closeWindow();

    SDL_Window* window() const { return window_; }
    // The GL context (SDL's SDL_GLContext), for the panels' SDL backend.
    void* context() const { return context_; }
    // The dialect of GLSL the renderer's shaders are written in.
    GlslDialect dialect() const;

    // Shows what was drawn.
    void present();
    // Waits for the next event for at most that long (while nothing is drawn: the window is
    // minimised). A target whose loop never blocks returns at once.
    void waitForEvent(int milliseconds);

    // Runs frame again and again, once per display refresh where presents are paced, until it
    // returns false. The desktop returns then; a browser may return at once and go on calling
    // frame from the page's animation frames, so everything frame uses must outlive the call
    // there.
    static void runMainLoop(const std::function<bool()>& frame);

  private:
    // SDL's text of its last failure.
    static std::string sdlError();

    bool sdlUp_ = false;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace corvel::window
