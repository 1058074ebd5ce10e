#pragma once

// The GL every shared part of the window draws with: the calls and names common to OpenGL 3.3
// core and OpenGL ES 3.0, so that one renderer serves the desktop and WebGL 2.
// The desktop declares them from the system's core-profile header and links libOpenGL, which
// dispatches to whichever context is current (GLX or EGL). A browser build (and the build's own
// check that the shared parts keep to the common calls, CORVEL_GL_ES3) declares them from the
// OpenGL ES 3.0 header.
#if defined(__EMSCRIPTEN__) || defined(CORVEL_GL_ES3)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
