/*
 * Drives a Timeline through whole engine frames and checks what it does to the objects on its
 * tracks. CutsceneFixture fills in the activations and the camera path, then runs one frame of
 * zero length; the tests call play() and step time with frames(). Activation clips switch objects
 * on and off, while the path interpolates the camera's position and yaw between keys. Covered are
 * a full run, an early stop and restart, scaled game time, and a track whose object was destroyed.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Timeline.h"

using namespace corvel;

namespace {

// A 2-second cutscene: a prop shown from 0.5 s to 1.5 s, a crowd shown from 1 s to the end, and a
// camera that drives 10 m along x while turning 90 degrees, then 10 m along z.
struct CutsceneFixture {
    Engine engine;
    GameObject* director = engine.createObject("cutscene");
    GameObject* prop = engine.createObject("prop");
    GameObject* crowd = engine.createObject("crowd");
    GameObject* camera = engine.createObject("animCamera");
    Timeline* timeline = director->addComponent<Timeline>();

    CutsceneFixture() {
        timeline->duration = 2.0;
        timeline->activations = {{prop, 0.5, 1.5}, {crowd, 1.0, 2.0}};
        TransformTrack path;
        path.target = &camera->transform();
        path.keys = {{0.0, {0.0f, 0.0f, 0.0f}, math::euler({0.0f, 0.0f, 0.0f})},
                     {1.0, {10.0f, 0.0f, 0.0f}, math::euler({0.0f, 90.0f, 0.0f})},
                     {2.0, {10.0f, 0.0f, 10.0f}, math::euler({0.0f, 90.0f, 0.0f})}};
        // push_back stores a copy, so target and keys have to be set before this.
        timeline->paths.push_back(path);
        engine.runFrame(0.0);  // the director starts
    }
    // The default step of 0.25 is exact in binary, so sums such as 0.75 and 2.0 carry no rounding
    // error.
    void frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    Vector3 cameraAt() const { return camera->transform().position(); }
    float cameraYaw() const { return camera->transform().eulerAngles().y; }
};

void expectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace

TEST(Timeline, PlayShowsEachObjectInsideItsClipAndMovesTheCameraAlongItsKeys) {
    CutsceneFixture f;
    f.frames(2);
    EXPECT_TRUE(f.prop->activeSelf()) << "nothing happens before play";
    // Moves the camera off its path, so finding it at the origin after play() shows that play()
    // itself applied the first key.
    f.camera->transform().setPosition({5.0f, 5.0f, 5.0f});

    f.timeline->play();
    EXPECT_TRUE(f.timeline->isPlaying());
    EXPECT_FALSE(f.prop->activeSelf()) << "play puts the tracks at time 0 at once";
    EXPECT_FALSE(f.crowd->activeSelf());
    expectNear(f.cameraAt(), {0.0f, 0.0f, 0.0f});

    struct Step {
        double time;
        bool prop;
        bool crowd;
        Vector3 camera;
        float yaw;
    };
    // One row per frame, so times must rise by 0.25. At 0.25 the camera is a quarter of the way
    // between the first two keys: x is 2.5 and yaw 22.5. At 1.25 it is a quarter into the second
    // leg: z is 2.5 and yaw stays 90. A clip includes its start and excludes its end, so prop is
    // on at 0.5 and off at 1.5.
    const Step steps[] = {
        {0.25, false, false, {2.5f, 0.0f, 0.0f}, 22.5f},
        {0.5, true, false, {5.0f, 0.0f, 0.0f}, 45.0f},
        {0.75, true, false, {7.5f, 0.0f, 0.0f}, 67.5f},
        {1.0, true, true, {10.0f, 0.0f, 0.0f}, 90.0f},
        {1.25, true, true, {10.0f, 0.0f, 2.5f}, 90.0f},
        {1.5, false, true, {10.0f, 0.0f, 5.0f}, 90.0f},
        {1.75, false, true, {10.0f, 0.0f, 7.5f}, 90.0f},
    };
    for (const Step& s : steps) {
        f.frames(1);
        EXPECT_DOUBLE_EQ(f.timeline->time(), s.time);
        EXPECT_EQ(f.prop->activeSelf(), s.prop) << "at " << s.time;
        EXPECT_EQ(f.crowd->activeSelf(), s.crowd) << "at " << s.time;
        expectNear(f.cameraAt(), s.camera);
        EXPECT_NEAR(f.cameraYaw(), s.yaw, 0.01f) << "at " << s.time;
    }

    // The end stops the timeline and holds its last moment: a clip running to the end stays shown.
    f.frames(1);
    EXPECT_FALSE(f.timeline->isPlaying());
    EXPECT_DOUBLE_EQ(f.timeline->time(), 2.0);
    EXPECT_TRUE(f.crowd->activeSelf());
    EXPECT_FALSE(f.prop->activeSelf());
    expectNear(f.cameraAt(), {10.0f, 0.0f, 10.0f});
    f.frames(4);
    EXPECT_DOUBLE_EQ(f.timeline->time(), 2.0);
    EXPECT_TRUE(f.crowd->activeSelf());
}

TEST(Timeline, StoppingEarlyLeavesEverythingWhereTheStopFoundItAndPlayStartsOver) {
    CutsceneFixture f;
    f.timeline->play();
    // Three frames reach 0.75: inside prop's clip, before crowd's start at 1.0, and three quarters
    // along the first leg, at x 7.5.
    f.frames(3);
    f.timeline->stop();
    EXPECT_FALSE(f.timeline->isPlaying());
    f.frames(4);
    EXPECT_DOUBLE_EQ(f.timeline->time(), 0.75);
    EXPECT_TRUE(f.prop->activeSelf());
    EXPECT_FALSE(f.crowd->activeSelf());
    expectNear(f.cameraAt(), {7.5f, 0.0f, 0.0f});

    // Hiding what the stop left shown stays hidden: a stopped timeline touches nothing.
    f.prop->setActive(false);
    f.frames(1);
    EXPECT_FALSE(f.prop->activeSelf());

    f.timeline->play();
    EXPECT_DOUBLE_EQ(f.timeline->time(), 0.0);
    expectNear(f.cameraAt(), {0.0f, 0.0f, 0.0f});
    // Two frames reach 0.5, the start of prop's clip, so the prop hidden by hand is shown again.
    f.frames(2);
    EXPECT_TRUE(f.timeline->isPlaying());
    EXPECT_TRUE(f.prop->activeSelf());
}

TEST(Timeline, GameTimeDrivesItAndHidingItsObjectStopsIt) {
    CutsceneFixture f;
    f.timeline->play();
    f.engine.setTimeScale(0.0);
    f.frames(3);
    EXPECT_DOUBLE_EQ(f.timeline->time(), 0.0);
    f.engine.setTimeScale(2.0);
    // 0.1 s at scale 2 adds 0.2 to a time that scale 0 had kept at 0.
    f.frames(1, 0.1);
    EXPECT_DOUBLE_EQ(f.timeline->time(), 0.2);

    f.director->setActive(false);
    EXPECT_FALSE(f.timeline->isPlaying());
    EXPECT_TRUE(f.timeline->classInfo().findField("playing") != nullptr);
    EXPECT_DOUBLE_EQ(f.timeline->classInfo().findField("time")->get(f.timeline).number, 0.2);
}

TEST(Timeline, MissingTrackObjectCostsOneErrorLineNotACrash) {
    CutsceneFixture f;
    f.engine.destroy(f.prop);
    f.frames(1);
    // Called directly the error reaches the caller; inside a frame the engine logs it.
    EXPECT_THROW(f.timeline->play(), GameError);
    f.engine.log().clear();
    f.frames(1);
    ASSERT_EQ(f.engine.log().lines().size(), 1u);
    EXPECT_EQ(f.engine.log().lines().front(),
              "error: Timeline.update: missing reference Timeline.activations[0].object");
    // Time moved although the update failed, so it advances before the activations are applied;
    // the play() that threw had still left the timeline playing.
    EXPECT_DOUBLE_EQ(f.timeline->time(), 0.25);
}
