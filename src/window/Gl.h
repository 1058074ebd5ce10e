#pragma once

// OpenGL 3.3 core, declared from the system's core-profile header and linked against libOpenGL,
// which dispatches to whichever context is current (GLX or EGL).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
