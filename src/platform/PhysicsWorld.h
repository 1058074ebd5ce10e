#pragma once

namespace corvel {

class Engine;

// The physics of a run: moves the bodies each fixed step, finds overlaps and reports trigger and
// collision events to the components of both objects.
class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine) : engine_(engine) {}
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of dt seconds of game time.
    void step(double dt);

private:
    Engine& engine_;
};

}  // namespace corvel
