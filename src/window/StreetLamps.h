#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "window/DrawList.h"
#include "window/Renderer.h"

namespace corvel {
class Engine;
class RoadGraph;
}  // namespace corvel

namespace corvel::window {

// The street lamps along every road, made once when a scene is loaded: a post at the kerb, an arm
// over the road and the lamp's head, on both sides in turn, following each road's centre line
// (bends included) and its width, and leaving out the junctions and whatever the scene stands
// beside the road. Their heads glow after dark, and the nearest of them light the road.
class StreetLamps {
  public:
    // Lays out the lamps of the engine's current scene (none without a road network).
    void build(const Engine& engine);
    // A footprint on the ground no post stands in: a box of halfSize (x and z) about the origin
    // of a frame (world to box).
    struct Footprint {
        glm::mat4 worldToBox{1.0f};
        glm::vec2 halfSize{0.0f};
    };
    // Lays out the lamps along a graph's roads of halfWidth metres from the centre line to the
    // kerb (at least: wider roads keep their lanes clear), outside the footprints.
    void layOut(const RoadGraph& graph, float halfWidth, const std::vector<Footprint>& clear);
    void clear();

    // Adds the lamps that may be seen to the frame's list.
    void draw(DrawList& list) const;

    // Puts the lamps nearest eye into air's lamp lights, each fading out before the next lamp
    // not lit takes its place, so no pool of light comes or goes at once.
    void lightNear(const glm::vec3& eye, Atmosphere& air) const;

    // Where each lamp's light hangs, for tests and tools.
    const std::vector<glm::vec3>& heads() const { return heads_; }

    // Metres between lamps along a road (on alternate sides).
    static constexpr float kSpacing = 22.0f;
    // Height of a lamp's head above the road.
    static constexpr float kHeight = 7.2f;

  private:
    struct Cell {
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::vector<std::pair<MeshId, Instance>> pieces;
    };
    void add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour);

    static constexpr float kCellSize = 80.0f;
    std::vector<Cell> cells_;
    std::vector<glm::vec3> heads_;
};

}  // namespace corvel::window
