#pragma once

namespace corvel {

class Engine;

// A platform service owned by the engine of a run (audio, ads, navigation...). The engine makes
// it on first use and tells it about frames and scene loads.
class Service {
  public:
    explicit Service(Engine& engine) : engine_(engine) {}
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    virtual ~Service() = default;

    // Once per fixed step, after the components' fixed updates, with the step's length in game
    // time (the physics world moves its bodies and reports its triggers here).
    virtual void fixedStep(double dt) { (void)dt; }
    // Once per frame, after the late updates, with the frame's unscaled length.
    virtual void frameUpdate(double unscaledDelta) { (void)unscaledDelta; }
    // Just before the objects of the current scene are destroyed for a load.
    virtual void beforeSceneLoad() {}

  protected:
    Engine& engine() const { return engine_; }

  private:
    Engine& engine_;
};

}  // namespace corvel
