#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

// A local position and rotation a pose track moves between.
struct Pose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Swings a transform between a rest pose A and a pose B over time, driven by boolean parameters of
// its animation controller: a door that opens, a barrier arm that rises and falls.
struct PoseTrack {
    // Parameter that sends the track to pose B when set true. With no lowering parameter, setting
    // it false sends the track back to pose A.
    std::string raiseParameter;
    // Optional parameter that sends the track back to pose A when set true. With both named, the
    // one set true last wins and setting either false changes nothing (the barrier's "BarierUp" /
    // "BarierDown" pair).
    std::string lowerParameter;
    // The transform that moves; the controller's own when absent.
    Ref<Transform> target;
    Pose poseA;
    Pose poseB;
    // Seconds of game time for a whole swing from A to B (0 snaps at once).
    double duration = 1.0;
    // Components switched off while the track rests at pose B and on again as it leaves it (the
    // solid collider of a barrier arm, so a raised arm lets the bus through).
    std::vector<Ref<Component>> disabledAtB;

    // Where the swing is: 0 at pose A, 1 at pose B. A scene may start a track at B.
    double progress = 0.0;
    // True while the track heads for pose B.
    bool towardsB = false;
};

// An animation controller: named boolean parameters that game code sets ("OpenDoors", "BarierUp",
// "BarierDown", "isWalking"), and pose tracks that move transforms when they change.
class Animator : public Component {
    CORVEL_COMPONENT(Animator)

  public:
    static void reflect(ClassBuilder<Animator>& c);

    // Sets a parameter; tracks bound to it head for their new pose from the next frame on.
    void setBool(std::string_view name, bool value);
    // A parameter's value; false for a name never set.
    bool getBool(std::string_view name) const;
    // Every parameter as "name=true" entries, sorted by name and space-separated, for tools.
    std::string describeParameters() const;

    // Adds a pose track and returns its index.
    std::size_t addTrack(PoseTrack track);
    // A track by index (checked).
    PoseTrack& track(std::size_t index);
    const PoseTrack& track(std::size_t index) const;
    std::size_t trackCount() const { return tracks_.size(); }

    void start() override;
    void update() override;

  private:
    // Moves a track's transform to its current progress.
    void applyPose(PoseTrack& track);
    // Switches the track's components to match whether it rests at pose B.
    void applyAtB(PoseTrack& track, bool atB);

    std::map<std::string, bool, std::less<>> parameters_;
    std::vector<PoseTrack> tracks_;
};

}  // namespace corvel
