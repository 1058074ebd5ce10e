#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

// Shows an object from start to end seconds of the timeline and hides it outside, while the
// timeline plays.
struct ActivationTrack {
    Ref<GameObject> object;
    double start = 0.0;
    double end = 0.0;
};

// One point of a transform track: where the transform is at that time of the timeline.
struct Keyframe {
    double time = 0.0;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Moves a transform along keyframes (a camera path): positions in straight lines, rotations by
// spherical interpolation; before the first keyframe it sits at the first, after the last at the
// last.
struct TransformTrack {
    Ref<Transform> target;
    // Keyframes in time order.
    std::vector<Keyframe> keys;
    // Keyframes give local values (relative to the parent) instead of world ones.
    bool local = false;
};

// A scripted sequence of a given length: tracks that show and hide objects and move transforms,
// played in game time. At its end it stops and holds: the objects stay as the last moment left
// them and time() reads the duration. Stopping it early leaves everything where the stop found it.
class Timeline : public Component {
    CORVEL_COMPONENT(Timeline)

  public:
    static void reflect(ClassBuilder<Timeline>& c);

    // Length of the sequence in seconds of game time.
    double duration = 0.0;
    std::vector<ActivationTrack> activations;
    std::vector<TransformTrack> paths;

    // Plays from the beginning (again, when it was already playing); the tracks take their state
    // at time 0 at once.
    void play();
    // Stops where it is; nothing is reset.
    void stop();
    // Seconds since play, up to the duration.
    double time() const { return time_; }
    bool isPlaying() const { return playing_; }

    void update() override;
    void onDisable() override;

  private:
    // Puts every track in its state at the current time.
    void evaluate();

    double time_ = 0.0;
    bool playing_ = false;
};

}  // namespace corvel
