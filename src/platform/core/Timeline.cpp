/*
 * Plays a timeline by working out each track's state from the current time alone, so a long frame
 * still lands on the right state. play and update set the time, then evaluate applies it,
 * activations before paths. Where two tracks of one list drive the same target, the later one has
 * the last word. A missing handle throws, which leaves the remaining tracks unapplied for that
 * call.
 */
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
    // The end is exclusive except at the timeline's own end: with duration 10, a clip from 3 to 6
    // hides at 6, but one ending at 10 still shows at 10.
    return t < a.end || (t >= duration && a.end >= duration);
}

// Needs at least one keyframe, in time order; evaluate skips empty paths before calling.
Keyframe sample(const std::vector<Keyframe>& keys, double t) {
    const Keyframe& first = at(keys, 0);
    if (t <= first.time) return first;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const Keyframe& next = at(keys, i);
        if (t >= next.time) continue;
        const Keyframe& previous = at(keys, i - 1);
        const double span = next.time - previous.time;
        // Between keyframes at 2 and 4, time 3 gives 0.5.
        const float f = span > 0.0 ? static_cast<float>((t - previous.time) / span) : 1.0f;
        return {t, glm::mix(previous.position, next.position, f),
                math::slerp(previous.rotation, next.rotation, f)};
    }
    return at(keys, keys.size() - 1);
}

// The name of a track's handle in error lines: "Timeline.activations[2].object".
std::string trackField(const char* list, std::size_t index, const char* member) {
    return std::string("Timeline.") + list + "[" + std::to_string(index) + "]." + member;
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
    // A timeline without length is applied once and is over, without waiting for an update.
    if (duration <= 0.0) playing_ = false;
}

void Timeline::stop() {
    playing_ = false;
}

void Timeline::update() {
    if (!playing_) return;
    time_ += engine().deltaTime();
    if (time_ >= duration) {
        // Pinning the time before the last evaluate makes the final state exact, however far the
        // frame overshot.
        time_ = duration;
        playing_ = false;
    }
    evaluate();
}

void Timeline::onDisable() {
    stop();
}

void Timeline::evaluate() {
    for (std::size_t i = 0; i < activations.size(); ++i) {
        const ActivationTrack& a = activations[i];
        if (!a.object) throwMissingReference(trackField("activations", i, "object"));
        GameObject& object = *a.object;
        const bool shown = shownAt(a, time_, duration);
        // Compared on every evaluation, so an object switched elsewhere is put back while the
        // timeline plays.
        if (object.activeSelf() != shown) object.setActive(shown);
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const TransformTrack& path = paths[i];
        if (path.keys.empty()) continue;
        if (!path.target) throwMissingReference(trackField("paths", i, "target"));
        Transform& moved = *path.target;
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
