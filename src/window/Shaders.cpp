#include "window/Shaders.h"

namespace corvel::window {

std::string shaderPreamble(GlslDialect dialect) {
    if (dialect == GlslDialect::Es300) return "#version 300 es\nprecision highp float;\n";
    return "#version 330 core\n";
}

// Per instance: the model matrix in four columns and a colour whose alpha carries the material:
// 0..1 glow (emissive share), 2 + glow for grass, 4 + glow for a facade with windows, 6 + glow
// for asphalt. In the see-through pass the alpha is the opacity and everything glows.
const char* const kSolidVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColour;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vScale;
flat out vec4 vColour;
flat out vec3 vCentre;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    // A rotation and a scale without shear: dividing by the squared scale gives the normal.
    vNormal = normalize(m * (aNormal / max(scale2, vec3(1e-8))));
    vWorld = world.xyz;
    vLocal = aPosition;
    vScale = sqrt(scale2);
    vColour = aColour;
    vCentre = aModel3.xyz;
    gl_Position = uViewProjection * world;
}
)";

const char* const kSolidFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vScale;
flat in vec4 vColour;
flat in vec3 vCentre;

uniform vec3 uEye;
uniform vec3 uSunDirection;   // towards the sun
uniform vec3 uSunColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColour;
uniform float uFogDensity;
uniform int uSeeThrough;
uniform float uTime;

out vec4 fragColour;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 base = vColour.rgb;
    float material = vColour.a;
    if (uSeeThrough == 1) {
        float d = length(vWorld - uEye);
        float fog = exp(-pow(d * uFogDensity, 2.0));
        // Glowing volumes brighten towards their edges and shimmer slowly.
        float rim = 1.0 - abs(dot(n, normalize(uEye - vWorld)));
        float pulse = 0.85 + 0.15 * sin(uTime * 3.0 + vWorld.y * 2.0);
        fragColour = vec4(base * (0.8 + 0.6 * rim) * pulse,
                          clamp(material * (0.6 + 0.8 * rim) * fog, 0.0, 1.0));
        return;
    }
    float kind = floor(material / 2.0);
    float glow = clamp(material - kind * 2.0, 0.0, 1.0);
    if (kind == 1.0 && n.y > 0.5) {
        // Grass: patches of lighter and darker green at two scales.
        vec2 cell = floor(vWorld.xz / 4.0);
        float v = hash(cell) * 0.10 + hash(floor(vWorld.xz / 23.0)) * 0.12;
        base *= 0.90 + v;
    } else if (kind == 2.0 && abs(n.y) < 0.5) {
        // A facade: rows of windows on every wall, lit in some of them.
        vec2 facade = vec2(abs(n.x) > 0.5 ? vLocal.z * vScale.z : vLocal.x * vScale.x,
                           vLocal.y * vScale.y + vScale.y * 0.5);
        vec2 bay = vec2(3.2, 3.4);
        vec2 inBay = fract(facade / bay);
        vec2 id = floor(facade / bay);
        bool window = inBay.x > 0.22 && inBay.x < 0.78 && inBay.y > 0.30 && inBay.y < 0.80 &&
                      facade.y > 1.5 && facade.y < vScale.y - 0.8;
        if (window) {
            float lit = step(0.8, hash(id + floor(vCentre.xz)));
            base = mix(vec3(0.16, 0.22, 0.30), vec3(0.95, 0.85, 0.55), lit * 0.6);
        }
    } else if (kind == 2.0 && n.y > 0.5) {
        base *= 0.75;  // roofs a shade darker than the walls
    } else if (kind == 3.0 && n.y > 0.5) {
        // Asphalt: broad, faint patches, no grain that would shimmer at a distance.
        base *= 0.95 + hash(floor(vWorld.xz / 11.0)) * 0.06;
    }

    float sun = max(dot(n, uSunDirection), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient + uSunColour * sun);
    // A small highlight on the bodies so the buses and glass read as shiny.
    vec3 toEye = normalize(uEye - vWorld);
    float highlight = pow(max(dot(reflect(-uSunDirection, n), toEye), 0.0), 24.0) * 0.15;
    lit += uSunColour * highlight;
    lit = mix(lit, base * 1.2, glow);
    float d = length(vWorld - uEye);
    float fog = 1.0 - exp(-pow(d * uFogDensity, 2.0));
    fragColour = vec4(mix(lit, uFogColour, fog), 1.0);
}
)";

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

const char* const kSkyFragmentShader = R"(
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uSunDirection;
uniform vec3 uFogColour;
uniform vec3 uZenith;
out vec4 fragColour;
void main() {
    vec3 ray = normalize(vFar.xyz / vFar.w - uEye);
    float up = clamp(ray.y, 0.0, 1.0);
    vec3 sky = mix(uFogColour, uZenith, pow(up, 0.6));
    float sun = max(dot(ray, uSunDirection), 0.0);
    sky += vec3(1.0, 0.9, 0.7) * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.15);
    if (ray.y < 0.0) sky = uFogColour;
    fragColour = vec4(sky, 1.0);
}
)";

}  // namespace corvel::window
