/*
 * Assembles GLSL source text by string concatenation: a dialect preamble, then a block of defines,
 * then a shared shader body. One vertex and fragment pair serves the lit solids by day, the lit
 * solids after dark and the see-through pass, and the defines decide which varyings, uniforms and
 * steps exist in each. The sky has a pair of its own and needs no defines. Both stages of a
 * program get the same head, because the vertex outputs and fragment inputs are declared under
 * matching conditions and would stop matching if the heads differed. The functions hold no state,
 * so they may be called in any order.
 */
#include "window/Shaders.h"

namespace corvel::window {

// The result has to stay the very first text of a shader, since GLSL accepts nothing but white
// space and comments before the version line. Both strings end in a newline so that a define
// appended to them starts on its own line.
std::string shaderPreamble(GlslDialect dialect) {
    // GLSL ES gives fragment shaders no default precision for floats, so without the second line
    // their float declarations would not compile. Vertex shaders default to highp already, and
    // there the line changes nothing.
    if (dialect == GlslDialect::Es300) return "#version 300 es\nprecision highp float;\n";
    return "#version 330 core\n";
}

namespace {

// Per instance: the model matrix in four columns and a colour whose alpha carries the material
// (see DrawList.h); in the see-through pass the alpha is the opacity. The light is worked out per
// vertex: the unit solids' faces are flat and their round ones finely enough divided that it
// looks the same as per pixel, and a pixel then costs only its pattern, highlight and fog.
const char* const kSolidVertexShader = R"(
#if defined(SHINY) && !defined(NIGHT)
#define SUN_REFLECTION
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColour;

uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
#ifdef NIGHT
uniform vec3 uMoonColour;     // moonlight, from opposite the sun
#endif

out vec3 vToEye;              // from the surface to the eye
out vec3 vLight;              // sun and ambient light falling on the surface
flat out vec4 vColour;        // the surface's colour and its share of glow (see-through: opacity)
#if defined(SEE_THROUGH) || defined(NIGHT)
out vec3 vNormal;
#endif
#ifdef SUN_REFLECTION
// The sunlight reflected off the surface, for its highlight. The road's faces are flat, so one a
// face does; the rest is interpolated from the vertices.
#ifdef ASPHALT
flat
#endif
out vec3 vSunReflection;
#endif
#if defined(GRASS) || defined(ASPHALT)
flat out float vTop;          // 1 on faces that look up
#endif
#ifdef FACADE
out vec2 vFacade;             // along the wall and up from the building's foot, in window bays
flat out vec3 vWall;          // the top of the highest windows in bays (below 0 on roofs), a seed
#endif

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    // A rotation and a scale without shear: dividing by the squared scale gives the normal.
    vec3 n = normalize(m * (aNormal / max(scale2, vec3(1e-8))));
    vToEye = uEye - world.xyz;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vLight = ambient + uSunColour * max(dot(n, uSunDirection), 0.0);
#ifdef NIGHT
    vLight += uMoonColour * max(-dot(n, uSunDirection), 0.0);
#endif
#if defined(SEE_THROUGH) || defined(NIGHT)
    vNormal = n;
#endif
#ifdef SUN_REFLECTION
    vSunReflection = reflect(-uSunDirection, n);
#endif
#ifdef SEE_THROUGH
    vColour = aColour;
#else
    float kind = floor(aColour.a / 2.0);
    vec3 base = aColour.rgb;
#ifdef FACADE
    if (n.y > 0.5) base *= 0.75;  // roofs a shade darker than the walls
    vec3 scale = sqrt(scale2);
    // Along the wall in the building's own axes, whichever way it is turned, in bays of one
    // window each, 3.2 m wide and 3.4 m high.
    vFacade = vec2(abs(aNormal.x) > 0.5 ? aPosition.z * scale.z : aPosition.x * scale.x,
                   aPosition.y * scale.y + scale.y * 0.5) / vec2(3.2, 3.4);
    // Windows up to 0.8 m below the top of a wall, none on the roof.
    vWall = vec3(abs(aNormal.y) < 0.5 ? (scale.y - 0.8) / 3.4 : -1.0, floor(aModel3.xz));
#endif
#if defined(GRASS) || defined(ASPHALT)
    vTop = n.y > 0.5 ? 1.0 : 0.0;
#endif
    float glow = clamp(aColour.a - kind * 2.0, 0.0, 1.0);
#ifdef NIGHT
    // Lamps (vehicles' lights, lamp heads) shine fully once the lamps are lit.
    if (kind > 3.5) glow = 1.0;
#endif
    vColour = vec4(base, glow);
#endif
    gl_Position = uViewProjection * world;
}
)";

