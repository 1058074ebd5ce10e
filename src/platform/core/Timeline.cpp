#include "platform/core/Timeline.h"

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace corvel {

namespace {

// Whether an activation shows its object at time t of a timeline of the given length. A clip that
// runs to the end of the timeline stays shown at the very end, so a held last frame keeps it.
bool shownAt(const ActivationTrack& a, double t, double duration) {
    if (t < a.start) return false;
    return t < a.end || (t >= duration && a.end >= duration);
}

Keyframe sample(const std::vector<Keyframe>& keys, double t) {
    const Keyframe& first = at(keys, 0);
    if (t <= first.time) return first;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& next = at(keys, i);
        if (t >= next.time) continue;
        const Keyframe& previous = at(keys, i - 1);
        const double span = next.time - previous.time;
        const float f = span > 0.0 ? static_cast<float>((t - previous.time) / span) : 1.0f;
        return {t, glm::mix(previous.position, next.position, f),
                math::slerp(previous.rotation, next.rotation, f)};
    }
    return at(keys, keys.size() - 1);
}

}  // namespace

void Timeline::reflect(ClassBuilder<Timeline>& c) {
    c.field("duration", &Timeline::duration);
    c.property("time", [](const Timeline& t) { return t.time(); });
    c.property("playing", [](const Timeline& t) { return t.isPlaying(); });
    c.op("play", &Timeline::play).op("stop", &Timeline::stop);
}

void Timeline::play() {
    time_ = 0.0;
    playing_ = true;
    evaluate();
    if (duration <= 0.0) playing_ = false;
}

void Timeline::stop() {
    playing_ = false;
}

void Timeline::update() {
    if (!playing_) return;
    time_ += engine().deltaTime();
    if (time_ >= duration) {
        time_ = duration;
        playing_ = false;
    }
    evaluate();
}

void Timeline::onDisable() {
    stop();
}

void Timeline::evaluate() {
    for (const ActivationTrack& a : activations) {
        GameObject& object = a.object.require();
        const bool shown = shownAt(a, time_, duration);
        if (object.activeSelf() != shown) object.setActive(shown);
    }
    for (const TransformTrack& path : paths) {
        if (path.keys.empty()) continue;
        Transform& moved = path.target.require();
        const Keyframe k = sample(path.keys, time_);
        if (path.local) {
            moved.setLocalPosition(k.position);
            moved.setLocalRotation(k.rotation);
        } else {
            moved.setPositionAndRotation(k.position, k.rotation);
        }
    }
}

}  // namespace corvel
