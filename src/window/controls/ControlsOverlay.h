#pragma once

struct ImDrawList;
struct ImFont;

namespace corvel::window {

struct CanvasBox;
class SdlControls;

// Draws the on-screen controls of the scheme in use over the game's widgets while the player
// drives (the wheel turned as far as it is, the pedals and arrows pushed in while held, the tilt
// gauge with its dead zone and the tilt's marker), and the ring of the button a pad has chosen.
void drawControls(ImDrawList& list, ImFont* font, const CanvasBox& canvas,
                  const SdlControls& controls, float time);

}  // namespace corvel::window
