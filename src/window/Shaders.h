#pragma once

#include <string>
#include <vector>

#include "window/DrawList.h"

namespace corvel::window {

// Which GLSL dialect a shader is built for: desktop OpenGL 3.3 core, or OpenGL ES 3.0 on phones.
// The sources are shared; only the version line (and the ES precision line) differ.
enum class GlslDialect { Core330, Es300 };

// The first lines of a shader of that dialect.
std::string shaderPreamble(GlslDialect dialect);

// The complete sources of one program, ready to compile.
struct ProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// The lit solids of one surface: instanced meshes lit by a sun and by ambient light from sky and
// ground in the vertex stage, with distance fog, and only the pattern that surface shows (grass
// patches, facades with windows, asphalt patches) and the highlight where it shows one. A program
// per surface keeps every pixel from paying for the patterns of the others. After dark (lamps lit)
// a second version of each adds the moonlight, the street lamps' pools and the bus's headlights,
// lit windows and lamps at full glow; the day's programs pay for none of it.
ProgramSource solidProgram(GlslDialect dialect, Surface surface, bool afterDark = false);
// The see-through glows: brighter towards their edges, shimmering slowly, faded by the fog.
ProgramSource seeThroughProgram(GlslDialect dialect);
// How many street lamps the after-dark programs light the world with (the nearest to the eye).
inline constexpr std::size_t kLampLights = 6;
// The sky behind everything: a gradient from the horizon up with the sun's disc.
ProgramSource skyProgram(GlslDialect dialect);

// Every program the renderer builds, for checking the sources of a dialect.
std::vector<ProgramSource> allPrograms(GlslDialect dialect);

}  // namespace corvel::window
