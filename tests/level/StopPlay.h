#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/LevelPlay.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/VehicleController.h"

// A level in play with the bus put at the boarding stops and the toll plaza by teleport, and the
// physics run one fixed step at a time.
class StopPlay : public LevelPlay {
  protected:
    // Runs n frames of exactly one physics step each.
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->runFrame(corvel::Engine::kFixedStep);
    }
    // Runs single physics steps until done() holds, at most limit of them; returns whether it held.
    template <class Done>
    bool stepUntil(Done done, int limit = 3000) {
        for (int i = 0; i < limit && !done(); ++i) steps(1);
        return done();
    }

    corvel::GameObject& object(const std::string& name) {
        corvel::GameObject* found = engine_->findObject(name);
        if (!found) throw std::runtime_error("no object named " + name);
        return *found;
    }
    Passengers_Board& stop(const std::string& name) {
        return *object(name).getComponent<Passengers_Board>();
    }
    corvel::VehicleController& bus() { return level().carController.require(); }
    // The door animation of the bus in play.
    corvel::Animator& doors() { return corvel::at(level().animDoors, level().curB).require(); }

    // Puts the bus at rest on the lane beside the stop, its right-hand side towards the waiting
    // passengers, inside the stop's volume, and runs one step so that the stop sees it arrive.
    void standAt(const std::string& stopName) {
        corvel::GameObject& s = object(stopName);
        const corvel::BoxCollider& volume = *s.getComponent<corvel::BoxCollider>();
        corvel::Vector3 road = s.transform().transformPoint(volume.center);
        road.y = 0.0f;
        corvel::Vector3 toStop = s.transform().position() - road;
        toStop.y = 0.0f;
        toStop = glm::normalize(toStop);
        const corvel::Vector3 forward{-toStop.z, 0.0f, toStop.x};  // its right is toStop
        bus().teleport(road + toStop * data().world.laneOffset,
                       corvel::math::lookRotation(forward));
        steps(1);
    }
    // Puts the bus at rest on an object's position and heading (a toll volume) and runs one step.
    void teleportTo(const std::string& name) {
        const corvel::Transform& at = object(name).transform();
        bus().teleport(at.position(), at.rotation());
        steps(1);
    }
    // Puts the bus on an empty stretch of road, far from every stop and the plaza, and runs one
    // step.
    void driveAway() {
        bus().teleport({2.0f, 0.0f, -300.0f}, corvel::math::lookRotation(corvel::math::forward()));
        steps(1);
    }

    // Where each passenger of the stop stands now.
    std::vector<corvel::Vector3> positions(Passengers_Board& s) {
        std::vector<corvel::Vector3> found;
        for (const auto& p : s.passengers) found.push_back(p->transform().position());
        return found;
    }
    bool walking(Passengers_Board& s, int i) { return corvel::at(s.anim, i)->getBool("isWalking"); }

    int logCount(const std::string& line) const {
        const auto& lines = engine_->log().lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};
