#pragma once

#include <cstdint>
#include <unordered_map>

#include <glm/glm.hpp>

#include "window/DrawList.h"

namespace corvel {
class GameObject;
class Shape;
}  // namespace corvel

namespace corvel::window {

// Draws the people of the pavements as walking figures: a top in the shape's colour, trousers,
// skin and hair picked from the figure's own height, so a crowd wears many clothes; the legs and
// arms swing with the distance each one actually walks, and still when it stands.
class PedestrianFigures {
  public:
    // Starts a frame; forgets the figures not drawn for a while.
    void beginFrame();
    void draw(const GameObject& object, const Shape& shape, DrawList& list, float dt);
    void reset() { gaits_.clear(); }

  private:
    struct Gait {
        glm::vec3 last{0.0f};
        float phase = 0.0f;
        float pace = 0.0f;  // metres per second, eased
        std::uint64_t seen = 0;
    };
    std::unordered_map<const GameObject*, Gait> gaits_;
    std::uint64_t frame_ = 0;
};

}  // namespace corvel::window
