#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace corvel {
class Engine;
class GameObject;
class Shape;
class Transform;
}  // namespace corvel

namespace corvel::window {

class DrawList;

// The scene's shapes kept from frame to frame and filed by square cells of the ground, so that a
// frame draws what its view may hold and skips whole cells out of it: the frame grows with what is
// seen, not with what the town holds. The list is made again only when objects or components
// come or go; a shape that moves, or whose size changes, is from then on tested on its own every
// frame, as are the shapes drawn with parts beyond their own box (a bus, a stop's shelter, a toll
// booth) and the very large ones (the ground).
class SceneCells {
  public:
    static constexpr float kCellSize = 32.0f;

    // Brings the kept shapes up to date with the engine's scene.
    void update(const Engine& engine);
    // The shown, enabled shapes that may be seen in list's view, in the scene's order.
    void visit(const DrawList& list,
               const std::function<void(const GameObject&, const Shape&)>& draw);
    // Forgets the scene (a new one is being shown).
    void clear();

    // How many shapes the last visit skipped with their cell, for the benchmarks.
    std::size_t lastSkipped() const { return skipped_; }

  private:
    struct Entry {
        const GameObject* object = nullptr;
        const Shape* shape = nullptr;
        const Transform* transform = nullptr;  // the object's, kept to spare a look-up a frame
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        std::uint32_t version = 0;  // the transform's world version it was filed at
        glm::vec3 size{0.0f};
        glm::vec3 offset{0.0f};
        bool alone = false;  // tested on its own, never skipped with a cell
    };
    struct Cell {
        glm::vec3 low{0.0f};
        glm::vec3 high{0.0f};
        std::vector<std::uint32_t> members;
    };
    void rebuild(const Engine& engine);
    void fileCells();
    bool place(Entry& entry) const;

    const Engine* engine_ = nullptr;
    std::uint64_t changes_ = 0;
    bool known_ = false;
    bool cellsStale_ = true;
    std::vector<Entry> entries_;
    std::vector<Cell> cells_;
    std::vector<std::uint32_t> alone_;
    std::vector<std::uint32_t> drawn_;
    std::size_t skipped_ = 0;
};

}  // namespace corvel::window
