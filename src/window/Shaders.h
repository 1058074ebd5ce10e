#pragma once

#include <string>

namespace corvel::window {

// Which GLSL dialect a shader is built for: desktop OpenGL 3.3 core, or OpenGL ES 3.0 on phones.
// The sources are shared; only the version line (and the ES precision line) differ.
enum class GlslDialect { Core330, Es300 };

// The first lines of a shader of that dialect.
std::string shaderPreamble(GlslDialect dialect);

// The lit solids: instanced meshes with a sun, ambient light from sky and ground, distance fog,
// and a few surface patterns (grass, facades with windows) chosen per instance.
extern const char* const kSolidVertexShader;
extern const char* const kSolidFragmentShader;
// The sky behind everything: a gradient from the horizon up with the sun's disc.
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;

}  // namespace corvel::window
