/*
 * Builds small scenes by hand, runs them through the engine one frame at a time, and compares the
 * positions and rotations left by the motion components with values worked out from speed, frame
 * length and frame count. A test adds its components and sets their public fields first, then runs
 * frames, then reads the transform or the log. Tests with several cases or a changing step compute
 * the expected result beside the run. The tolerances leave room for float rounding, while exact
 * comparisons mark places where a mover must land on a point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "motion/MovementScript.h"
#include "motion/Rotate.h"
#include "motion/rotation1.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

using namespace corvel;

namespace {

// One engine with a scene built by each test, run frame by frame at a chosen rate.
class Motion : public ::testing::Test {
  protected:
    // The position is set before the caller adds a component, so the component's first frame
    // already sees the intended place.
    GameObject* object(const std::string& name, const Vector3& at = Vector3(0.0f)) {
        GameObject* o = engine.createObject(name);
        o->transform().setPosition(at);
        return o;
    }
    // Runs n frames of 1/fps seconds each: frames(4, 10.0) passes 0.4 seconds, before any time
    // scale.
    void frames(int n, double fps = 60.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(1.0 / fps);
    }
    std::size_t errorLines() {
        std::size_t n = 0;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test;
        // the resulting bool adds 0 or 1.
        for (const std::string& line : engine.log().lines()) n += line.rfind("error: ", 0) == 0;
        return n;
    }

    // googletest builds a new fixture for each test, so objects, log lines and the time scale do
    // not carry over.
    Engine engine;
};

// ---------------------------------------------------------------- MovementScript

class Mover : public Motion {
  protected:
    // Leaves speed at its default, which a test may change before its first frame. The two ends
    // are kept in the fixture so that a test can move them or compare against them later.
    MovementScript* mover(const Vector3& from, const Vector3& a, const Vector3& b) {
        start = object("Start", a);
        end = object("End", b);
        MovementScript* m = object("Van", from)->addComponent<MovementScript>();
        m->StartPoint = &start->transform();
        m->EndPoint = &end->transform();
        return m;
    }
    Vector3 at(const MovementScript* m) const { return m->transform().position(); }

    GameObject* start = nullptr;
    GameObject* end = nullptr;
};

// The speed is a distance per frame, not per second: at 0.05 units a frame, 60 frames give 3.0 and
// 30 frames give 1.5. The end lies 100 units away so that no turn-back disturbs the sum.
TEST_F(Mover, CoversAFixedDistancePerFrameWhateverTheFrameRate) {
    struct Case {
        double fps;
        float unitsAfterOneSecond;
    };
    for (const Case c : {Case{60.0, 3.0f}, Case{30.0, 1.5f}}) {
        Engine run;
        MovementScript* m = nullptr;
        {
            GameObject* a = run.createObject("A");
            GameObject* b = run.createObject("B");
            b->transform().setPosition({100.0f, 0.0f, 0.0f});
            m = run.createObject("Van")->addComponent<MovementScript>();
            m->StartPoint = &a->transform();
            m->EndPoint = &b->transform();
        }
        for (int i = 0; i < static_cast<int>(c.fps); ++i) run.runFrame(1.0 / c.fps);
        EXPECT_NEAR(m->transform().position().x, c.unitsAfterOneSecond, 1e-3f) << c.fps << " fps";
    }
}

// Time scale zero does not reach this component: 20 frames of 0.05 still cover 1 unit.
TEST_F(Mover, KeepsMovingWhileTheGameIsPaused) {
    MovementScript* m = mover({0, 0, 0}, {0, 0, 0}, {10, 0, 0});
    engine.setTimeScale(0.0);
    frames(20);
    EXPECT_NEAR(at(m).x, 1.0f, 1e-4f);
}

TEST_F(Mover, ShuttlesBetweenTheEndsLandingExactlyOnEach) {
    MovementScript* m = mover({0, 0, 0}, {0, 0, 0}, {0.12f, 0, 0});
    m->speed = 0.05f;
    frames(3);  // 0.05, 0.10, then the last 0.02 lands on the end
    EXPECT_EQ(at(m), end->transform().position());
    frames(1);
    EXPECT_NEAR(at(m).x, 0.07f, 1e-6f);  // turned back at once
    // 0.07 goes to 0.02, and the next step is cut short to land on 0.
    frames(2);
    EXPECT_EQ(at(m), start->transform().position());
    frames(1);
    EXPECT_NEAR(at(m).x, 0.05f, 1e-6f);  // and out again
}

TEST_F(Mover, StartedOffThePathGoesToTheEndPointFirst) {
    // Nearer the start point, it still heads for the end point first.
    MovementScript* m = mover({-1.0f, 0, 0}, {0, 0, 0}, {1.0f, 0, 0});
    m->speed = 0.5f;
    frames(4);  // -0.5, 0 (passing the start point), 0.5, 1
    EXPECT_EQ(at(m), end->transform().position());
    // From then on it shuttles between the ends and never goes back to where it began.
    frames(2);
    EXPECT_EQ(at(m), start->transform().position());
    frames(2);
    EXPECT_EQ(at(m), end->transform().position());
}

// The first step is longer than the way of about 4.1 units, so it lands at once. The later frames
// have no distance left to cover, and the exact comparison would fail if a zero-length direction
// turned the position into NaN.
TEST_F(Mover, WithCoincidingEndsStaysOnThePoint) {
    MovementScript* m = mover({3.0f, 0, 0}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f});
    m->speed = 10.0f;
    frames(5);
    EXPECT_EQ(at(m), Vector3(1.0f, 2.0f, 3.0f));
}

// The end's position must be read anew as the van moves: z reaches 2, the end jumps behind the
// van, and the third frame brings z back to 1.
TEST_F(Mover, FollowsAnEndPointThatMoves) {
    MovementScript* m = mover({0, 0, 0}, {0, 0, 0}, {0, 0, 10.0f});
    m->speed = 1.0f;
    frames(2);
    end->transform().setPosition({0, 0, -10.0f});
    frames(1);
    EXPECT_NEAR(at(m).z, 1.0f, 1e-5f);
}

TEST_F(Mover, AMissingEndCostsAnErrorLineNamingIt) {
    MovementScript* m = mover({0, 0, 0}, {0, 0, 0}, {5, 0, 0});
    m->EndPoint = nullptr;
    frames(1);
    ASSERT_GE(errorLines(), 1u);
    bool named = false;
    // Both names must stand in the same line, so two unrelated messages cannot satisfy the check
    // together.
    for (const std::string& line : engine.log().lines())
        named |= line.find("MovementScript") != std::string::npos &&
                 line.find("EndPoint") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(at(m), Vector3(0.0f));
}

// ---------------------------------------------------------------- rotation1 and Rotate

// The angle in degrees between two rotations.
float degreesBetween(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
    // just above 1, where acos gives NaN, hence the min. A quarter turn gives a dot of about
    // 0.7071, and twice its acos is 90 degrees.
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
}

// The starting tilt makes the object's own axes differ from the world's, and the case with all
// three flags set also depends on the order of the turns.
TEST_F(Motion, SpinnerTurnsAboutItsOwnAxesXThenYThenZ) {
    struct Case {
        bool x, y, z;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false},
                         Case{false, false, true}, Case{true, true, true}}) {
        Engine run;
        GameObject* o = run.createObject("Fan");
        const Quaternion tilt = math::euler({0.0f, 30.0f, 20.0f});
        o->transform().setRotation(tilt);
        rotation1* spin = o->addComponent<rotation1>();
        spin->x = c.x;
        spin->y = c.y;
        spin->z = c.z;
        spin->speed = 90.0f;
        run.runFrame(0.25);  // 22.5 degrees about each chosen axis
        const float step = glm::radians(22.5f);
        Quaternion expected = tilt;
        // Multiplying on the right turns about the object's own axis as the earlier turns left it;
        // on the left it would be the world's axis.
        if (c.x) expected = expected * glm::angleAxis(step, math::right());
        if (c.y) expected = expected * glm::angleAxis(step, math::up());
        if (c.z) expected = expected * glm::angleAxis(step, math::forward());
        EXPECT_LT(degreesBetween(o->transform().rotation(), expected), 0.01f) << c.x << c.y << c.z;
    }
}

// The spinner keeps the turn of one step while the step stays the same: a new speed or a new
// frame length must turn it by the new step from that frame on.
TEST_F(Motion, ASpinnerTurnsByTheStepOfEachFrameAsSpeedAndFrameChange) {
    GameObject* fan = object("Fan");
    rotation1* spin = fan->addComponent<rotation1>();
    spin->y = true;
    spin->speed = 90.0f;
    float expected = 0.0f;
    struct Step {
        float speed;
        double frame;
    };
    // The expected angle runs 22.5, 45, 90, 108, 103.5, 103.5, 121.5. A step kept over from the
    // previous frame would show in the first check after a change and stay in the total.
    for (const Step s : {Step{90.0f, 0.25}, Step{90.0f, 0.25}, Step{180.0f, 0.25},
                         Step{180.0f, 0.1}, Step{-45.0f, 0.1}, Step{0.0f, 0.2}, Step{60.0f, 0.3}}) {
        spin->speed = s.speed;
        engine.runFrame(s.frame);
        expected += s.speed * static_cast<float>(s.frame);
        const Quaternion want = glm::angleAxis(glm::radians(expected), math::up());
        EXPECT_LT(degreesBetween(fan->transform().rotation(), want), 0.01f)
            << "after a frame of " << s.frame << " s at " << s.speed;
    }
}

TEST_F(Motion, SpinnersStandStillAtTimeScaleZero) {
    GameObject* fan = object("Fan");
    rotation1* spin = fan->addComponent<rotation1>();
    spin->y = true;
    spin->speed = 90.0f;
    GameObject* sign = object("Sign");
    sign->addComponent<Rotate>();
    // One frame at normal speed lets both components start before the rotations to compare are
    // taken.
    frames(1);
    const Quaternion fanBefore = fan->transform().rotation();
    const Quaternion signBefore = sign->transform().rotation();
    engine.setTimeScale(0.0);
    frames(30);
    EXPECT_LT(degreesBetween(fan->transform().rotation(), fanBefore), 1e-3f);
    EXPECT_LT(degreesBetween(sign->transform().rotation(), signBefore), 1e-3f);
    engine.setTimeScale(1.0);
    frames(1);
    // At 100 degrees a second, one frame of 1/60 second turns the sign about 1.67 degrees, clear
    // of the 1 degree bound.
    EXPECT_GT(degreesBetween(sign->transform().rotation(), signBefore), 1.0f);
}

// Five frames of 0.1 second add 50 degrees to the starting yaw of 20, giving 70, while x and z
// keep their starting values.
TEST_F(Motion, RotateTurnsAHundredDegreesASecondKeepingItsTilt) {
    GameObject* sign = object("Sign");
    sign->transform().setEulerAngles({10.0f, 20.0f, 0.0f});
    sign->addComponent<Rotate>();
    frames(1, 10.0);  // the first frame starts it and turns it 10 degrees
    frames(4, 10.0);
    const Vector3 e = sign->transform().eulerAngles();
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 70.0f, 1e-3f);
}

TEST_F(Motion, RotateKeepsCountingPastAFullTurn) {
    GameObject* sign = object("Sign");
    sign->transform().setEulerAngles({10.0f, 0.0f, 0.0f});
    Rotate* r = sign->addComponent<Rotate>();
    frames(50, 10.0);  // 500 degrees
    // The running angle is read by field name through the class information, because the
    // transform's own angles come back wrapped: 500 in the field shows as 500 - 360 = 140 on the
    // transform.
    const Value angle = r->classInfo().findField("angle")->get(r);
    EXPECT_NEAR(angle.vector.y, 500.0f, 1e-2f);
    EXPECT_NEAR(sign->transform().eulerAngles().y, 140.0f, 1e-2f);
    EXPECT_NEAR(sign->transform().eulerAngles().x, 10.0f, 1e-3f);
}

}  // namespace
