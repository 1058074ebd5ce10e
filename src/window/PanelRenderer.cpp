/*
 * Draws a finished ImGui frame with OpenGL. init builds the program, records the vertex layout,
 * uploads the font atlas and hands its texture id to ImGui, so that the draw commands bring that
 * id back. draw then sets the GL state through setState, streams each list's vertices and indices
 * into one shared pair of buffers, and issues a scissored draw call per visible command. Both need
 * a current ImGui context besides the GL one, and draw does nothing until the program exists.
 */
#include "window/PanelRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "window/Gl.h"
#include "window/Renderer.h"

namespace corvel::window {

namespace {

// A flat output takes one vertex's value for the whole triangle, so that vertex alone decides
// whether the atlas is read. A triangle that mixed the white texel with glyph places would come
// out wrong in one of the two ways.
const char* const kPanelVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;

uniform vec4 uToClip;   // xy scale, zw offset: window pixels to clip space
uniform vec2 uWhite;    // where the atlas's white texel is

out vec2 vUv;
out vec4 vColour;
flat out float vTextured;   // 0 for a plain fill: every vertex of its triangle names the white texel

void main() {
    vUv = aUv;
    vColour = aColour;
    vec2 off = abs(aUv - uWhite);
    vTextured = max(off.x, off.y) < 1e-6 ? 0.0 : 1.0;
    gl_Position = vec4(aPosition * uToClip.xy + uToClip.zw, 0.0, 1.0);
}
)";

const char* const kPanelFragmentShader = R"(
in vec2 vUv;
in vec4 vColour;
flat in float vTextured;

uniform sampler2D uAtlas;

out vec4 fragColour;

void main() {
    vec4 colour = vColour;
    // Glyphs and textured line edges read the atlas; a fill's pixels would read opaque white.
    if (vTextured > 0.5) colour *= texture(uAtlas, vUv);
    fragColour = colour;
}
)";

}  // namespace

ProgramSource panelProgram(GlslDialect dialect) {
    const std::string preamble = shaderPreamble(dialect);
    return {"panels", preamble + kPanelVertexShader, preamble + kPanelFragmentShader};
}

// Zero handles are skipped, so this also cleans up after an init that failed halfway. ImGui's
// context may already be gone by now; if it is not, its atlas must stop naming the deleted
// texture.
PanelRenderer::~PanelRenderer() {
    if (fontTexture_) {
        glDeleteTextures(1, &fontTexture_);
        if (ImGui::GetCurrentContext()) ImGui::GetIO().Fonts->SetTexID(nullptr);
    }
    const unsigned buffers[] = {vertexBuffer_, indexBuffer_};
    for (unsigned b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool PanelRenderer::init(GlslDialect dialect, std::string& error) {
    program_ = buildProgram(panelProgram(dialect), error);
    if (!program_) return false;
    toClip_ = glGetUniformLocation(program_, "uToClip");
    white_ = glGetUniformLocation(program_, "uWhite");
    atlas_ = glGetUniformLocation(program_, "uAtlas");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The index buffer's binding belongs to the vertex array, so it is made while vao_ is bound;
    // the vertex buffer is instead captured by each glVertexAttribPointer call below. Binding vao_
    // later brings both back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised bytes: a channel of 255 reaches the shader as 1.0 and 51 as 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);

    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "corvel-panels";
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The pixels stay the atlas's own and are not freed here. Fonts added after this call would be
    // missing from the texture.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (!pixels || width <= 0 || height <= 0) {
        error = "the panels' font atlas could not be built";
        return false;
    }
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Only level 0 is uploaded; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
    return true;
}

void PanelRenderer::setState(const ImDrawData& data, int width, int height) {
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that an opaque target stays opaque: a half-transparent panel
    // over alpha 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    // ImGui's pixels run from DisplayPos over DisplaySize, y down; clip space runs y up.
    const float sx = 2.0f / data.DisplaySize.x;
    const float sy = -2.0f / data.DisplaySize.y;
    // For a 1280 x 720 display at the origin, x = 0 maps to -1 and x = 1280 to 1, while y = 0 maps
    // to 1 and y = 720 to -1. A DisplayPos other than zero is taken off through the offset.
    glUniform4f(toClip_, sx, sy, -1.0f - data.DisplayPos.x * sx, 1.0f - data.DisplayPos.y * sy);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    glUniform2f(white_, white.x, white.y);
    glUniform1i(atlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
}

void PanelRenderer::draw(const ImDrawData& data) {
    const int width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    const int height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    // A window minimised to nothing has no pixels to draw. This return also keeps setState from
    // dividing by a zero DisplaySize, and it leaves the GL state untouched.
    if (!program_ || width <= 0 || height <= 0 || data.CmdListsCount <= 0) return;
    setState(data, width, height);
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const ImVec2 origin = data.DisplayPos;
    const ImVec2 scale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        if (!list) continue;
        // The buffers are bound again after a callback may have drawn something else.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->VtxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        // This target means the index buffer of whichever vertex array is bound, so the upload
        // relies on vao_ being bound.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list->IdxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        GLuint boundTexture = 0;
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& command = list->CmdBuffer[c];
            if (command.UserCallback) {
                // ImGui's reset request is a marker value and not a function, so it must be caught
                // before the call below. The bound texture is forgotten with it, since an earlier
                // callback may have changed it.
                if (command.UserCallback == ImDrawCallback_ResetRenderState) {
                    setState(data, width, height);
                    boundTexture = 0;
                } else {
                    command.UserCallback(list, &command);
                }
                continue;
            }
            // The command's rectangle in the framebuffer's pixels, y up, within the window.
            const float x0 = std::max((command.ClipRect.x - origin.x) * scale.x, 0.0f);
            const float y0 = std::max((command.ClipRect.y - origin.y) * scale.y, 0.0f);
            const float x1 =
                std::min((command.ClipRect.z - origin.x) * scale.x, static_cast<float>(width));
            const float y1 =
                std::min((command.ClipRect.w - origin.y) * scale.y, static_cast<float>(height));
            // A rectangle wholly outside the window ends up inverted here, and glScissor refuses
            // negative sizes.
            if (x1 <= x0 || y1 <= y0 || command.ElemCount == 0) continue;
            // The scissor counts from the bottom edge: in a framebuffer 720 high, a rectangle from
            // y0 = 100 to y1 = 300 starts at 420 and is 200 high.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            const auto texture =
                static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(command.GetTexID()));
            if (texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                boundTexture = texture;
            }
            // The last argument is a byte offset into the index buffer: IdxOffset 300 with
            // two-byte indices is 600.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.ElemCount), indexType,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(command.IdxOffset) *
                                                   sizeof(ImDrawIdx)));
        }
    }
    // What the world's drawing leaves, so the next frame (or a loading screen's clear) starts
    // from it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace corvel::window
