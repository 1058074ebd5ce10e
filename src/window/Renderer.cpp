#include "window/Renderer.h"

#include <glm/gtc/type_ptr.hpp>

#include "window/Gl.h"
#include "window/Meshes.h"

namespace corvel::window {

namespace {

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

unsigned buildProgram(GlslDialect dialect, const char* vertex, const char* fragment,
                      const std::string& name, std::string& error) {
    const std::string preamble = shaderPreamble(dialect);
    const unsigned vs = compile(GL_VERTEX_SHADER, preamble + vertex, name, error);
    if (!vs) return 0;
    const unsigned fs = compile(GL_FRAGMENT_SHADER, preamble + fragment, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    error = "the " + name + " shaders do not link: " + std::string(log);
    glDeleteProgram(program);
    return 0;
}

Renderer::~Renderer() {
    for (GpuMesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        const unsigned buffers[] = {m.vertexBuffer, m.indexBuffer, m.instanceBuffer};
        for (unsigned b : buffers)
            if (b) glDeleteBuffers(1, &b);
    }
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (solidProgram_) glDeleteProgram(solidProgram_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
}

bool Renderer::init(GlslDialect dialect, std::string& error) {
    solidProgram_ = buildProgram(dialect, kSolidVertexShader, kSolidFragmentShader, "solid", error);
    if (!solidProgram_) return false;
    skyProgram_ = buildProgram(dialect, kSkyVertexShader, kSkyFragmentShader, "sky", error);
    if (!skyProgram_) return false;
    glGenVertexArrays(1, &skyVao_);

    const MeshData data[kMeshCount] = {unitBox(), unitCylinder(14), unitSphere(12, 8),
                                       unitCone(10)};
    for (std::size_t i = 0; i < kMeshCount; ++i) {
        GpuMesh& m = meshes_[i];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data[i].vertices.size() * sizeof(MeshData::Vertex)),
                     data[i].vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                              reinterpret_cast<void*>(sizeof(glm::vec3)));
        glGenBuffers(1, &m.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(data[i].indices.size() * sizeof(unsigned)),
                     data[i].indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<int>(data[i].indices.size());
        glGenBuffers(1, &m.instanceBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
        for (unsigned column = 0; column < 5; ++column) {
            const unsigned location = 2 + column;
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * column));
            glVertexAttribDivisor(location, 1);
        }
    }
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) {
        error = "the GL context refused the renderer's buffers";
        return false;
    }
    return true;
}

void Renderer::drawInstances(GpuMesh& mesh, const std::vector<Instance>& instances) {
    if (instances.empty()) return;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
    if (instances.size() > mesh.instanceCapacity) {
        mesh.instanceCapacity = instances.size() * 2;
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    } else {
        // Orphaning the old storage lets the driver keep drawing from it meanwhile.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(instances.size()));
    ++drawCalls_;
}

void Renderer::draw(const DrawList& list, const View& v, const Atmosphere& air, int width,
                    int height, float time) {
    drawCalls_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // The unit solids wind counter-clockwise seen from outside in their own right-handed sense,
    // which the left-handed view turns clockwise on screen; their backs are never seen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    // Every pixel is drawn (solids, then the sky), so only the depth needs clearing.
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    const glm::mat4 viewProjection = v.projection * v.view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(solidProgram_);
    auto uniform = [&](const char* name) { return glGetUniformLocation(solidProgram_, name); };
    glUniformMatrix4fv(uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(uniform("uEye"), 1, glm::value_ptr(v.eye));
    glUniform3fv(uniform("uSunDirection"), 1, glm::value_ptr(air.sunDirection));
    glUniform3fv(uniform("uSunColour"), 1, glm::value_ptr(air.sunColour));
    glUniform3fv(uniform("uSkyAmbient"), 1, glm::value_ptr(air.skyAmbient));
    glUniform3fv(uniform("uGroundAmbient"), 1, glm::value_ptr(air.groundAmbient));
    glUniform3fv(uniform("uFogColour"), 1, glm::value_ptr(air.fogColour));
    glUniform1f(uniform("uFogDensity"), air.fogDensity);
    glUniform1f(uniform("uTime"), time);
    glUniform1i(uniform("uSeeThrough"), 0);
    for (std::size_t i = 0; i < kMeshCount; ++i)
        drawInstances(meshes_[i], list.solids(static_cast<MeshId>(i)));

    // The sky last, behind the solids: only the pixels they left open are shaded.
    glUseProgram(skyProgram_);
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uEye"), 1, glm::value_ptr(v.eye));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uSunDirection"), 1,
                 glm::value_ptr(air.sunDirection));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uFogColour"), 1, glm::value_ptr(air.fogColour));
    glUniform3fv(glGetUniformLocation(skyProgram_, "uZenith"), 1, glm::value_ptr(air.zenith));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;

    glUseProgram(solidProgram_);
    // Glows over the solids: blended, tested against the depth but not writing it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUniform1i(uniform("uSeeThrough"), 1);
    for (std::size_t i = 0; i < kMeshCount; ++i)
        drawInstances(meshes_[i], list.seeThrough(static_cast<MeshId>(i)));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace corvel::window