// The inputs mirror the vertex shader's outputs, condition by condition, so change both together.
// By day an instance alpha of 8.25 arrives as a glow of 0.25 (kind 4, remainder 0.25); after dark
// that kind is raised to 1. Windows fill 0.30 to 0.80 of a bay's height, cut off at vWall.x: a 10
// m wall gives 9.2 / 3.4 = 2.71, so its third row stops there. A room hashing to 0.7 is dark by
// day but lit at night. Order matters at the end: glow replaces light and highlight, window glow
// covers that, and fog comes last so that it fades them all.
const char* const kSolidFragmentShader = R"(
#if defined(SHINY) && !defined(NIGHT)
#define SUN_REFLECTION
#endif
in vec3 vToEye;
in vec3 vLight;
flat in vec4 vColour;
#if defined(SEE_THROUGH) || defined(NIGHT)
in vec3 vNormal;
#endif
#ifdef SUN_REFLECTION
#ifdef ASPHALT
flat
#endif
in vec3 vSunReflection;
#endif
#if defined(GRASS) || defined(ASPHALT)
flat in float vTop;
#endif
#ifdef FACADE
in vec2 vFacade;
flat in vec3 vWall;
#endif

uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uFogColour;
uniform float uFogScale;      // 1 - fog = 2^-(squared distance * uFogScale)
uniform float uTime;
#ifdef NIGHT
uniform vec4 uLamps[LAMPS];         // the street lamps nearest the eye: xyz the head, w strength
uniform vec3 uLampColour;
uniform vec4 uHeadlight;            // xyz where the bus's headlights shine from, w 1 when on
uniform vec3 uHeadlightDirection;   // the way they point, a little down
#endif

out vec4 fragColour;

#ifdef NIGHT
// The light of the bus's headlights on a surface at p facing n: a cone ahead of the bus, fading
// out some 80 m away; the road they graze still catches them.
vec3 headlightLight(vec3 p, vec3 n) {
    vec3 h = p - uHeadlight.xyz;
    float hq = dot(h, h);
    float hInverse = inversesqrt(hq + 0.01);
    float beam = smoothstep(0.80, 0.94, dot(h, uHeadlightDirection) * hInverse);
    float fall = max(1.0 - hq * (1.0 / 6400.0), 0.0) / (1.0 + hq * (1.0 / 900.0));
    float facing = clamp(-dot(n, h) * hInverse * 10.0, 0.0, 1.0);
    return vec3(1.0, 0.95, 0.85) * (uHeadlight.w * beam * fall * facing * 1.8);
}
#if !defined(FACADE) && !defined(GRASS)
// The light of the street lamps nearest the eye on a surface at p facing n: the roads, the
// pavements and what stands on them. The walls of the buildings and the grass go without (their
// pixels are many, and the lit windows carry the night), which keeps a night frame cheap.
vec3 streetLampLight(vec3 p, vec3 n) {
    // The lamps share their colour, so only their strengths add up here.
    float light = 0.0;
    for (int i = 0; i < LAMPS; ++i) {
        vec3 d = uLamps[i].xyz - p;
        float q = dot(d, d);
        // Nothing 12 m from the head on: a pool some 18 m across on the road under it, the
        // light thrown downwards. How far down it comes (d.y / |d|) times how square it falls on
        // the surface (n.d / |d|), the two lengths taken as one division.
        float reach = max(1.0 - q * (1.0 / 144.0), 0.0);
        light += uLamps[i].w * reach * reach * max(d.y, 0.0) * max(dot(n, d), 0.0) / (q + 0.01);
    }
    return uLampColour * light;
}
#endif
#endif

#if defined(GRASS) || defined(ASPHALT) || defined(FACADE)
// A value in [0, 1) for a cell, without the sine that costs a software renderer dearly.
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
#endif

