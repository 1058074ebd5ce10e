#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "window/DrawList.h"

namespace corvel {
class Engine;
}

namespace corvel::window {

// What the world is dressed with around the scene's own objects, made once when a scene is
// loaded: lane markings (a dashed middle line on a street, a double middle line and lane lines on
// an avenue), kerbs and pavements along every road and round its bends, zebra crossings at the
// junctions, the sea with its beach and promenade, a ground that reaches the horizon, and what
// each district grows and sets beside its roads (street trees and benches in the centre, garden
// trees and hedges in the residential streets, fences along the yards, palms by the sea), laid
// out from the road network and a seed so that the same map always looks the same. Kept in a
// grid of cells so that a frame looks only at the cells in view.
class WorldDressing {
  public:
    // Builds the dressing of the engine's current scene (nothing without a road network).
    void build(const Engine& engine, std::uint32_t seed);
    void clear();

    // Adds what may be seen to the frame's list.
    void draw(DrawList& list) const;

    std::size_t instanceCount() const;

  private:
    struct Piece {
        MeshId mesh;
        Instance instance;
    };
    struct Cell {
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::vector<Piece> pieces;
    };
    void add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour);

    static constexpr float kCellSize = 80.0f;
    std::vector<Cell> cells_;
    std::vector<Piece> always_;  // too big for a cell: the far ground
    glm::vec2 origin_{0.0f};
    int columns_ = 0;
    int rows_ = 0;
};

}  // namespace corvel::window
