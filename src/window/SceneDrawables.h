#pragma once

#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "window/DrawList.h"
#include "window/PedestrianFigures.h"
#include "window/Renderer.h"
#include "window/SceneCells.h"

namespace corvel {
class Camera;
class Engine;
class GameObject;
class Shape;
}  // namespace corvel

namespace corvel::window {

// Reads the scene view and turns it into the frame's solids: every shown shape, with the objects
// the world is made of drawn as what they stand for (a bus with windows, turning and steering
// wheels, lights; passengers as walking figures; the stops' shelters, signs and glowing volumes;
// the toll booths and striped arms; the pumps under their canopy; the destination's beacon), and
// the view from the scene's active camera.
class SceneDrawables {
  public:
    // The view of the scene view's active camera; false when the scene shows none.
    bool view(const Engine& engine, float aspect, View& out) const;

    // Adds the scene's solids; dt (seconds of game time) turns the wheels. Seen through the
    // active camera, a bus looked out of from its driver's seat is drawn as its cab; seen from
    // elsewhere (a mirror), every bus is whole.
    void collect(const Engine& engine, DrawList& list, float dt, float time,
                 bool throughActiveCamera = true);

    // Forgets the wheels, the people and the kept shapes of the last scene.
    void reset() {
        wheels_.clear();
        cells_.clear();
        figures_.reset();
    }
    // Shapes the last collect skipped with their cell, for the benchmarks.
    std::size_t lastSkipped() const { return cells_.lastSkipped(); }

  private:
    void drawShape(const GameObject& object, const Shape& shape, DrawList& list, float dt,
                   float time);
    void drawBus(const GameObject& object, const Shape& shape, DrawList& list, float dt);
    void drawCab(const glm::mat4& frame, const glm::vec3& size, const glm::vec3& colour,
                 DrawList& list);
    void drawFigure(const GameObject& object, const Shape& shape, DrawList& list, float time);

    struct Wheels {
        float spin = 0.0f;
    };
    std::unordered_map<const GameObject*, Wheels> wheels_;
    PedestrianFigures figures_;  // the people of the pavements
    SceneCells cells_;
    const GameObject* cab_ = nullptr;  // the bus looked out of from its driver's seat
};

}  // namespace corvel::window