void main() {
    // The fog thickens with the square of the distance: exp(-(d * density)^2) as a power of two.
    float eyeDistance2 = dot(vToEye, vToEye);
    float clearAir = exp2(-eyeDistance2 * uFogScale);
#ifdef SEE_THROUGH
    // Glowing volumes brighten towards their edges and shimmer slowly.
    vec3 n = normalize(vNormal);
    float rim = 1.0 - abs(dot(n, normalize(vToEye)));
    float height = uEye.y - vToEye.y;
    float pulse = 0.85 + 0.15 * sin(uTime * 3.0 + height * 2.0);
    fragColour = vec4(vColour.rgb * (0.8 + 0.6 * rim) * pulse,
                      clamp(vColour.a * (0.6 + 0.8 * rim) * clearAir, 0.0, 1.0));
#else
    vec3 base = vColour.rgb;
#if defined(GRASS) || defined(ASPHALT)
    vec2 ground = uEye.xz - vToEye.xz;
#endif
#ifdef GRASS
    // Patches of lighter and darker green at two scales.
    if (vTop > 0.5)
        base *= 0.90 + hash(floor(ground / 4.0)) * 0.10 + hash(floor(ground / 23.0)) * 0.12;
#endif
#ifdef ASPHALT
    // Broad, faint patches, no grain that would shimmer at a distance.
    if (vTop > 0.5) base *= 0.95 + hash(floor(ground / 11.0)) * 0.06;
#endif
#ifdef FACADE
    // Rows of windows on every wall, lit in some of them.
    vec2 inBay = fract(vFacade);
#ifdef NIGHT
    float windowGlow = 0.0;
#endif
    // A window in the middle of its bay, from 1.5 m above the foot of the wall.
    if (abs(inBay.x - 0.5) < 0.28 && abs(inBay.y - 0.55) < 0.25 && vFacade.y > 1.5 / 3.4 &&
        vFacade.y < vWall.x) {
        float room = hash(floor(vFacade) + vWall.yz);
        float lit = step(0.8, room);
        base = mix(vec3(0.16, 0.22, 0.30), vec3(0.95, 0.85, 0.55), lit * 0.6);
#ifdef NIGHT
        // After dark more rooms are lit, and they shine whatever light falls on the wall.
        windowGlow = step(0.6, room) * (0.75 + 0.25 * fract(room * 7.0));
#endif
    }
#endif
    vec3 lit = base * vLight;
#ifdef NIGHT
    vec3 surfaceAt = uEye - vToEye;
    vec3 facingWay = normalize(vNormal);
    vec3 lamps = headlightLight(surfaceAt, facingWay);
#if !defined(FACADE) && !defined(GRASS)
    lamps += streetLampLight(surfaceAt, facingWay);
#endif
    lit += base * lamps;
#endif
#ifdef SHINY
    // A small highlight so the buses, glass and the wet-looking road read as shiny: the power 24
    // by squaring.
#ifdef SUN_REFLECTION
    // The way to the eye over its length, which the fog has measured already.
#ifdef ASPHALT
    float s = max(dot(vSunReflection, vToEye), 0.0) * inversesqrt(eyeDistance2);
#else
    float s = max(dot(normalize(vSunReflection), vToEye), 0.0) * inversesqrt(eyeDistance2);
#endif
#else
    vec3 n = normalize(vNormal);
    float s = max(dot(reflect(-uSunDirection, n), normalize(vToEye)), 0.0);
#endif
    float s2 = s * s;
    float s8 = s2 * s2 * s2 * s2;
    lit += uSunColour * (s8 * s8 * s8 * 0.15);
#endif
    lit = mix(lit, base * 1.2, vColour.a);
#if defined(FACADE) && defined(NIGHT)
    lit = mix(lit, vec3(1.0, 0.80, 0.48), windowGlow);
#endif
    fragColour = vec4(mix(uFogColour, lit, clearAir), 1.0);
#endif
}
)";

