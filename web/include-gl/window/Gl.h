#pragma once

// The browser's GL: WebGL 2, which Emscripten offers as OpenGL ES 3.0. Found before the desktop's
// window/Gl.h on the browser build's include path, so the window's shared parts (renderer,
// panels, controls) compile against the same dialect the page runs.
#include <GLES3/gl3.h>

// The depth clear in GLES 3.0 takes a float only.
inline void glClearDepth(double depth) {
    glClearDepthf(static_cast<float>(depth));
}
