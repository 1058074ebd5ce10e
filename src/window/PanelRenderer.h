#pragma once

#include <string>

#include "window/Shaders.h"

struct ImDrawData;

namespace corvel::window {

// The panels' program: ImGui's vertices (window pixels, texture place, colour) drawn with the
// font atlas. Most of the panels' pixels are plain fills, whose vertices all name the atlas's
// white texel; those skip the texture read, which is a third of a panel pixel's cost on a
// software GL, and look exactly the same (the white texel is opaque white).
ProgramSource panelProgram(GlslDialect dialect);

// Draws ImGui's frames onto the window: the font atlas as a texture, each command clipped to its
// rectangle, blended over the world. Callbacks in the lists (a mirror's view) run in their place,
// and the panels' state is set again after each. Made once the fonts are added; needs the GL
// context it was made in until it goes.
class PanelRenderer {
  public:
    PanelRenderer() = default;
    ~PanelRenderer();
    PanelRenderer(const PanelRenderer&) = delete;
    PanelRenderer& operator=(const PanelRenderer&) = delete;

    // The program, the buffers and the font atlas's texture (built here if ImGui has not yet).
    bool init(GlslDialect dialect, std::string& error);
    // One ImGui frame. Leaves blending and clipping off and the depth test and face culling on,
    // as the world's drawing leaves them.
    void draw(const ImDrawData& data);

  private:
    void setState(const ImDrawData& data, int width, int height);

    unsigned program_ = 0;
    unsigned vao_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned fontTexture_ = 0;
    int toClip_ = -1;  // scale and offset from ImGui's pixels to clip space
    int white_ = -1;   // the atlas's white texel
    int atlas_ = -1;
};

}  // namespace corvel::window
