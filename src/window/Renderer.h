#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "window/DrawList.h"
#include "window/Meshes.h"
#include "window/Shaders.h"

namespace corvel::window {

// Where the world is seen from for one frame.
struct View {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    float farDistance = 700.0f;
};

// The light and the air of the world.
struct Atmosphere {
    glm::vec3 sunDirection = glm::normalize(glm::vec3(0.45f, 0.8f, -0.35f));
    glm::vec3 sunColour{1.0f, 0.95f, 0.85f};
    glm::vec3 skyAmbient{0.42f, 0.47f, 0.56f};
    glm::vec3 groundAmbient{0.30f, 0.28f, 0.24f};
    glm::vec3 fogColour{0.72f, 0.80f, 0.88f};
    glm::vec3 zenith{0.30f, 0.50f, 0.82f};
    float fogDensity = 1.0f / 520.0f;
    // The sun's disc and halo in the sky: 1 by day, fading to 0 once it has set.
    float sunGlow = 1.0f;
    // After dark (the lamps lit): moonlight from opposite the sun, the street lamps nearest the
    // eye (xyz the lamp's head, w its strength, 0 for none) and the bus's headlights (xyz where
    // they shine from, w 1 when on, and the way they point).
    bool lampsLit = false;
    glm::vec3 moonColour{0.0f};
    std::array<glm::vec4, kLampLights> lamps{};
    glm::vec3 lampColour{2.6f, 2.0f, 1.25f};
    glm::vec4 headlight{0.0f};
    glm::vec3 headlightDirection{0.0f, 0.0f, 1.0f};
};

// Draws a frame's DrawList with OpenGL: the solids instanced by surface and mesh, nearest first
// and the ground last, then the sky where nothing stands, then the glows. Everything it needs
// (programs, meshes, the instance buffer) is made in init, so a machine without the needed GL
// fails there, before the game starts.
class Renderer {
  public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds the programs and meshes on the current context; false with a message naming what
    // failed (a shader that does not compile, a program that does not link).
    bool init(GlslDialect dialect, std::string& error);

    // Draws into the bound framebuffer's viewport of width x height pixels; sorts the list's
    // groups for drawing first.
    void draw(DrawList& list, const View& view, const Atmosphere& air, int width, int height,
              float time);
    // The same into a part of the framebuffer (x, y from its bottom left corner, in pixels),
    // leaving the rest as it is; mirrored for a view whose projection swaps left and right.
    void drawInto(DrawList& list, const View& view, const Atmosphere& air, int x, int y, int width,
                  int height, float time, bool mirrored);

    // Triangles and draw calls of the last frame (draw and the drawInto calls after it), for the
    // benchmark.
    std::size_t lastDrawCalls() const { return drawCalls_; }
    std::size_t lastTriangles() const { return triangles_; }

  private:
    struct GpuMesh {
        unsigned vao = 0;
        unsigned vertexBuffer = 0;
        unsigned indexBuffer = 0;
        int indexCount = 0;
    };
    // A solid or see-through program and where its uniforms are.
    struct SolidProgram {
        unsigned id = 0;
        int viewProjection = -1, eye = -1, sunDirection = -1, sunColour = -1, skyAmbient = -1,
            groundAmbient = -1, fogColour = -1, fogScale = -1, time = -1;
        // After dark only (-1 in the day's programs).
        int moonColour = -1, lamps = -1, lampColour = -1, headlight = -1, headlightDirection = -1;
    };
    bool buildSolid(const ProgramSource& source, SolidProgram& program, std::string& error);
    void useSolid(const SolidProgram& program, const glm::mat4& viewProjection, const View& v,
                  const Atmosphere& air, float time);
    // The after-dark lights' uniforms of a program that has them.
    static void setNightLights(const SolidProgram& program, const Atmosphere& air);
    // The program the solids of a surface are drawn with in this light.
    const SolidProgram& solidFor(std::size_t surface, const Atmosphere& air) const {
        return air.lampsLit ? solidAfterDark_[surface] : solid_[surface];
    }
    // Draws instances [first, first + count) of the frame's instance buffer with a mesh.
    void drawInstances(const GpuMesh& mesh, std::size_t first, std::size_t count);
    // Makes a mesh's buffers, its instance columns read from the frame's instance buffer.
    void upload(const MeshData& data, GpuMesh& mesh);
    // Whether a surface's boxes are drawn by the faces they show (see facingTheEye): all but the
    // facades, whose windows are laid out along the box's own axes.
    static bool boxesByFaces(std::size_t surface) {
        return surface != static_cast<std::size_t>(Surface::Facade);
    }

    std::array<SolidProgram, kSurfaceCount> solid_{};
    std::array<SolidProgram, kSurfaceCount> solidAfterDark_{};
    SolidProgram seeThrough_{};
    unsigned skyProgram_ = 0;
    int skyInverse_ = -1, skyEye_ = -1, skySun_ = -1, skyFog_ = -1, skyZenith_ = -1, skyGlow_ = -1;
    unsigned skyVao_ = 0;
    std::array<GpuMesh, kMeshCount> meshes_{};
    // A box's three faces toward the eye, wound as drawn and mirrored, and how many boxes of
    // each surface take each in this frame.
    std::array<GpuMesh, 2> facingBox_{};
    std::array<std::array<std::size_t, 2>, kSurfaceCount> facingCounts_{};
    // Every instance of a frame, in drawing order, uploaded once a frame.
    unsigned instanceBuffer_ = 0;
    std::size_t instanceCapacity_ = 0;
    std::vector<Instance> frame_;
    std::vector<Instance> mirroredBoxes_;
    std::size_t drawCalls_ = 0;
    std::size_t triangles_ = 0;
};

// Compiles and links a program; 0 with a message naming the program and the compiler's first
// line when it fails.
unsigned buildProgram(const ProgramSource& source, std::string& error);

}  // namespace corvel::window
