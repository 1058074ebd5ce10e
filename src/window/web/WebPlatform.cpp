// The browser's platform part: an SDL2 window on the page's canvas with a WebGL 2 (OpenGL ES
// 3.0) context, and a main loop handed to the page's animation frames.
#include <SDL.h>
#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>

#include "window/Gl.h"
#include "window/PlatformWindow.h"
#include "window/WindowFrontEnd.h"

namespace corvel::window {

namespace {

// The frame the page calls; it lives as long as the page.
std::function<bool()>& pageFrame() {
    static std::function<bool()> frame;
    return frame;
}

void callPageFrame() {
    if (!pageFrame()()) emscripten_cancel_main_loop();
}

}  // namespace

std::string PlatformWindow::missingDisplay() {
    // The page's canvas is always there.
    return {};
}

bool PlatformWindow::open(const WindowOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = "the video system cannot start: " + sdlError();
        return false;
    }
    sdlUp_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Corvel Bus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) {
        error = "the window cannot be created: " + sdlError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = "the page's graphics cannot start (no WebGL 2): " + sdlError();
        closeWindow();
        return false;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return true;
}

GlslDialect PlatformWindow::dialect() const {
    return GlslDialect::Es300;
}

void PlatformWindow::waitForEvent(int) {
    // The page's frames never block.
}

void PlatformWindow::runMainLoop(const std::function<bool()>& frame) {
    pageFrame() = frame;
    emscripten_set_main_loop(callPageFrame, 0, false);
}

}  // namespace corvel::window
