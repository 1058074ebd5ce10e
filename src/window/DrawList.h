#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace corvel::window {

// The meshes every solid is drawn with; each is a unit solid centred on the origin (a box of
// 1 m sides, a cylinder and a cone 1 m high and 1 m across, a sphere 1 m across), scaled and
// turned by its instance's matrix. The round ones come in cheaper versions too, which the draw
// list puts in for those small on screen: a coarser mesh, and for those standing upright (the
// trees' crowns and trunks, poles) a flat stand-in turned to face the camera, the crowns' with
// fewer sides when smaller still. The triangles are
// what a software GL pays for on a single thread.
enum class MeshId : std::size_t {
    Box,
    Cylinder,
    Sphere,
    Cone,
    CoarseCylinder,
    CoarseSphere,
    SphereImpostor,
    ConeImpostor,
    CylinderImpostor,
    FarSphereImpostor
};
inline constexpr std::size_t kMeshCount = 10;

// The surface an instance shows, carried in its colour's alpha: 0..1 plain with that share of
// glow (emissive), 2 + glow grass, 4 + glow a facade with windows, 6 + glow asphalt, 8 + glow a
// plain lamp.
namespace material {
inline constexpr float kPlain = 0.0f;
inline constexpr float kGlow = 1.0f;
inline constexpr float kGrass = 2.0f;
inline constexpr float kFacade = 4.0f;
inline constexpr float kAsphalt = 6.0f;
// 8 + glow: a lamp (a vehicle's head or tail light, a street lamp's head), drawn plain with that
// share of glow by day and glowing fully once the lamps are lit (dusk and night).
inline constexpr float kLamp = 8.0f;
}  // namespace material

// The surfaces, each drawn by its own program, in the order they are drawn: what stands on the
// ground first, the ground last, so that most of the ground's pixels are hidden before they are
// shaded.
enum class Surface : std::size_t { Plain, Facade, Asphalt, Grass };
inline constexpr std::size_t kSurfaceCount = 4;

// The surface of a material value (a colour's alpha).
Surface surfaceOf(float material);

// One drawn solid: where it stands and its colour and material.
struct Instance {
    glm::mat4 model;
    glm::vec4 colour;
};

// The six planes of a camera's view volume, for throwing away what cannot be seen.
class Frustum {
  public:
    Frustum() = default;
    explicit Frustum(const glm::mat4& viewProjection);
    // True when a sphere may be inside.
    bool mayContain(const glm::vec3& centre, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_{};
};

// What one frame draws, kept apart by surface and mesh: the solids, and the see-through glows
// drawn after them. Everything added is culled on the way in against the view volume and the draw
// distance, so the GL only ever sees what may be on screen.
class DrawList {
  public:
    // Starts a new frame seen from eye through viewProjection, drawing nothing beyond
    // farDistance metres, nor beyond where a fog of that density (exp(-(d * density)^2), none
    // when 0) leaves less than a level of 8-bit colour of what stands there.
    void begin(const glm::mat4& viewProjection, const glm::vec3& eye, float farDistance,
               float fogDensity = 0.0f);

    // Adds a solid (colour's alpha: its material); returns false when culled. A round solid
    // small on screen is drawn with a cheaper mesh: upright, as a stand-in facing the camera
    // (a cylinder thinner than kThinBelow not at all); lying or tilted, coarse.
    bool add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour);
    // Adds a see-through glow (colour's alpha: its opacity).
    bool addSeeThrough(MeshId mesh, const glm::mat4& model, const glm::vec4& colour);

    const std::vector<Instance>& solids(Surface surface, MeshId mesh) const {
        return solids_[static_cast<std::size_t>(surface)][static_cast<std::size_t>(mesh)];
    }
    const std::vector<Instance>& seeThrough(MeshId mesh) const {
        return seeThrough_[static_cast<std::size_t>(mesh)];
    }
    // Counts for the benchmark and the tests: solids kept, solids culled.
    std::size_t keptCount() const { return kept_; }
    std::size_t culledCount() const { return culled_; }

    // Orders each group for drawing: solids nearest first, so that what they hide is never
    // shaded, and glows farthest first, so that they blend over one another as seen.
    void sortForDrawing();

    // True when a sphere may be seen at all (the same test add makes), for culling whole groups.
    bool visible(const glm::vec3& centre, float radius) const;

    // A round solid whose bounding sphere looks smaller than this (its radius over its distance,
    // about 20 pixels on a 720-pixel screen) is drawn cheaper: coarse, or upright as a stand-in.
    static constexpr float kCoarseBelow = 0.032f;
    // A round stand-in looking smaller than this (about 7 pixels across its radius) is cut with
    // fewer sides: its outline still keeps within half a pixel of a circle.
    static constexpr float kFarBelow = 0.012f;
    // An upright cylinder whose width over its distance is below this (about 1.2 pixels on a
    // 720-pixel screen) is left out: far trunks and poles are only a flicker of pixels.
    static constexpr float kThinBelow = 0.002f;
    // The frame's draw distance: the one begin was given, or less where the fog is thick.
    float farDistance() const { return farDistance_; }

  private:
    // The solid's bounding sphere's radius over its distance when it may be seen, or a negative
    // value when it is culled (and counted).
    float keep(const glm::mat4& model);

    Frustum frustum_;
    glm::vec3 eye_{0.0f};
    float farDistance_ = 1000.0f;
    std::array<std::array<std::vector<Instance>, kMeshCount>, kSurfaceCount> solids_;
    std::array<std::vector<Instance>, kMeshCount> seeThrough_;
    std::size_t kept_ = 0;
    std::size_t culled_ = 0;
};

}  // namespace corvel::window
