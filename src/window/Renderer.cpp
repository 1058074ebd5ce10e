/*
 * Turns a sorted DrawList into GL draw calls: solids surface by surface, then the sky, then the
 * blended see-through parts. init compiles the programs and uploads the static meshes once. For
 * each view, drawInto packs all instances into one buffer and walks the groups again in the same
 * order, with a running offset saying where each group begins. draw starts a frame's figures and
 * paints the main view; further drawInto calls, such as mirrors, add to them. The GL context must
 * be current throughout, the destructor included.
 */
#include "window/Renderer.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "window/Gl.h"
#include "window/Meshes.h"

namespace corvel::window {

namespace {

// Returns 0 on failure with the shader already deleted. Only the first line of the driver's log
// goes into error, to keep the message to one line.
unsigned compile(GLenum stage, const std::string& source, const std::string& name,
                 std::string& error) {
    const unsigned shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    std::string first(log);
    if (auto cut = first.find('\n'); cut != std::string::npos) first.resize(cut);
    error = "the " + name + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + first;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

// Either a linked program or 0 with error filled, leaving no shader or program behind on any
// failing path.
unsigned buildProgram(const ProgramSource& source, std::string& error) {
    const unsigned vs = compile(GL_VERTEX_SHADER, source.vertex, source.name, error);
    if (!vs) return 0;
    const unsigned fs = compile(GL_FRAGMENT_SHADER, source.fragment, source.name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    error = "the " + source.name + " shaders do not link: " + std::string(log);
    glDeleteProgram(program);
    return 0;
}

// Handles still zero are skipped, so a renderer whose init stopped early is released the same way.
Renderer::~Renderer() {
    auto release = [](GpuMesh& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        const unsigned buffers[] = {m.vertexBuffer, m.indexBuffer};
        for (unsigned b : buffers)
            if (b) glDeleteBuffers(1, &b);
    };
    for (GpuMesh& m : meshes_) release(m);
    for (GpuMesh& m : facingBox_) release(m);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    for (const SolidProgram& p : solid_)
        if (p.id) glDeleteProgram(p.id);
    for (const SolidProgram& p : solidAfterDark_)
        if (p.id) glDeleteProgram(p.id);
    if (seeThrough_.id) glDeleteProgram(seeThrough_.id);
    if (skyProgram_) glDeleteProgram(skyProgram_);
}

// A uniform the linked program does not use gets location -1, which glUniform calls silently
// ignore. That lets one SolidProgram layout serve every variant, by day, after dark and
// see-through.
bool Renderer::buildSolid(const ProgramSource& source, SolidProgram& p, std::string& error) {
    p.id = buildProgram(source, error);
    if (!p.id) return false;
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProjection = at("uViewProjection");
    p.eye = at("uEye");
    p.sunDirection = at("uSunDirection");
    p.sunColour = at("uSunColour");
    p.skyAmbient = at("uSkyAmbient");
    p.groundAmbient = at("uGroundAmbient");
    p.fogColour = at("uFogColour");
    p.fogScale = at("uFogScale");
    p.time = at("uTime");
    p.moonColour = at("uMoonColour");
    p.lamps = at("uLamps");
    p.lampColour = at("uLampColour");
    p.headlight = at("uHeadlight");
    p.headlightDirection = at("uHeadlightDirection");
    return true;
}

// Fills one mesh's vertex array. instanceBuffer_ must exist already, because the attribute
// pointers set at the end capture the buffer bound at that moment; it needs no storage yet.
void Renderer::upload(const MeshData& data, GpuMesh& m) {
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                          reinterpret_cast<void*>(sizeof(glm::vec3)));
    glGenBuffers(1, &m.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<int>(data.indices.size());
    // The instance columns come from the frame's shared buffer; drawInstances points them at
    // each group's first instance.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Five vec4 columns take locations 2 to 6, after position and normal. The divisor of 1 makes
    // them advance once per instance, not once per vertex.
    for (unsigned column = 0; column < 5; ++column) {
        const unsigned location = 2 + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(sizeof(glm::vec4) * column));
        glVertexAttribDivisor(location, 1);
    }
}

// On false, what was made so far stays in the members for the destructor to delete.
bool Renderer::init(GlslDialect dialect, std::string& error) {
    for (std::size_t s = 0; s < kSurfaceCount; ++s) {
        if (!buildSolid(solidProgram(dialect, static_cast<Surface>(s)), solid_[s], error))
            return false;
        if (!buildSolid(solidProgram(dialect, static_cast<Surface>(s), true), solidAfterDark_[s],
                        error))
            return false;
    }
    if (!buildSolid(seeThroughProgram(dialect), seeThrough_, error)) return false;
    skyProgram_ = buildProgram(skyProgram(dialect), error);
    if (!skyProgram_) return false;
    skyInverse_ = glGetUniformLocation(skyProgram_, "uInverseViewProjection");
    skyEye_ = glGetUniformLocation(skyProgram_, "uEye");
    skySun_ = glGetUniformLocation(skyProgram_, "uSunDirection");
    skyFog_ = glGetUniformLocation(skyProgram_, "uFogColour");
    skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    skyGlow_ = glGetUniformLocation(skyProgram_, "uSunGlow");
    // The sky reads no vertex attributes, but a core context still refuses to draw without a
    // vertex array bound.
    glGenVertexArrays(1, &skyVao_);

    glGenBuffers(1, &instanceBuffer_);
    // The order must follow MeshId, since the drawing code indexes meshes_ by its values.
    const MeshData data[kMeshCount] = {unitBox(),          unitCylinder(14), unitSphere(12, 8),
                                       unitCone(10),       unitCylinder(7),  unitSphere(8, 6),
                                       sphereImpostor(16), coneImpostor(),   cylinderImpostor(),
                                       sphereImpostor(10)};
    for (std::size_t i = 0; i < kMeshCount; ++i) upload(data[i], meshes_[i]);
    upload(boxFacesTowardPlus(false), facingBox_[0]);
    upload(boxFacesTowardPlus(true), facingBox_[1]);
    glBindVertexArray(0);
    // GL keeps an error until it is asked for, so this one check covers all the buffer calls
    // above.
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the renderer's buffers";
        return false;
    }
    return true;
}

// Makes p current and sets the uniforms of this view. The fog constant is log2(e), folded in here
// so the shader can use a power of two: with density 0.01 the scale is 0.000144, and at distance
// 100 the exponent is -1.44, giving 0.37, the same as exp(-1).
void Renderer::useSolid(const SolidProgram& p, const glm::mat4& viewProjection, const View& v,
                        const Atmosphere& air, float time) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(p.eye, 1, glm::value_ptr(v.eye));
    glUniform3fv(p.sunDirection, 1, glm::value_ptr(air.sunDirection));
    glUniform3fv(p.sunColour, 1, glm::value_ptr(air.sunColour));
    glUniform3fv(p.skyAmbient, 1, glm::value_ptr(air.skyAmbient));
    glUniform3fv(p.groundAmbient, 1, glm::value_ptr(air.groundAmbient));
    glUniform3fv(p.fogColour, 1, glm::value_ptr(air.fogColour));
    // exp(-(d * density)^2) = 2^-(d^2 * density^2 * log2(e)).
    glUniform1f(p.fogScale, air.fogDensity * air.fogDensity * 1.44269504f);
    glUniform1f(p.time, time);
    // Programs with none of these three uniforms skip the night uploads.
    if (p.lamps >= 0 || p.headlight >= 0 || p.moonColour >= 0) setNightLights(p, air);
}

void Renderer::setNightLights(const SolidProgram& p, const Atmosphere& air) {
    glUniform3fv(p.moonColour, 1, glm::value_ptr(air.moonColour));
    // The location of an array uniform is that of its first element; the count then fills the rest
    // from air.lamps, which must lie contiguous in memory.
    glUniform4fv(p.lamps, static_cast<GLsizei>(air.lamps.size()), glm::value_ptr(air.lamps[0]));
    glUniform3fv(p.lampColour, 1, glm::value_ptr(air.lampColour));
    glUniform4fv(p.headlight, 1, glm::value_ptr(air.headlight));
    glUniform3fv(p.headlightDirection, 1, glm::value_ptr(air.headlightDirection));
}

// Draws count instances beginning at first in the shared buffer. The GL versions in use have no
// base-instance draw, so the start is given by pointing the five columns at byte first *
// sizeof(Instance) again before each call. An empty group returns early and adds nothing to the
// frame's figures.
void Renderer::drawInstances(const GpuMesh& mesh, std::size_t first, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (unsigned column = 0; column < 5; ++column)
        glVertexAttribPointer(
            2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
            reinterpret_cast<void*>(first * sizeof(Instance) + sizeof(glm::vec4) * column));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
    ++drawCalls_;
    triangles_ += count * static_cast<std::size_t>(mesh.indexCount / 3);
}

void Renderer::draw(DrawList& list, const View& v, const Atmosphere& air, int width, int height,
                    float time) {
    // A frame starts here; the mirrors drawn into it afterwards add to its figures.
    drawCalls_ = 0;
    triangles_ = 0;
    drawInto(list, v, air, 0, 0, width, height, time, false);
}

// Draws one view into the rectangle x, y, width, height, counted from the bottom left. mirrored
// says that the view flips handedness, which reverses the winding on screen. The whole instance
// buffer is replaced on each call, so a mirror can follow the main view in the same frame.
void Renderer::drawInto(DrawList& list, const View& v, const Atmosphere& air, int x, int y,
                        int width, int height, float time, bool mirrored) {
    list.sortForDrawing();
    // One upload a frame: every group's instances one after another, in drawing order.
    frame_.clear();
    for (std::size_t s = 0; s < kSurfaceCount; ++s)
        for (std::size_t i = 0; i < kMeshCount; ++i) {
            const auto& group = list.solids(static_cast<Surface>(s), static_cast<MeshId>(i));
            if (static_cast<MeshId>(i) != MeshId::Box || !boxesByFaces(s)) {
                frame_.insert(frame_.end(), group.begin(), group.end());
                continue;
            }
            // A box sends only the three faces it may show: half the triangles and vertices of
            // the whole box, and the others would be culled anyway. Those turned with a mirror
            // follow those without, each still nearest first.
            const std::size_t start = frame_.size();
            mirroredBoxes_.clear();
            for (const Instance& box : group) {
                // Worked on as a copy, since facingTheEye takes the model to adjust for this eye
                // while the list's own instance must stay unchanged.
                Instance turned = box;
                if (facingTheEye(turned.model, v.eye))
                    mirroredBoxes_.push_back(turned);
                else
                    frame_.push_back(turned);
            }
            // Kept for the drawing pass, which needs the split to pick the right half-box mesh.
            // The two counts add up to the group's size, so the running offset there stays true.
            facingCounts_[s] = {frame_.size() - start, mirroredBoxes_.size()};
            frame_.insert(frame_.end(), mirroredBoxes_.begin(), mirroredBoxes_.end());
        }
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        const auto& group = list.seeThrough(static_cast<MeshId>(i));
        frame_.insert(frame_.end(), group.begin(), group.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Capacity only grows: 300 instances reserve 1024 places, 900 reserve 1800. Doubling keeps a
    // slowly growing scene from resizing every frame.
    if (frame_.size() > instanceCapacity_)
        instanceCapacity_ = std::max<std::size_t>(frame_.size() * 2, 1024);
    // Orphaning the old storage lets the driver keep drawing from it meanwhile.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(frame_.size() * sizeof(Instance)),
                    frame_.data());

    glViewport(x, y, width, height);
    // Only the part drawn into loses its depth.
    glEnable(GL_SCISSOR_TEST);
    // The viewport does not limit glClear, but the scissor does; without it a mirror would wipe
    // the depth of the whole window.
    glScissor(x, y, width, height);
    glDisable(GL_BLEND);
    // The unit solids wind counter-clockwise seen from outside in their own right-handed sense,
    // which the left-handed view turns clockwise on screen; their backs are never seen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    // Depth clears obey the write mask, so it has to be on before the clear.
    glDepthMask(GL_TRUE);
    // Every pixel is drawn (solids, then the sky), so only the depth needs clearing.
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    const glm::mat4 viewProjection = v.projection * v.view;

    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a fragment at depth exactly 1.0 pass where nothing was drawn over the
    // cleared value.
    glDepthFunc(GL_LEQUAL);
    // Index of the next group's first instance. Both loops below must visit the groups exactly as
    // the packing did, or they would draw one group's instances with another's mesh.
    std::size_t first = 0;
    for (std::size_t s = 0; s < kSurfaceCount; ++s) {
        bool used = false;
        for (std::size_t i = 0; i < kMeshCount; ++i) {
            const std::size_t count =
                list.solids(static_cast<Surface>(s), static_cast<MeshId>(i)).size();
            // The program is switched at a surface's first group that has instances, so an empty
            // surface costs no uniform uploads.
            if (count && !used) {
                useSolid(solidFor(s, air), viewProjection, v, air, time);
                used = true;
            }
            if (static_cast<MeshId>(i) == MeshId::Box && boxesByFaces(s)) {
                const auto [plain, turned] = facingCounts_[s];
                drawInstances(facingBox_[0], first, plain);
                drawInstances(facingBox_[1], first + plain, turned);
            } else {
                drawInstances(meshes_[i], first, count);
            }
            first += count;
        }
    }

    // The sky last, behind the solids: only the pixels they left open are shaded.
    glUseProgram(skyProgram_);
    // Lets the sky shader turn a place on the screen back into a direction in the world.
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(skyInverse_, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(skyEye_, 1, glm::value_ptr(v.eye));
    glUniform3fv(skySun_, 1, glm::value_ptr(air.sunDirection));
    glUniform3fv(skyFog_, 1, glm::value_ptr(air.fogColour));
    glUniform3fv(skyZenith_, 1, glm::value_ptr(air.zenith));
    glUniform1f(skyGlow_, air.sunGlow);
    glBindVertexArray(skyVao_);
    // The screen's triangle winds the other way from the solids; it has no back to hide.
    glDisable(GL_CULL_FACE);
    // Three vertices without any buffer, so the vertex shader has to place them itself. The sky
    // counts as a draw call but not in triangles_.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    ++drawCalls_;

    // Glows over the solids: blended, tested against the depth but not writing it.
    useSolid(seeThrough_, viewProjection, v, air, time);
    // The depth test stays on from the solids, so a glow behind a wall remains hidden. Boxes here
    // use the whole mesh, because the split by faces is made for solids only.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        const std::size_t count = list.seeThrough(static_cast<MeshId>(i)).size();
        drawInstances(meshes_[i], first, count);
        first += count;
    }
    // Left off, the mask would make a later depth clear do nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    // A mirrored view set the opposite winding; this puts back the usual one. The viewport and the
    // last program stay as they are, so whoever draws next sets its own.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

}  // namespace corvel::window
