#include "window/GraphicsStartGuard.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace corvel::window {

namespace {

// The start of Xlib's XErrorEvent, as its header lays it out (not included: its macros, None,
// Bool and Status among them, would clash with ours; SDL loads Xlib itself at run time).
struct XErrorView {
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};
using XErrorHandler = int (*)(void* display, XErrorView* event);
using SetErrorHandler = XErrorHandler (*)(XErrorHandler handler);
using GetErrorText = int (*)(void* display, int code, char* buffer, int length);

SetErrorHandler setHandler = nullptr;
GetErrorText errorText = nullptr;
std::string firstError;

// Notes the error and lets the program go on: the call that caused it then fails, and the
// window reports that failure itself.
int noteXError(void* display, XErrorView* event) {
    if (!firstError.empty()) return 0;
    char text[160] = "";
    if (errorText) errorText(display, event->errorCode, text, sizeof text);
    firstError = (*text ? std::string(text) : "X error " + std::to_string(event->errorCode)) +
                 ", request " + std::to_string(event->requestCode) + "." +
                 std::to_string(event->minorCode);
    return 0;
}

}  // namespace

GraphicsStartGuard::GraphicsStartGuard() {
    firstError.clear();
    std::fflush(stderr);
    std::FILE* file = std::tmpfile();
    if (!file) return;
    scratch_ = ::dup(::fileno(file));
    std::fclose(file);
    savedError_ = scratch_ >= 0 ? ::dup(2) : -1;
    if (savedError_ < 0 || ::dup2(scratch_, 2) < 0) {
        if (savedError_ >= 0) ::close(savedError_);
        if (scratch_ >= 0) ::close(scratch_);
        savedError_ = scratch_ = -1;
    }
}

GraphicsStartGuard::~GraphicsStartGuard() {
    finish(true);
}

void GraphicsStartGuard::trapXErrors() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (trapping_ || !driver || std::strcmp(driver, "x11") != 0) return;
    // Only the Xlib that SDL has loaded already: the one whose handler matters.
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"));
    errorText = reinterpret_cast<GetErrorText>(::dlsym(xlib, "XGetErrorText"));
    ::dlclose(xlib);  // SDL still holds it
    if (!setHandler) return;
    previousHandler_ = reinterpret_cast<void*>(setHandler(noteXError));
    trapping_ = true;
}

const std::string& GraphicsStartGuard::xError() const {
    return firstError;
}

void GraphicsStartGuard::finish(bool started) {
    if (trapping_) {
        setHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
        trapping_ = false;
    }
    if (savedError_ < 0) return;
    std::fflush(stderr);
    ::dup2(savedError_, 2);
    ::close(savedError_);
    savedError_ = -1;
    if (started && ::lseek(scratch_, 0, SEEK_SET) == 0) {
        char chunk[4096];
        for (ssize_t n; (n = ::read(scratch_, chunk, sizeof chunk)) > 0;)
            if (::write(2, chunk, static_cast<std::size_t>(n)) != n) break;
    }
    ::close(scratch_);
    scratch_ = -1;
}

}  // namespace corvel::window
