#include <gtest/gtest.h>

#include <string>

#include "motion/OrbitCamera.h"
#include "motion/rotateArea.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

using namespace corvel;

namespace {

// A bus at the origin, an orbit camera three units behind it, a touch area over the bus display
// and a button elsewhere on the screen.
class Orbit : public ::testing::Test {
  protected:
    void SetUp() override {
        rotateArea::isRotating = false;
        bus = engine.createObject("Bus");
        cameraObject = engine.createObject("GarageCamera");
        cameraObject->transform().setPosition({0.0f, 0.0f, -3.0f});
        camera = cameraObject->addComponent<OrbitCamera>();
        camera->target = &bus->transform();
        camera->distance = 3.0f;
        camera->smoothTime = 2.0f;
        area = engine.createObject("BusDisplay");
        area->addComponent<rotateArea>();
        elsewhere = engine.createObject("CoinsButton");
        frame();  // starts the camera: yaw 0, pitch 0
    }
    void TearDown() override { rotateArea::isRotating = false; }

    void frame() { engine.runFrame(1.0 / 60.0); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Input& input() { return engine.service<Input>(); }
    // A mouse drag of dx canvas pixels to the right, pressed on target, one frame.
    void dragOn(GameObject* target, float dx) {
        input().pressPointer(target);
        input().movePointer({dx, 0.0f});
        frame();
    }
    int lines(const std::string& text) {
        int n = 0;
        for (const std::string& line : engine.log().lines()) n += line == text;
        return n;
    }

    Engine engine;
    GameObject* bus = nullptr;
    GameObject* cameraObject = nullptr;
    OrbitCamera* camera = nullptr;
    GameObject* area = nullptr;
    GameObject* elsewhere = nullptr;
};

TEST_F(Orbit, WithoutATargetWarnsEveryFrameAndStaysPut) {
    camera->target = nullptr;
    const Vector3 before = cameraObject->transform().position();
    dragOn(area, 80.0f);
    frames(4);
    EXPECT_EQ(lines("Orbit Camera - No Target Set"), 5);
    EXPECT_EQ(cameraObject->transform().position(), before);
}

TEST_F(Orbit, ADragInsideTheTouchAreaTurnsTheCameraAroundTheBus) {
    dragOn(area, 100.0f);
    EXPECT_TRUE(rotateArea::isRotating);
    // 100 pixels at a gain of 0.05, less the first frame's fade.
    EXPECT_NEAR(camera->rotationYAxis, 5.0f, 1e-4f);
    const Vector3 p = cameraObject->transform().position();
    EXPECT_NEAR(glm::length(p), 3.0f, 1e-4f);
    EXPECT_LT(p.x, -0.2f);  // yawed right, the camera swings to the bus's left-hand side behind it
}

TEST_F(Orbit, ADragThatStartsOutsideATouchAreaDoesNotTurnIt) {
    dragOn(elsewhere, 100.0f);
    frames(3);
    EXPECT_FALSE(rotateArea::isRotating);
    EXPECT_FLOAT_EQ(camera->rotationYAxis, 0.0f);
    // The self-turning still does.
    camera->autoRotateOn = true;
    camera->autoRotateSpeed = 30.0f;
    input().movePointer({100.0f, 0.0f});
    frames(10);
    EXPECT_GT(camera->rotationYAxis, 0.5f);
}

TEST_F(Orbit, AFingerDragInTheTouchAreaTurnsItToo) {
    input().touchDown(0, {900.0f, 500.0f}, area);
    input().touchMove(0, {60.0f, 0.0f});
    frame();
    EXPECT_NEAR(camera->rotationYAxis, 3.0f, 1e-4f);
    input().touchUp(0);
    frame();
    EXPECT_FALSE(rotateArea::isRotating);
}

// A press held while the touch area goes (its scene unloaded, its panel hidden) must not leave
// the next scene's cameras turning under a finger that never pressed them.
TEST_F(Orbit, TheTouchAreaGoingAwayEndsTheTurning) {
    dragOn(area, 40.0f);
    ASSERT_TRUE(rotateArea::isRotating);
    area->setActive(false);
    EXPECT_FALSE(rotateArea::isRotating);
    area->setActive(true);
    dragOn(area, 40.0f);
    ASSERT_TRUE(rotateArea::isRotating);
    engine.destroy(area);
    frame();
    EXPECT_FALSE(rotateArea::isRotating);

    // Another area hidden during a press on this one leaves the turning alone.
    GameObject* other = engine.createObject("OtherDisplay");
    other->addComponent<rotateArea>();
    area = engine.createObject("BusDisplay");
    area->addComponent<rotateArea>();
    frame();
    dragOn(area, 40.0f);
    other->setActive(false);
    EXPECT_TRUE(rotateArea::isRotating);
}

// Dragging down the screen, with the mouse or a finger, lifts the camera over the bus to look
// down on it; dragging up lowers it again.
TEST_F(Orbit, ADragDownTheScreenLiftsTheCameraAndUpLowersIt) {
    struct Case {
        const char* name;
        bool finger;
        float down;   // canvas pixels, + down the screen
        float pitch;  // after the drag's frame, degrees
    };
    for (const Case& c :
         {Case{"mouse down", false, 100.0f, 2.0f}, Case{"mouse up", false, -100.0f, -2.0f},
          Case{"finger down", true, 100.0f, 2.0f}, Case{"finger up", true, -100.0f, -2.0f}}) {
        SCOPED_TRACE(c.name);
        camera->rotationXAxis = 0.0f;
        camera->rotationYAxis = 0.0f;
        camera->velocityX = 0.0f;
        camera->velocityY = 0.0f;
        if (c.finger) {
            input().touchDown(0, {900.0f, 500.0f}, area);
            input().touchMove(0, {0.0f, c.down});
        } else {
            input().pressPointer(area);
            input().movePointer({0.0f, c.down});
        }
        frame();
        ASSERT_TRUE(rotateArea::isRotating);
        // 100 pixels at a gain of 0.02.
        EXPECT_NEAR(camera->rotationXAxis, c.pitch, 1e-4f);
        EXPECT_NEAR(camera->rotationYAxis, 0.0f, 1e-4f);
        const Vector3 p = cameraObject->transform().position();
        if (c.pitch > 0.0f)
            EXPECT_GT(p.y, 0.05f);
        else
            EXPECT_LT(p.y, -0.05f);
        if (c.finger)
            input().touchUp(0);
        else
            input().releasePointer();
        frame();
    }
}

TEST_F(Orbit, ThePitchStopsAtItsUpperLimit) {
    camera->rotationXAxis = 75.0f;
    camera->velocityY = -10.0f;
    frame();
    EXPECT_FLOAT_EQ(camera->rotationXAxis, 80.0f);
    EXPECT_NEAR(cameraObject->transform().eulerAngles().x, 80.0f, 1e-3f);
    frames(5);
    EXPECT_FLOAT_EQ(camera->rotationXAxis, 80.0f);
}

TEST_F(Orbit, SelfTurningRunsEitherWayRound) {
    struct Case {
        bool reverse;
        float sign;
    };
    for (const Case c : {Case{false, 1.0f}, Case{true, -1.0f}}) {
        SetUp();
        camera->autoRotateOn = true;
        camera->autoRotateReverse = c.reverse;
        camera->autoRotateSpeed = 12.0f;
        frames(120);
        EXPECT_GT(camera->rotationYAxis * c.sign, 5.0f) << c.reverse;
        EXPECT_GT(camera->velocityX * c.sign, 0.0f) << c.reverse;
        EXPECT_EQ(camera->autoRotateValue, c.sign);
    }
}

TEST_F(Orbit, GlidesToAStopAfterRelease) {
    dragOn(area, 100.0f);
    input().releasePointer();
    frame();
    EXPECT_FALSE(rotateArea::isRotating);
    float yaw = camera->rotationYAxis;
    float speed = camera->velocityX;
    ASSERT_GT(speed, 0.0f);
    for (int i = 0; i < 30; ++i) {
        input().movePointer({100.0f, 0.0f});  // a hover after release turns nothing
        frame();
        EXPECT_GT(camera->rotationYAxis, yaw);
        EXPECT_LT(camera->velocityX, speed);
        yaw = camera->rotationYAxis;
        speed = camera->velocityX;
    }
    frames(600);
    EXPECT_LT(camera->velocityX, 1e-4f);
    const float settled = camera->rotationYAxis;
    frames(10);
    EXPECT_NEAR(camera->rotationYAxis, settled, 1e-3f);
}

TEST_F(Orbit, TheScrollWheelZoomsWithinLimits) {
    struct Case {
        float scroll;
        float distance;
    };
    camera->distance = 2.0f;
    for (const Case c :
         {Case{0.1f, 1.5f}, Case{1.0f, 1.0f}, Case{-0.2f, 2.0f}, Case{-5.0f, 3.0f}}) {
        input().scroll(c.scroll);
        frame();
        EXPECT_NEAR(camera->distance, c.distance, 1e-5f) << c.scroll;
    }
}

TEST_F(Orbit, IsPulledInFrontOfAColliderBetweenItAndTheBus) {
    // The bus's own body, which the line starts inside, is no obstacle.
    bus->addComponent<BoxCollider>()->size = {2.0f, 2.0f, 4.0f};
    frame();
    EXPECT_FLOAT_EQ(camera->distance, 3.0f);
    // Nor is a ball around the camera itself.
    cameraObject->addComponent<SphereCollider>()->radius = 0.3f;
    frames(2);
    EXPECT_FLOAT_EQ(camera->distance, 3.0f);

    GameObject* wall = engine.createObject("Pillar");
    wall->transform().setPosition({0.0f, 0.0f, -2.5f});
    wall->addComponent<BoxCollider>()->size = {3.0f, 3.0f, 0.2f};
    frame();
    // The near face of the pillar is 2.4 from the bus.
    EXPECT_NEAR(camera->distance, 2.4f, 1e-3f);
    EXPECT_NEAR(cameraObject->transform().position().z, -2.4f, 1e-3f);
    frames(5);
    EXPECT_NEAR(camera->distance, 2.4f, 1e-3f);
}

TEST(OrbitCameraClampAngle, WrapsOneTurnThenClamps) {
    struct Case {
        float angle, expected;
    };
    for (const Case c : {Case{-370.0f, -10.0f}, Case{370.0f, 10.0f}, Case{100.0f, 80.0f},
                         Case{-30.0f, -20.0f}, Case{45.0f, 45.0f}, Case{-800.0f, -20.0f}})
        EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(c.angle, -20.0f, 80.0f), c.expected) << c.angle;
}

}  // namespace
