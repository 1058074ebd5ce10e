// What every target's platform part does the same way through SDL2: SDL's lifetime with the
// window, closing the window and its GL context, and showing a drawn frame. Each target's own
// file (DesktopPlatform.cpp, web/WebPlatform.cpp) adds how the window and its context open, the
// GL dialect and the main loop.
#include <SDL.h>

#include "window/PlatformWindow.h"

namespace corvel::window {

PlatformWindow::PlatformWindow() = default;

PlatformWindow::~PlatformWindow() {
    closeWindow();
    if (sdlUp_) SDL_Quit();
}

void PlatformWindow::closeWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

void PlatformWindow::present() {
    SDL_GL_SwapWindow(window_);
}

std::string PlatformWindow::sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

}  // namespace corvel::window
