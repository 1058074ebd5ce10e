/*
 * Checks that an animator moves transforms between two poses as named boolean parameters are set,
 * and that it switches blocking components off at the far pose. Tests add pose tracks, set
 * parameters, run engine frames and read the result back from the transforms, the blocker's
 * enabled state and the track's progress. A track with a duration moves by a share of it in each
 * frame of game time, while a duration of 0 jumps to the wanted pose in one frame. Parameters
 * belong to the animator, so they can be set before the track that listens to them exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Animator.h"
#include "platform/core/Engine.h"

using namespace corvel;

namespace {

// Stands for the solid collider of a barrier arm: all the animator knows of it is its switch.
class Blocker : public Component {
    CORVEL_COMPONENT(Blocker)
};

// The inverse of a times b is the turn that leads from a to b, so its angle is the difference
// between them whatever the axis.
float angleDegrees(const Quaternion& a, const Quaternion& b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// A barrier arm: raised by "BarierUp", lowered by "BarierDown", a 1-second swing of 90 degrees
// about the forward axis and a small lift, and its blocker switched off while it is up.
struct BarrierFixture {
    Engine engine;
    GameObject* arm = engine.createObject("signal_Arm");
    Animator* anim = arm->addComponent<Animator>();
    Blocker* blocker = arm->addComponent<Blocker>();

    BarrierFixture() {
        // No target is given, so the track moves the arm that owns the animator. Pose A keeps its
        // defaults, which the tests read as height 0 and no turn.
        PoseTrack t;
        t.raiseParameter = "BarierUp";
        t.lowerParameter = "BarierDown";
        t.poseB.position = {0.0f, 1.0f, 0.0f};
        t.poseB.rotation = math::euler({0.0f, 0.0f, 90.0f});
        t.duration = 1.0;
        t.disabledAtB.push_back(blocker);
        anim->addTrack(std::move(t));
    }
    // Both parameters are set, as the game would do it. Setting BarierDown to false after BarierUp
    // became true does not undo the raising, since this track reacts to parameters becoming true.
    void raise() {
        anim->setBool("BarierUp", true);
        anim->setBool("BarierDown", false);
    }
    void lower() {
        anim->setBool("BarierUp", false);
        anim->setBool("BarierDown", true);
    }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // Pose B lies exactly 1 above pose A, so the height equals the track's progress from 0 to 1.
    float lift() const { return arm->transform().localPosition().y; }
    float swing() const { return angleDegrees(math::identity(), arm->transform().localRotation()); }
};

}  // namespace

TEST(Animator, BarrierArmSwingsOverItsDurationAndLetsTheBusThroughOnlyWhileFullyRaised) {
    BarrierFixture f;
    f.frames(1);
    EXPECT_FLOAT_EQ(f.lift(), 0.0f);

    f.raise();
    // Five frames of 0.1 s are half of the 1 s duration: height 0.5 and half of 90 degrees.
    f.frames(5);
    EXPECT_NEAR(f.lift(), 0.5f, 1e-4f);
    EXPECT_NEAR(f.swing(), 45.0f, 0.01f);
    EXPECT_TRUE(f.blocker->enabled()) << "a half-raised arm still blocks";

    f.frames(5);
    EXPECT_NEAR(f.lift(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.swing(), 90.0f, 0.01f);
    EXPECT_FALSE(f.blocker->enabled());

    // Game time drives the swing: a time scale of 0 holds the arm where it is.
    f.lower();
    f.engine.setTimeScale(0.0);
    f.frames(3);
    EXPECT_NEAR(f.lift(), 1.0f, 1e-5f);
    EXPECT_FALSE(f.blocker->enabled());

    f.engine.setTimeScale(1.0);
    // One frame takes a tenth of the way back, from 1.0 to 0.9, and leaving the far pose is enough
    // to switch the blocker on.
    f.frames(1);
    EXPECT_NEAR(f.lift(), 0.9f, 1e-4f);
    EXPECT_TRUE(f.blocker->enabled()) << "a lowering arm blocks again at once";
    f.frames(9);
    EXPECT_NEAR(f.lift(), 0.0f, 1e-5f);
    EXPECT_NEAR(f.swing(), 0.0f, 0.01f);
    EXPECT_TRUE(f.blocker->enabled());
    // BarierDown is listed first although BarierUp was set first, so the text does not follow the
    // order of setting.
    EXPECT_EQ(f.anim->describeParameters(), "BarierDown=true BarierUp=false");
}

TEST(Animator, ParameterSequencesPickThePoseTheLastTrueParameterAsksFor) {
    // The sets are applied in order before a single frame; atB says whether the object that should
    // move ends at pose B.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, bool>> sets;
        bool atB;
    };
    // The arm has a parameter for each direction, so the last one set to true wins and a false
    // changes nothing. The door has only a raising parameter, so setting that to false sends it
    // back.
    const std::vector<Case> cases = {
        {"raise", {{"BarierUp", true}, {"BarierDown", false}}, true},
        {"lower after raise",
         {{"BarierUp", true}, {"BarierDown", false}, {"BarierUp", false}, {"BarierDown", true}},
         false},
        {"both true, down last", {{"BarierUp", true}, {"BarierDown", true}}, false},
        {"both true, up last", {{"BarierDown", true}, {"BarierUp", true}}, true},
        {"clearing up alone keeps it raised", {{"BarierUp", true}, {"BarierUp", false}}, true},
        {"door opens", {{"OpenDoors", true}}, true},
        {"door opens and shuts", {{"OpenDoors", true}, {"OpenDoors", false}}, false},
        {"other parameters leave both alone", {{"isWalking", true}}, false},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* bus = engine.createObject("bus");
        Animator* anim = bus->addComponent<Animator>();
        GameObject* barrier = engine.createObject("barrier", bus);
        GameObject* door = engine.createObject("door", bus);
        PoseTrack arm;
        arm.raiseParameter = "BarierUp";
        arm.lowerParameter = "BarierDown";
        // The animator sits on the bus but moves another object, here the barrier below it.
        arm.target = &barrier->transform();
        arm.poseB.position = {0.0f, 1.0f, 0.0f};
        // With no duration the pose is reached in the one frame run below.
        arm.duration = 0.0;
        anim->addTrack(arm);
        PoseTrack doorTrack;
        doorTrack.raiseParameter = "OpenDoors";
        doorTrack.target = &door->transform();
        doorTrack.poseB.position = {0.0f, 1.0f, 0.0f};
        doorTrack.duration = 0.0;
        anim->addTrack(doorTrack);

        for (const auto& [parameter, value] : c.sets) anim->setBool(parameter, value);
        engine.runFrame(0.02);
        // The first parameter's name picks the object expected to move. isWalking falls to the
        // door, whose expected height is 0 in that case.
        const bool isBarrier = c.sets.front().first.starts_with("Barier");
        const GameObject* moved = isBarrier ? barrier : door;
        const GameObject* still = isBarrier ? door : barrier;
        EXPECT_FLOAT_EQ(moved->transform().localPosition().y, c.atB ? 1.0f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(still->transform().localPosition().y, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(bus->transform().localPosition().y, 0.0f)
            << c.name << ": the target moves, not the owner";
        // Reading a parameter gives the last value set, whatever pose the track went to: in the
        // case that clears BarierUp alone the arm stays raised while the parameter reads false.
        EXPECT_EQ(anim->getBool(c.sets.back().first), c.sets.back().second) << c.name;
    }
}

TEST(Animator, ParametersReadByNameAndUnsetOnesAreFalse) {
    Engine engine;
    Animator* anim = engine.createObject("passenger")->addComponent<Animator>();
    EXPECT_FALSE(anim->getBool("isWalking"));
    anim->setBool("isWalking", true);
    // Parameters can be looked up like fields of the class, by name. The lookup also succeeds for
    // OpenDoors, which was not set on this animator, and reads false.
    const ClassInfo::Field* field = anim->classInfo().findField("isWalking");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->get(anim).flag);
    EXPECT_FALSE(anim->classInfo().findField("OpenDoors")->get(anim).flag);
    EXPECT_EQ(anim->classInfo().findField("parameters")->get(anim).text, "isWalking=true");
    // No track was added, so even index 0 is out of range and raises an error.
    EXPECT_THROW(anim->track(0), GameError);
}

TEST(Animator, TrackStartingAtPoseBHasItsBlockerOffFromTheFirstFrame) {
    Engine engine;
    GameObject* arm = engine.createObject("arm");
    Animator* anim = arm->addComponent<Animator>();
    Blocker* blocker = arm->addComponent<Blocker>();
    PoseTrack t;
    t.raiseParameter = "BarierUp";
    t.lowerParameter = "BarierDown";
    t.poseB.position = {0.0f, 2.0f, 0.0f};
    // Progress 1 puts the track at its far end and towardsB keeps it heading there, so the arm
    // rests raised without any parameter being set.
    t.progress = 1.0;
    t.towardsB = true;
    t.disabledAtB.push_back(blocker);
    anim->addTrack(t);
    engine.runFrame(0.02);
    EXPECT_FLOAT_EQ(arm->transform().localPosition().y, 2.0f);
    EXPECT_FALSE(blocker->enabled());
}

// An animator with nothing to play leaves the frame's updates; a track added later plays all
// the same, as the bus doors' tracks are added to an animator made earlier.
TEST(Animator, AnAnimatorWithoutTracksPausesAndATrackAddedLaterPlays) {
    Engine engine;
    GameObject* door = engine.createObject("door");
    Animator* anim = door->addComponent<Animator>();
    engine.runFrame(0.1);
    EXPECT_TRUE(anim->updatesPaused());
    // Set while the animator is paused and has no track. The value is kept, and the track added
    // later acts on it.
    anim->setBool("OpenDoors", true);
    engine.runFrame(0.1);
    PoseTrack swing;
    swing.raiseParameter = "OpenDoors";
    swing.poseB.position = {2.0f, 0.0f, 0.0f};
    swing.duration = 1.0;
    anim->addTrack(std::move(swing));
    EXPECT_FALSE(anim->updatesPaused());
    // Half of the 1 s duration passes, so x is half of 2.0 and progress is 0.5.
    for (int i = 0; i < 5; ++i) engine.runFrame(0.1);
    EXPECT_NEAR(door->transform().localPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(anim->track(0).progress, 0.5, 1e-9);
}
