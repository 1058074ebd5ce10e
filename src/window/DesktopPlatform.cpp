// The desktop's platform part: an SDL2 window with an OpenGL 3.3 core context (GLX under X11,
// EGL off-screen, both through libOpenGL), and a main loop that blocks until the game ends.
#include <SDL.h>

#include <cstdlib>

#include "window/Gl.h"
#include "window/GraphicsStartGuard.h"
#include "window/PlatformWindow.h"
#include "window/WindowFrontEnd.h"

namespace corvel::window {

std::string PlatformWindow::missingDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return {};
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return {};
    return "there is no display to open the game's window on (neither DISPLAY nor "
           "WAYLAND_DISPLAY is set); corvelbus run SCRIPT plays without one";
}

bool PlatformWindow::open(const WindowOptions& options, std::string& error) {
    if (std::string missing = missingDisplay(); !missing.empty()) {
        error = missing;
        return false;
    }
    // SDL would turn SIGINT and SIGTERM into a close of the window, and only those two; the front
    // ends catch every stop signal themselves (StopSignals) and end the game saving.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // What the video and GL drivers print while they start is kept, and shown only when they do
    // start; otherwise the one line of error says what failed.
    GraphicsStartGuard guard;
    auto graphicsFailed = [&](const std::string& what) {
        error = what;
        if (!guard.xError().empty()) error += " (the X server said: " + guard.xError() + ")";
        guard.finish(false);
        return false;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return graphicsFailed("the video system cannot start: " + sdlError());
    sdlUp_ = true;
    guard.trapXErrors();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Corvel Bus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) return graphicsFailed("the window cannot be created: " + sdlError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        return graphicsFailed("the window's graphics cannot start (no OpenGL 3.3 core context): " +
                              sdlError());
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3))
        return graphicsFailed("the window's graphics cannot start: the driver gives OpenGL " +
                              std::to_string(major) + "." + std::to_string(minor) +
                              ", the game needs 3.3 core");
    guard.finish(true);
    // Under some X servers the swap interval cannot be set; the game then runs unpaced.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    return true;
}

GlslDialect PlatformWindow::dialect() const {
    return GlslDialect::Core330;
}

void PlatformWindow::waitForEvent(int milliseconds) {
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void PlatformWindow::runMainLoop(const std::function<bool()>& frame) {
    while (frame()) {
    }
}

}  // namespace corvel::window