// Needs no vertex attributes, just a draw of three vertices: IDs 0, 1 and 2 give the corners (-1,
// -1), (3, -1) and (-1, 3), which enclose the whole screen square. The depth comes out as exactly
// 1, so over a depth buffer cleared to 1 the test must let equal values pass, or no sky would
// appear. The division by w is left to the fragment shader.
const char* const kSkyVertexShader = R"(
uniform mat4 uInverseViewProjection;
out vec4 vFar;
void main() {
    // One triangle over the whole screen, on the far plane, so only what nothing covers is sky.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // The far point under each corner; linear in the screen, so it interpolates exactly.
    vFar = uInverseViewProjection * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// At the horizon the gradient equals the fog colour, so fully fogged ground meets the sky without
// a seam; a ray with y at 0.5 is already about 0.66 of the way to the zenith colour. The power 600
// makes the tight disc, down to about a tenth of its strength 5 degrees from the sun, while the
// twelfth power makes the wide halo. The check for rays below the horizon comes after the sun is
// added, so it cuts off disc and halo there too.
const char* const kSkyFragmentShader = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uFogColour;
uniform vec3 uZenith;
uniform float uSunGlow;       // how strongly the sun's disc and halo show: 0 once it has set
out vec4 fragColour;
void main() {
    vec3 ray = normalize(vFar.xyz / vFar.w - uEye);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 sky = mix(uFogColour, uZenith, pow(up, 0.6));
    float sun = max(dot(ray, uSunDirection), 0.0);
    float sun4 = sun * sun * sun * sun;
    sky += uSunGlow * (vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 2.0 + sun4 * sun4 * sun4 * 0.15));
    if (ray.y < 0.0) sky = uFogColour;
    fragColour = vec4(sky, 1.0);
}
)";

// SHINY switches on the sun's highlight, which grass and facades go without. By day it also adds
// the vSunReflection varying; after dark the fragment shader reflects the sun from vNormal
// instead, which the night programs pass on anyway.
const char* surfaceDefine(Surface surface) {
    switch (surface) {
        case Surface::Grass:
            return "#define GRASS\n";
        case Surface::Facade:
            return "#define FACADE\n";
        // Asphalt needs both defines: its own also makes vSunReflection flat, and as that reaches
        // the pixel uninterpolated, the highlight skips the normalize the other shiny surfaces
        // need.
        case Surface::Asphalt:
            return "#define ASPHALT\n#define SHINY\n";
        // Leaves the switch instead of returning, so that a value without a case also ends in the
        // plain text below. A new surface therefore compiles as a plain one until it gets a case
        // here and in surfaceName.
        case Surface::Plain:
            break;
    }
    return "#define SHINY\n";
}

// Only labels the program; the text never enters the shader source.
const char* surfaceName(Surface surface) {
    switch (surface) {
        case Surface::Grass:
            return "grass";
        case Surface::Facade:
            return "facade";
        case Surface::Asphalt:
            return "asphalt";
        case Surface::Plain:
            break;
    }
    return "plain";
}

}  // namespace

// Combines one surface with day or night, for example "asphalt solid after dark". NIGHT and LAMPS
// are defined together because the night code sizes uLamps and its loop with LAMPS. The number
// comes from kLampLights, so code filling that array should use the same constant.
ProgramSource solidProgram(GlslDialect dialect, Surface surface, bool afterDark) {
    // The parentheses around the choice matter: + binds tighter than ?:, so without them the
    // joined string would become the condition.
    const std::string head =
        shaderPreamble(dialect) + surfaceDefine(surface) +
        (afterDark ? "#define NIGHT\n#define LAMPS " + std::to_string(kLampLights) + "\n" : "");
    // The name is wrapped in std::string because two plain character pointers cannot be added.
    return {std::string(surfaceName(surface)) + (afterDark ? " solid after dark" : " solid"),
            head + kSolidVertexShader, head + kSolidFragmentShader};
}

ProgramSource seeThroughProgram(GlslDialect dialect) {
    const std::string head = shaderPreamble(dialect) + "#define SEE_THROUGH\n";
    return {"see-through", head + kSolidVertexShader, head + kSolidFragmentShader};
}

ProgramSource skyProgram(GlslDialect dialect) {
    const std::string head = shaderPreamble(dialect);
    return {"sky", head + kSkyVertexShader, head + kSkyFragmentShader};
}

// Day versions come first in the order of the Surface values, then the night versions in the same
// order, then see-through and sky: twice kSurfaceCount plus two in all. The cast relies on the
// Surface values running from 0 without gaps. A program built by a new function has to be added
// here by hand to be included.
std::vector<ProgramSource> allPrograms(GlslDialect dialect) {
    std::vector<ProgramSource> programs;
    for (bool afterDark : {false, true})
        for (std::size_t s = 0; s < kSurfaceCount; ++s)
            programs.push_back(solidProgram(dialect, static_cast<Surface>(s), afterDark));
    programs.push_back(seeThroughProgram(dialect));
    programs.push_back(skyProgram(dialect));
    return programs;
}

}  // namespace corvel::window
