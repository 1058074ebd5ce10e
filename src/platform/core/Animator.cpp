#include "platform/core/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Transform.h"

namespace corvel {

namespace {
// The parameters the game's controllers use, registered as inspectable flags so that scripts and
// tools can check them by name (Animator.OpenDoors).
constexpr const char* kInspectedParameters[] = {"OpenDoors", "BarierUp", "BarierDown", "isWalking"};
// Frame lengths summed in floating point fall a hair short of a whole swing; this close is there.
constexpr double kProgressSlack = 1e-9;
}  // namespace

void Animator::reflect(ClassBuilder<Animator>& c) {
    c.property("parameters", [](const Animator& a) { return a.describeParameters(); });
    for (const char* name : kInspectedParameters) {
        const std::string parameter = name;
        c.property(parameter, [parameter](const Animator& a) { return a.getBool(parameter); });
    }
    // Where the first pose track is, 0 at pose A to 1 at pose B (0 without tracks).
    c.property("poseProgress", [](const Animator& a) {
        return a.tracks_.empty() ? 0.0 : a.tracks_.front().progress;
    });
}

void Animator::setBool(std::string_view name, bool value) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        parameters_.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
    for (PoseTrack& t : tracks_) {
        if (t.lowerParameter.empty()) {
            if (t.raiseParameter == name) t.towardsB = value;
        } else if (value) {
            if (t.raiseParameter == name) t.towardsB = true;
            if (t.lowerParameter == name) t.towardsB = false;
        }
    }
}

bool Animator::getBool(std::string_view name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

std::string Animator::describeParameters() const {
    std::string text;
    for (const auto& [name, value] : parameters_) {
        if (!text.empty()) text += ' ';
        text += name + (value ? "=true" : "=false");
    }
    return text;
}

std::size_t Animator::addTrack(PoseTrack track) {
    track.progress = std::clamp(track.progress, 0.0, 1.0);
    // A parameter already set decides where a new track heads.
    if (track.lowerParameter.empty()) {
        if (parameters_.contains(track.raiseParameter))
            track.towardsB = getBool(track.raiseParameter);
    } else if (getBool(track.raiseParameter) != getBool(track.lowerParameter)) {
        track.towardsB = getBool(track.raiseParameter);
    }
    tracks_.push_back(std::move(track));
    resumeUpdates();
    return tracks_.size() - 1;
}

PoseTrack& Animator::track(std::size_t index) {
    return at(tracks_, index);
}
const PoseTrack& Animator::track(std::size_t index) const {
    return at(tracks_, index);
}

void Animator::start() {
    for (PoseTrack& t : tracks_) {
        applyPose(t);
        if (t.progress >= 1.0) applyAtB(t, true);
    }
}

void Animator::update() {
    // Most animators (the passengers') have nothing to play: they leave the frame's updates
    // until a track is added.
    if (tracks_.empty()) {
        pauseUpdates();
        return;
    }
    const double dt = engine().deltaTime();
    for (PoseTrack& t : tracks_) {
        const double goal = t.towardsB ? 1.0 : 0.0;
        if (t.progress == goal) continue;
        const bool wasAtB = t.progress >= 1.0;
        const double step = t.duration > 0.0 ? dt / t.duration : 1.0;
        if (step <= 0.0) continue;
        t.progress = goal > t.progress ? std::min(goal, t.progress + step)
                                       : std::max(goal, t.progress - step);
        if (std::abs(t.progress - goal) < kProgressSlack) t.progress = goal;
        applyPose(t);
        const bool atB = t.progress >= 1.0;
        if (atB != wasAtB) applyAtB(t, atB);
    }
}

void Animator::applyPose(PoseTrack& t) {
    Transform& moved = t.target ? *t.target : transform();
    const float f = static_cast<float>(t.progress);
    moved.setLocalPosition(glm::mix(t.poseA.position, t.poseB.position, f));
    moved.setLocalRotation(math::slerp(t.poseA.rotation, t.poseB.rotation, f));
}

void Animator::applyAtB(PoseTrack& t, bool atB) {
    for (std::size_t i = 0; i < t.disabledAtB.size(); ++i) {
        Component* c = t.disabledAtB[i].get();
        if (!c) {
            throwMissingReference("Animator track \"" + t.raiseParameter + "\" disabledAtB[" +
                                  std::to_string(i) + "]");
        }
        c->setEnabled(!atB);
    }
}

}  // namespace corvel
