#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/roads/Minimap.h"
#include "window/MinimapSources.h"

struct ImDrawList;

namespace corvel {
class Engine;
}

namespace corvel::window {

// Writes a text into a box (x0, y0, x1, y1) at a size, in a colour, centred or from the left.
using MinimapText = std::function<void(const std::string& s, float x0, float y0, float x1, float y1,
                                       float size, unsigned colour, bool centred)>;

// The stretches of a line through points that may show in the box (x0, y0, x1, y1) grown by
// margin on every side: the first and last point of each, in order. A stretch keeps one segment
// beyond each end of what is near, so that the bends where the line leaves the box are joined as
// in the whole line. The roads of a town run far beyond the map; only what is near it is drawn.
std::vector<std::pair<int, int>> stretchesNear(const std::vector<glm::vec2>& points, float x0,
                                               float y0, float x1, float y1, float margin);

// The colour a kind of place is marked in.
unsigned markColour(Minimap::MarkKind kind);

// The minimap in its box of window pixels: the roads, the navigator's route to its next goal,
// the places the map marks (stops, the toll plaza, the pumps, the end; those out of view at the
// map's edge, the way they lie), the bus as an arrow, and above it the way to go along the route
// with the next goal's name and distance along the roads. scale is window pixels per pixel of a
// 1280 x 720 screen.
void drawMinimap(MinimapSources& sources, const Engine& engine, ImDrawList& list, float x0,
                 float y0, float x1, float y1, float scale, float time, const MinimapText& text);
// The same, its sources searched for on this call.
void drawMinimap(const Engine& engine, ImDrawList& list, float x0, float y0, float x1, float y1,
                 float scale, float time, const MinimapText& text);

}  // namespace corvel::window
