/*
 * Drives a bus through a real engine, one fixed step at a time, and checks the motion, gears,
 * fuel, steering and camera that come out. Most tests build a fresh Road, set the driver's input
 * or the body's velocity, step game time forward and then read the vehicle's state. The input
 * stays held after it is set, so a later run goes on with the same throttle, brake and steer. The
 * velocity lives in the rigidbody, which tests write directly to start or stop the bus without a
 * run-up. The camera tests move the same bus by its transform and measure how far the camera is
 * from its place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Shape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

namespace {

// One bus on an open, flat road: 2.5 x 3 x 12 m, engine running, first gear, facing +z.
struct Road {
    Engine engine;
    // Plain pointers to things made through the engine above; nothing here deletes them, and they
    // are of no use once the Road or the bus is gone.
    GameObject* bus = nullptr;
    VehicleController* vehicle = nullptr;

    Road() {
        bus = engine.createObject("bus");
        bus->setTag("Player");
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        // Half the height, so the 3 m box spans 0 to 3 m above the object's origin and the origin
        // lies on the road under the middle of the bus. Positions in the tests are therefore those
        // of the bus's middle, not its front.
        box->center = {0.0f, 1.5f, 0.0f};
        vehicle = bus->addComponent<VehicleController>();
        vehicle->engineRunning = true;
        // A frame of zero length: each test starts with a first frame behind it, yet with no game
        // time gone and the bus still at the origin.
        engine.runFrame(0.0);
    }
    // The input is not released at the end. Tests rely on that when they call run() afterwards to
    // go on with the same pedals and wheel.
    void drive(float throttle, float brake, float steer, double seconds) {
        vehicle->setDriverInput(throttle, brake, steer, false);
        run(seconds);
    }
    void run(double seconds) {
        // Rounded, not cut off, because the division may land just under a whole number: 0.1 s in
        // steps of 0.02 s has to give 5 frames, not 4. A time under half a step runs no frame at
        // all.
        const int count = static_cast<int>(std::lround(seconds / Engine::kFixedStep));
        for (int i = 0; i < count; ++i) engine.runFrame(Engine::kFixedStep);
    }
    // Runs step by step until the condition holds; returns the game time it took (or -1).
    double timeUntil(const std::function<bool()>& done, double limit) {
        // The condition is asked before each step, so one that already holds returns 0 without
        // running a frame. Callers use this: a check for more than 0 fails both on a timeout (-1)
        // and on a bus that never moved. A condition that may have side effects is called once per
        // step.
        for (double t = 0.0; t < limit; t += Engine::kFixedStep) {
            if (done()) return t;
            engine.runFrame(Engine::kFixedStep);
        }
        return -1.0;
    }
    Vector3 position() const { return bus->transform().position(); }
    // Sets the bus moving at kmh along its heading, as if it had driven up to it.
    void moving(float kmh) {
        // Replaces the whole velocity, sideways and vertical parts included; 36 km/h becomes 10
        // m/s. The position is left alone, so a distance measured afterwards starts from where the
        // bus stands.
        vehicle->rigidbody().velocity = bus->transform().forward() * (kmh / 3.6f);
    }
};

}  // namespace

TEST(VehicleController, FullThrottleReachesTopSpeedInFifteenToTwentySeconds) {
    Road road;
    road.vehicle->setDriverInput(1.0f, 0.0f, 0.0f, false);
    const float top = road.vehicle->maxSpeed;
    // Waits for 1 km/h under the top speed, since the speed may close in on the limit without
    // touching it. If it takes over 60 s the result is -1, which fails the lower bound below.
    const double seconds =
        road.timeUntil([&] { return road.vehicle->speedKmh() >= top - 1.0f; }, 60.0);
    RecordProperty("zeroToMaxSeconds", std::to_string(seconds));
    std::printf("0 to %.0f km/h: %.2f s\n", top, seconds);
    EXPECT_GE(seconds, 15.0);
    EXPECT_LE(seconds, 20.0);
    // The test asks for no gear change itself, so arriving in gear 3 from gear 0 shows that the
    // gearbox shifts up unaided.
    EXPECT_EQ(road.vehicle->currentGear, 3)
        << "the semi-automatic gearbox went up through the gears";
    // The throttle is still fully down for these ten seconds, so the limit itself has to hold the
    // speed.
    road.run(10.0);
    EXPECT_LE(road.vehicle->speedKmh(), top + 1e-3f) << "never above the top speed";
    // The bus has driven straight along +z, so that one velocity component, turned into km/h, must
    // equal the speed shown.
    EXPECT_NEAR(road.vehicle->rigidbody().velocity.z * 3.6f, road.vehicle->speedKmh(), 1e-3f);
}

TEST(VehicleController, BrakingDistanceGrowsWithSpeed) {
    std::vector<float> distances;
    for (float kmh : {30.0f, 50.0f, 70.0f}) {
        // A new Road for each speed puts the bus back at z = 0, which lets its final z be read as
        // the braking distance.
        Road road;
        road.moving(kmh);
        road.vehicle->setDriverInput(0.0f, 1.0f, 0.0f, false);
        // Compares with exactly zero, so the brake must bring the bus to a real stop and not to an
        // ever smaller crawl; a crawl would run into the 30 s limit.
        const double seconds =
            road.timeUntil([&] { return road.vehicle->speedKmh() == 0.0f; }, 30.0);
        ASSERT_GT(seconds, 0.0) << kmh << " km/h: the bus stops";
        distances.push_back(road.position().z);
        // The exact comparison is sound here because kmh holds the very same float literal from
        // the list above.
        if (kmh == 50.0f) {
            RecordProperty("brakingDistanceFrom50", std::to_string(distances.back()));
            std::printf("braking from 50 km/h: %.1f m in %.2f s\n", distances.back(), seconds);
            // A loaded bus on full brake: roughly 4 to 5 m/s^2, so 19 to 24 m.
            EXPECT_GT(distances.back(), 18.0f);
            // 50 km/h is 13.9 m/s, and v * v / (2 * a) gives about 24 m at 4 m/s^2 and 19 m at 5
            // m/s^2; the bounds leave a little room on both sides.
            EXPECT_LT(distances.back(), 26.0f);
        }
        // The brake is still held here, so this also shows that braking at rest does not push the
        // bus backwards.
        road.run(2.0);
        EXPECT_EQ(road.vehicle->speedKmh(), 0.0f) << "a braked bus at rest stays at rest";
    }
    EXPECT_LT(distances[0], distances[1]);
    EXPECT_LT(distances[1], distances[2]);
    // A pure square law gives (70 / 30)^2 = 5.4, and growth in step with the speed only 2.3. The
    // bound of 4 tells the two apart without asking for the exact law.
    EXPECT_GT(distances[2] / distances[0], 4.0f) << "about with the square of the speed";
}

TEST(VehicleController, FullLockAtLowSpeedDrivesATwelveMetreCircle) {
    Road road;
    road.vehicle->maxSpeed = 10.0f;  // walking pace, well inside the tyres' grip
    road.vehicle->engine().service<VehicleSettings>().mobileControlMode =
        static_cast<int>(MobileControlMode::Joystick);
    // These first 15 s are left out of the measurement: while the bus gathers speed and the steer
    // builds up, its path is not yet the steady circle.
    road.drive(1.0f, 0.0f, 1.0f, 15.0);
    // Start values far outside the path, so the first position replaces all four.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    // 10 km/h is 2.8 m/s, so 20 s cover about 56 m, while a 12 m circle is 37.7 m round. That is
    // nearly one and a half laps, enough to touch all four extremes.
    for (int i = 0; i < 1000; ++i) {  // 20 s, more than a lap at 10 km/h
        road.run(Engine::kFixedStep);
        const Vector3 p = road.position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // The mean of the two extents. It measures the path of the bus's origin, not the wider sweep
    // of its corners.
    const float diameter = 0.5f * ((maxX - minX) + (maxZ - minZ));
    RecordProperty("turningCircle", std::to_string(diameter));
    std::printf("turning circle: %.2f m across\n", diameter);
    EXPECT_NEAR(diameter, 12.0f, 0.6f);
    EXPECT_NEAR(maxX - minX, maxZ - minZ, 0.3f) << "a circle, not a spiral";
    // Turning right from x = 0 on a radius of 6 m puts the centre near x = 6; a steer with the
    // wrong sign would put it near -6.
    EXPECT_NEAR(0.5f * (minX + maxX), 6.0f, 0.6f)
        << "full right lock from heading +z circles round a point to the right";
}

TEST(VehicleController, SteeringEasesOffAtSpeed) {
    Road road;
    road.engine.service<VehicleSettings>().mobileControlMode =
        static_cast<int>(MobileControlMode::Joystick);
    road.moving(50.0f);
    // Long enough for the stick's rate-limited steer to reach full lock.
    road.drive(0.5f, 0.0f, 1.0f, 0.5);
    // At 2.5 locks a second full lock takes 0.4 s, so 0.5 s is enough. Without this check, a steer
    // still on its way could keep the sideways acceleration low and pass the test for the wrong
    // reason.
    ASSERT_NEAR(road.vehicle->steering(), 1.0f, 1e-3f);
    const float v = road.vehicle->forwardSpeed();
    const float yawRate = road.vehicle->rigidbody().yawRate;
    // Speed times yaw rate is the sideways acceleration. At 50 km/h the 6 m radius of full lock at
    // walking pace would need 13.9^2 / 6, about 32 m/s^2, so the turn has to widen with speed.
    EXPECT_LE(v * yawRate, road.vehicle->maxLateralAcceleration + 1e-3f)
        << "sideways acceleration within grip";
    // The lower bound keeps the easing from going too far: a bus that hardly turned at all would
    // pass the check above.
    EXPECT_GT(v * yawRate, 0.5f * road.vehicle->maxLateralAcceleration);
}

TEST(VehicleController, NoDriveWithTheEngineOffInNeutralOrOutOfTheDriversHands) {
    struct Case {
        const char* name;
        std::function<void(VehicleController&)> set;
    };
    // Each case changes one switch on a bus that is otherwise ready to drive, so each must be
    // enough alone to keep the bus still.
    const std::vector<Case> cases = {
        {"engine off", [](VehicleController& v) { v.engineRunning = false; }},
        {"neutral", [](VehicleController& v) { v.NGear = true; }},
        {"control taken away", [](VehicleController& v) { v.canControl = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        c.set(*road.vehicle);
        road.drive(1.0f, 0.0f, 1.0f, 5.0);
        // Exact equality on purpose: five seconds of full throttle and full steer may not make the
        // bus creep even a little.
        EXPECT_EQ(road.position(), Vector3(0.0f));
        EXPECT_EQ(road.vehicle->speedKmh(), 0.0f);
    }
}

TEST(VehicleController, WithoutControlTheBusCoastsToAStopWhateverTheDriverHolds) {
    Road road;
    road.moving(40.0f);
    road.vehicle->canControl = false;
    // Full throttle and full right steer are held from here to the end of the test. While control
    // is away they must do nothing, and no new input is given when it comes back.
    road.vehicle->setDriverInput(1.0f, 0.0f, 1.0f, false);
    float previous = road.vehicle->speedKmh();
    bool slowing = true;
    const double seconds = road.timeUntil(
        [&] {
            // The condition doubles as a sampler: it runs once per step, compares with the speed
            // of the step before, and a single rise leaves slowing false for good.
            const float now = road.vehicle->speedKmh();
            slowing = slowing && now <= previous;
            previous = now;
            return now == 0.0f;
        },
        120.0);
    EXPECT_TRUE(slowing);
    // At the 4 to 5 m/s^2 of a full brake, 40 km/h would be gone in under 3 s and about 15 m, so
    // more than 10 s and 60 m can only be a free roll. A timeout gives -1 and fails here too.
    EXPECT_GT(seconds, 10.0) << "coasting, not braking";
    EXPECT_GT(road.position().z, 60.0f);
    EXPECT_NEAR(road.position().x, 0.0f, 1e-3f) << "the held steer is ignored";

    road.vehicle->canControl = true;
    road.run(2.0);
    EXPECT_GT(road.vehicle->speedKmh(), 5.0f)
        << "the held throttle counts again once control is back";
}

TEST(VehicleController, FuelBurnsFasterUnderThrottleAndAnEmptyTankStopsTheEngine) {
    auto burnt = [](float throttle, bool consumption) {
        Road road;
        road.vehicle->useFuelConsumption = consumption;
        road.drive(throttle, 0.0f, 0.0f, 10.0);
        // 62 is the level a new vehicle starts with. If that default changes this number must
        // follow, or all three measurements shift and the check for exactly zero fails.
        return 62.0f - road.vehicle->fuelTank;
    };
    const float idle = burnt(0.0f, true);
    const float full = burnt(1.0f, true);
    EXPECT_GT(idle, 0.0f);
    EXPECT_GT(full, 2.0f * idle);
    EXPECT_EQ(burnt(1.0f, false), 0.0f) << "the switch off burns nothing";

    Road road;
    road.vehicle->useFuelConsumption = true;
    // Little enough for ten seconds of full throttle to use up. The level must then stop at
    // exactly zero and not go below.
    road.vehicle->fuelTank = 0.5f;
    road.drive(1.0f, 0.0f, 0.0f, 10.0);
    EXPECT_EQ(road.vehicle->fuelTank, 0.0f);
    EXPECT_FALSE(road.vehicle->engineRunning);
    // The engine has already stopped, so this toggle is an attempt to start it, which the empty
    // tank must refuse.
    road.vehicle->toggleEngine();
    EXPECT_FALSE(road.vehicle->engineRunning) << "an empty engine does not start";
    // The throttle is still down, so the bus can only come to rest if a stopped engine gives no
    // drive.
    const double seconds = road.timeUntil([&] { return road.vehicle->speedKmh() == 0.0f; }, 120.0);
    EXPECT_GT(seconds, 0.0) << "the bus rolls to a stop";
    // With fuel in the tank again the same toggle works, which shows the refusal came from the
    // empty tank and leaves no lasting lock.
    road.vehicle->fuelTank = 10.0f;
    road.vehicle->toggleEngine();
    EXPECT_TRUE(road.vehicle->engineRunning);
}

TEST(VehicleController, GearChangeTakesItsTimeThenReverseDrivesBackAtLimitedSpeed) {
    Road road;
    road.vehicle->startGearChange(-1);
    EXPECT_TRUE(road.vehicle->gearChanging());
    // The throttle pressed here stays down for the rest of the test, through both gear changes.
    // After 0.2 s the gear must still read 0, the one the bus started in.
    road.drive(1.0f, 0.0f, 0.0f, 0.2);
    EXPECT_EQ(road.vehicle->currentGear, 0) << "still changing";
    EXPECT_EQ(road.position(), Vector3(0.0f)) << "no drive during the change";
    // Brings the total to 0.5 s, so the change has to finish somewhere between 0.2 s and 0.5 s.
    road.run(0.3);
    EXPECT_FALSE(road.vehicle->gearChanging());
    EXPECT_EQ(road.vehicle->currentGear, -1);
    road.run(15.0);
    EXPECT_LT(road.position().z, -20.0f) << "reverse drives backwards";
    // speedKmh() gives a size without a sign, so it is positive in reverse as well; the direction
    // shows in the position or in forwardSpeed().
    EXPECT_NEAR(road.vehicle->speedKmh(), road.vehicle->maxReverseSpeed, 1.0f);
    EXPECT_LE(road.vehicle->speedKmh(), road.vehicle->maxReverseSpeed + 1e-3f);

    // Forward again: the backwards roll is braked by the drive, then the bus pulls forwards.
    road.vehicle->startGearChange(0);
    // Still the same held throttle: it first has to cancel the backward speed and then take the
    // bus up through the gears to 3. Ending above 10 m/s forward, 36 km/h, shows that the reverse
    // limit no longer applies.
    road.run(20.0);
    EXPECT_EQ(road.vehicle->currentGear, 3);
    EXPECT_GT(road.vehicle->forwardSpeed(), 10.0f);
}

TEST(VehicleController, AGearChangeCutShortByHidingTheBusEndsInItsGear) {
    Road road;
    road.vehicle->startGearChange(-1);
    // No frame runs between the start of the change and this line, so the change gets no time to
    // finish by itself. Hiding the bus must settle it in the gear asked for, not leave it half
    // done or back in gear 0.
    road.bus->setActive(false);
    road.bus->setActive(true);
    EXPECT_FALSE(road.vehicle->gearChanging());
    EXPECT_EQ(road.vehicle->currentGear, -1);
    // Proves that the gear is really engaged: throttle moves the bus backwards straight away.
    road.drive(1.0f, 0.0f, 0.0f, 1.0);
    EXPECT_LT(road.position().z, 0.0f);
}

TEST(VehicleController, TheBusStopsAtASolidBarrierAndReadsZeroSpeedThere) {
    Road road;
    GameObject* arm = road.engine.createObject("arm");
    arm->transform().setPosition({0.0f, 1.5f, 30.0f});
    // Centred at a height of 1.5 m, the arm lies within the bus's 0 to 3 m, and at 6 m it is wider
    // than the bus, so the front cannot pass beside or below it.
    arm->addComponent<BoxCollider>()->size = {6.0f, 0.2f, 0.2f};
    road.drive(1.0f, 0.0f, 0.0f, 15.0);
    // The arm's near face is at 30 - 0.1 = 29.9 and the bus reaches 6 m ahead of its origin, so
    // the origin comes to rest at 23.9.
    EXPECT_NEAR(road.position().z, 30.0f - 0.1f - 6.0f, 0.05f) << "the front rests on the arm";
    EXPECT_LT(road.vehicle->speedKmh(), 1.0f);

    // The throttle was never released, so the bus must pull away as soon as the collider is off,
    // with no new input.
    arm->getComponent<BoxCollider>()->setEnabled(false);
    road.run(5.0);
    EXPECT_GT(road.position().z, 40.0f);
}

TEST(VehicleController, ZeroingTheBodyVelocityStopsTheBus) {
    Road road;
    road.moving(40.0f);
    road.vehicle->canControl = false;
    // Written from outside, with no call to the vehicle. If the controller kept a speed of its own
    // and wrote it back, the bus would move on and the exact checks below would fail.
    road.vehicle->rigidbody().velocity = Vector3{0.0f};
    road.run(1.0);
    EXPECT_EQ(road.vehicle->speedKmh(), 0.0f);
    EXPECT_EQ(road.position(), Vector3(0.0f));
}

// The speed along the heading is read many times between steps; whatever turns the bus (its own
// transform, a parent, a teleport), the next reading is along the new heading, whether or not
// anything has worked the bus's matrix out in between.
TEST(VehicleController, TheSpeedAlongTheHeadingFollowsEveryTurnAtOnce) {
    struct Case {
        const char* name;
        // Receives the bus, its parent and the controller, because the heading can be changed
        // through each of them; a case uses what it needs.
        std::function<void(GameObject& bus, GameObject& parent, VehicleController&)> turn;
        float expectedKmh;  // forward speed after the turn, the body moving at 36 km/h along +z
    };
    // The body's velocity stays at 10 m/s along world +z while the heading turns. Half a turn
    // therefore reads -36 km/h and a quarter turn 0.
    const std::vector<Case> cases = {
        {"the bus turned half round",
         [](GameObject& b, GameObject&, VehicleController&) {
             b.transform().setRotation(math::euler({0.0f, 180.0f, 0.0f}));
         },
         -36.0f},
        {"the bus turned across",
         [](GameObject& b, GameObject&, VehicleController&) {
             b.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
         },
         0.0f},
        {"its parent turned half round",
         [](GameObject&, GameObject& p, VehicleController&) {
             // The bus's own local rotation does not change here, so the new heading has to reach
             // it through the parent.
             p.transform().setRotation(math::euler({0.0f, 180.0f, 0.0f}));
         },
         -36.0f},
        {"its local rotation set by an animation",
         [](GameObject& b, GameObject&, VehicleController&) {
             b.transform().setLocalRotation(math::euler({0.0f, 180.0f, 0.0f}));
         },
         -36.0f},
        {"teleported facing the other way",
         [](GameObject&, GameObject&, VehicleController& v) {
             v.teleport({0.0f, 0.0f, 0.0f}, math::euler({0.0f, 180.0f, 0.0f}));
             // Teleporting leaves the bus at rest, so the velocity is set again; otherwise the
             // reading would be 0 whatever the heading.
             v.rigidbody().velocity = {0.0f, 0.0f, 10.0f};
         },
         -36.0f},
    };
    // Runs the cases twice, without and with a matrix request after the turn, so that a reading
    // which is right only after such a request is caught.
    for (const bool matrixAskedFor : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (matrixAskedFor ? ", its matrix asked for" : ""));
            Road road;
            GameObject* parent = road.engine.createObject("parent");
            road.bus->setParent(parent);
            road.run(0.02);
            road.vehicle->canControl = false;
            road.vehicle->rigidbody().velocity = {0.0f, 0.0f, 10.0f};
            // Has the matrix worked out before the turn, and the next line reads the speed once.
            // Anything kept from the old heading is then in place, and the turn has to make it out
            // of date.
            road.bus->transform().localToWorld();
            ASSERT_NEAR(road.vehicle->forwardSpeed() * 3.6f, 36.0f, 1e-3f);
            c.turn(*road.bus, *parent, *road.vehicle);
            if (matrixAskedFor) road.bus->transform().localToWorld();
            EXPECT_NEAR(road.vehicle->forwardSpeed() * 3.6f, c.expectedKmh, 1e-3f);
            // A second reading with nothing changed in between must agree with the first, in case
            // the first one altered what is kept.
            EXPECT_NEAR(road.vehicle->forwardSpeed() * 3.6f, c.expectedKmh, 1e-3f) << "read again";
        }
    }
}

TEST(VehicleController, ManualResetLeavesTheBusUprightAtRest) {
    struct Case {
        const char* name;
        Vector3 euler;
        Vector3 expectedPosition;
    };
    const std::vector<Case> cases = {
        {"tipped on its side: back where it stood upright",
         {0.0f, 30.0f, 80.0f},
         {5.0f, 0.0f, 20.0f}},
        {"slightly tilted: where it is", {10.0f, 30.0f, 0.0f}, {5.0f, 0.0f, 40.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        road.vehicle->teleport({5.0f, 0.0f, 20.0f}, math::euler({0.0f, 30.0f, 0.0f}));
        // Gives the vehicle some steps upright at z = 20, the place the tipped case must return
        // to.
        road.run(0.1);
        // Moves the bus 20 m on and tilts it through the transform, not teleport(), which would be
        // a proper placing of the bus. The first case leans 80 degrees and goes back to z = 20;
        // the second is tilted by 10 and stays near z = 40.
        road.bus->transform().setPositionAndRotation({5.0f, 0.0f, 40.0f}, math::euler(c.euler));
        road.moving(30.0f);
        // One step at 30 km/h, 8.3 m/s, carries the bus about 0.17 m, which the 0.7 m tolerance
        // below allows for.
        road.run(0.02);
        road.vehicle->resetVehicle();
        // A reference to the live transform, read after the reset. The y part of up() is the
        // cosine of the lean, so 1 means upright.
        const Transform& t = road.bus->transform();
        EXPECT_NEAR(t.up().y, 1.0f, 1e-5f);
        EXPECT_NEAR(t.eulerAngles().y, 30.0f, 0.01f) << "keeps its heading";
        EXPECT_NEAR(glm::distance(t.position(), c.expectedPosition), 0.0f, 0.7f);
        EXPECT_EQ(road.vehicle->rigidbody().velocity, Vector3(0.0f));
        EXPECT_EQ(road.vehicle->speedKmh(), 0.0f);
        road.run(1.0);
        EXPECT_EQ(road.vehicle->speedKmh(), 0.0f) << "stays at rest";
    }
}

TEST(VehicleController, TeleportPlacesTheBusAtRest) {
    Road road;
    road.drive(1.0f, 0.0f, 0.0f, 5.0);
    ASSERT_GT(road.vehicle->speedKmh(), 10.0f);
    // The throttle has to be released first: input is held, and full throttle would drive the bus
    // away from its new place during the second that follows.
    road.vehicle->setDriverInput(0.0f, 0.0f, 0.0f, false);
    road.vehicle->teleport({100.0f, 0.0f, -50.0f}, math::euler({0.0f, 90.0f, 0.0f}));
    // Read before any frame has run, so the teleport itself must clear the speed.
    EXPECT_EQ(road.vehicle->speedKmh(), 0.0f);
    road.run(1.0);
    EXPECT_NEAR(glm::distance(road.position(), Vector3(100.0f, 0.0f, -50.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(road.bus->transform().eulerAngles().y, 90.0f, 0.01f);
}

TEST(VehicleController, ControlModeDecidesHowTheRawSteerBecomesSteering) {
    struct Case {
        MobileControlMode mode;
        float afterTenthOfASecond;  // holding full right
        float afterReleaseTenth;    // after holding for 1 s, then letting go for 0.1 s
    };
    // The pairs give the rates in locks a second. Touch gains 1/3 in 0.1 s, so full lock takes 0.3
    // s, and it loses the same on release. The steering wheel turns in at 4 a second but returns
    // at 1, from 1.0 to 0.9.
    const std::vector<Case> cases = {
        {MobileControlMode::TouchScreen, 1.0f / 3.0f, 2.0f / 3.0f},
        // The tilt and the stick turn the wheels at 2.5 locks a second, so a flick cannot swerve.
        {MobileControlMode::Gyro, 0.25f, 0.75f},
        {MobileControlMode::SteeringWheel, 0.4f, 0.9f},
        {MobileControlMode::Joystick, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Road road;
        ASSERT_TRUE(
            road.engine.service<VehicleSettings>().setMobileControlMode(static_cast<int>(c.mode)));
        road.drive(0.0f, 0.0f, 1.0f, 0.1);
        EXPECT_NEAR(road.vehicle->steering(), c.afterTenthOfASecond, 1e-3f);
        // Completes one second of holding, longer than the slowest mode needs for full lock, so
        // each release below starts from exactly 1.
        road.run(0.9);
        EXPECT_NEAR(road.vehicle->steering(), 1.0f, 1e-3f);
        road.drive(0.0f, 0.0f, 0.0f, 0.1);
        EXPECT_NEAR(road.vehicle->steering(), c.afterReleaseTenth, 1e-3f);
    }
    Engine engine;
    // A number that is no mode is refused with false, and the stored mode stays at 0.
    EXPECT_FALSE(engine.service<VehicleSettings>().setMobileControlMode(4));
    EXPECT_EQ(engine.service<VehicleSettings>().mobileControlMode, 0);
}

TEST(VehicleController, SteerSensitivityScalesTheSteerOfEveryMode) {
    struct Case {
        MobileControlMode mode;
        float sensitivity;
        float raw;
        float afterTenthOfASecond;
        float settled;  // after a second
    };
    // Except for touch, the sensitivity scales the target and not the rate: gyro at 2.0 with a raw
    // 0.3 heads for 0.6 yet still shows 0.25 after 0.1 s, and the joystick's 2.0 * 0.8 = 1.6 is
    // held to 1. For touch it scales the rate: at 0.5 the 1/3 becomes 1/6, and full lock comes
    // after 0.6 s.
    const std::vector<Case> cases = {
        {MobileControlMode::Gyro, 0.5f, 1.0f, 0.25f, 0.5f},
        {MobileControlMode::Gyro, 2.0f, 0.3f, 0.25f, 0.6f},
        {MobileControlMode::Joystick, 2.0f, 0.8f, 0.25f, 1.0f},
        {MobileControlMode::SteeringWheel, 0.5f, 1.0f, 0.4f, 0.5f},
        // The touch buttons only say left or right: a sharper setting reaches full lock sooner.
        {MobileControlMode::TouchScreen, 2.0f, 1.0f, 2.0f / 3.0f, 1.0f},
        {MobileControlMode::TouchScreen, 0.5f, 1.0f, 1.0f / 6.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at " +
                     std::to_string(c.sensitivity));
        Road road;
        VehicleSettings& settings = road.engine.service<VehicleSettings>();
        ASSERT_TRUE(settings.setMobileControlMode(static_cast<int>(c.mode)));
        settings.setSteerSensitivity(c.sensitivity);
        road.drive(0.0f, 0.0f, c.raw, 0.1);
        EXPECT_NEAR(road.vehicle->steering(), c.afterTenthOfASecond, 1e-3f);
        road.run(0.9);
        EXPECT_NEAR(road.vehicle->steering(), c.settled, 1e-3f);
    }
    // Kept within its bounds; not-a-number changes nothing.
    Engine engine;
    VehicleSettings& settings = engine.service<VehicleSettings>();
    settings.setSteerSensitivity(9.0f);
    EXPECT_EQ(settings.steerSensitivity(), VehicleSettings::kMaxSteerSensitivity);
    settings.setSteerSensitivity(0.0f);
    EXPECT_EQ(settings.steerSensitivity(), VehicleSettings::kMinSteerSensitivity);
    // Comparisons with not-a-number are false, so a plain clamp would let it through. The expected
    // value is the minimum left by the call before.
    settings.setSteerSensitivity(std::nanf(""));
    EXPECT_EQ(settings.steerSensitivity(), VehicleSettings::kMinSteerSensitivity);
}

TEST(VehicleController, TheActivePlayerVehicleIsTheLastShownAndTheDashboardFollowsIt) {
    Engine engine;
    auto makeBus = [&](const char* name) {
        GameObject* bus = engine.createObject(name);
        auto* v = bus->addComponent<VehicleController>();
        v->engineRunning = true;
        return v;
    };
    VehicleController* first = makeBus("first");
    VehicleController* second = makeBus("second");
    GameObject* canvas = engine.createObject("dashCanvus");
    auto* inputs = canvas->addComponent<DashboardInputs>();
    auto* gearButton = canvas->addComponent<DashboardButton>();
    // Both are shown, and the one made last is the player's.
    EXPECT_EQ(VehicleController::activePlayer(), second);

    second->gameObject().setActive(false);
    EXPECT_EQ(VehicleController::activePlayer(), first);
    // The result tells whether there was a vehicle to act on: true here, and false at the end of
    // the test, when none is left.
    EXPECT_TRUE(VehicleController::toggleActivePlayerEngine());
    EXPECT_FALSE(first->engineRunning);
    EXPECT_TRUE(second->engineRunning);
    // Switches the engine on again after the toggle above, since the throttle test below needs it
    // to drive.
    first->toggleEngine();

    // Set on the dashboard, not on a vehicle. In the 100 frames, 2 s, it must reach the first bus,
    // while the hidden second one stays at rest with its engine running.
    inputs->setThrottle(1.0f);
    for (int i = 0; i < 100; ++i) engine.runFrame(Engine::kFixedStep);
    EXPECT_GT(inputs->currentSpeedKmh(), 10.0f);
    EXPECT_FLOAT_EQ(inputs->currentSpeedKmh(), first->speedKmh());
    EXPECT_EQ(second->speedKmh(), 0.0f);

    gearButton->gear = -1;
    gearButton->press();
    EXPECT_TRUE(first->gearChanging());

    // From here on first must not be used, as its object is gone. The frame of zero length passes
    // no game time, and the dashboard then has to read 0, not the last speed.
    engine.destroy(&first->gameObject());
    engine.runFrame(0.0);
    EXPECT_EQ(VehicleController::activePlayer(), nullptr);
    EXPECT_EQ(inputs->currentSpeedKmh(), 0.0f);
    EXPECT_FALSE(VehicleController::toggleActivePlayerEngine());
}

TEST(VehicleController, FieldsAreInspectableByTheirNames) {
    Road road;
    road.vehicle->fuelTank = 12.5f;
    road.moving(36.0f);
    const ClassInfo& info = road.vehicle->classInfo();
    EXPECT_EQ(info.name(), "VehicleController");
    // These names are looked up as strings, so renaming a field breaks whoever asks for it without
    // a compile error; this list catches that.
    for (const char* name : {"engineRunning", "fuelTank", "useFuelConsumption", "semiAutomaticGear",
                             "canControl", "NGear", "currentGear", "maxSpeed", "speed"})
        EXPECT_NE(info.findField(name), nullptr) << name;
    // 12.5 has an exact float and double form, so the widening to a double number loses nothing
    // and equality is fair.
    EXPECT_DOUBLE_EQ(info.findField("fuelTank")->get(road.vehicle).number, 12.5);
    // The field is in km/h, not m/s, and is right with no frame run since the velocity was set.
    EXPECT_NEAR(info.findField("speed")->get(road.vehicle).number, 36.0, 1e-3);
    EXPECT_TRUE(info.findField("engineRunning")->get(road.vehicle).flag);
}

// The follow camera starts in place behind its bus, eases after it while it drives, and jumps
// back into place when the bus is put somewhere far (as a reset does) or when shown again.
TEST(FollowCamera, StartsInPlaceEasesAfterTheBusAndJumpsWhenItIsFar) {
    Road road;
    GameObject* camera = road.engine.createObject("camera");
    camera->transform().setPosition({500.0f, 80.0f, 500.0f});
    auto* follow = camera->addComponent<FollowCamera>();
    // Worked out anew at each call from the bus's present transform, so off() measures against
    // where the camera should be now, not where it should have been before the move.
    auto place = [&] { return road.bus->transform().transformPoint(follow->offset); };
    auto off = [&] { return math::distance(camera->transform().position(), place()); };

    road.engine.runFrame(Engine::kFixedStep);
    EXPECT_LT(off(), 0.01f) << "the first frame shows the bus, not the camera's scene position";

    // The camera was in place, so this 5 m move leaves it 5 m off. After one frame the gap must
    // have shrunk, but still be over 1 m.
    road.bus->transform().setPosition(road.position() + Vector3(0.0f, 0.0f, 5.0f));
    road.engine.runFrame(Engine::kFixedStep);
    EXPECT_GT(off(), 1.0f) << "a short move is eased after";
    EXPECT_LT(off(), 5.0f);

    road.bus->transform().setPosition(road.position() + Vector3(300.0f, 0.0f, 0.0f));
    road.engine.runFrame(Engine::kFixedStep);
    EXPECT_LT(off(), 0.01f) << "a bus put far away is followed at once";

    camera->setActive(false);
    // The bus moves while the camera is hidden. The first frame after it is shown again must close
    // the whole gap, with no easing left over from before.
    road.bus->transform().setPosition(road.position() + Vector3(0.0f, 0.0f, 20.0f));
    camera->setActive(true);
    road.engine.runFrame(Engine::kFixedStep);
    EXPECT_LT(off(), 0.01f) << "shown again, it starts in place";
}

// The stored control scheme and the vehicle's steering mode, both ways: the level applies one,
// the on-screen controls and the sensitivity read it back, and every one of them agrees.
TEST(ControlScheme, EachStoredSchemeHasItsModeAndAModeBelongsToOneSchemeAtMost) {
    struct Case {
        int scheme;
        std::optional<MobileControlMode> mode;
    };
    for (const Case& c : {Case{0, MobileControlMode::SteeringWheel},
                          Case{1, MobileControlMode::Gyro}, Case{2, MobileControlMode::TouchScreen},
                          Case{3, std::nullopt}, Case{-1, std::nullopt}, Case{7, std::nullopt}}) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(modeOfControlScheme(c.scheme), c.mode);
        // The way back is asked only for schemes that have a mode; the unknown numbers 3, -1 and 7
        // have nothing to convert.
        if (c.mode) {
            EXPECT_EQ(controlSchemeOfMode(*c.mode), c.scheme);
        }
    }
    // The joystick is a mode without a stored scheme, so callers of the reverse lookup have to
    // handle an empty result.
    EXPECT_EQ(controlSchemeOfMode(MobileControlMode::Joystick), std::nullopt);
}

// Each view puts the camera where it says, and a wall between the bus and the camera pulls the
// outside views in front of it: the camera never stands inside a building.
TEST(FollowCamera, EachViewSitsInItsPlaceAndOutsideViewsKeepInFrontOfWalls) {
    struct Case {
        const char* name;
        FollowCamera::View view;
        bool wall;  // a house 8 m behind the bus
        // Where the camera should be, in the bus's frame (bus 2.5 x 3 x 12 m, facing +z), within
        // a tolerance.
        Vector3 expected;
        float within;
    };
    // Asked of the camera class with the bus's size, so the cab cases check that the camera sits
    // at that seat without repeating its numbers here.
    const Vector3 seat = FollowCamera::cabSeat({2.5f, 3.0f, 12.0f});
    // For the follow view the line runs from (1.5 up, 0) to (5.5 up, 13 back), 13.6 m long, and
    // meets the wall after 8.37 m. Less 0.6 m, that is 7.77 m, or 0.571 of the way: 3.79 up and
    // 7.43 back. The high view works out the same way to 4.8 and 7.45. The seat is inside the bus,
    // so the wall does not move it.
    const std::vector<Case> cases = {
        {"follow, open road", FollowCamera::View::Follow, false, {0.0f, 5.5f, -13.0f}, 0.01f},
        {"cab, open road", FollowCamera::View::Cab, false, seat, 0.01f},
        {"high, open road", FollowCamera::View::High, false, {0.0f, 13.0f, -26.0f}, 0.01f},
        // The wall's face is 8 m behind the bus's middle; the line from the bus's look point
        // (1.5 m up) to the follow place meets it, and the camera stops 0.6 m before it.
        {"follow, wall behind", FollowCamera::View::Follow, true, {0.0f, 3.79f, -7.43f}, 0.05f},
        {"high, wall behind", FollowCamera::View::High, true, {0.0f, 4.8f, -7.45f}, 0.05f},
        {"cab, wall behind", FollowCamera::View::Cab, true, seat, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        road.bus->addComponent<Shape>(Shape::Kind::Box, Vector3(2.5f, 3.0f, 12.0f), Vector3(1.0f));
        if (c.wall) {
            GameObject* house = road.engine.createObject("house");
            // With a depth of 20 m the near face is at -18 + 10 = -8. The house stands from the
            // ground up to 30 m, so even the high view's line cannot pass over it.
            house->transform().setPosition({0.0f, 15.0f, -18.0f});
            house->addComponent<BoxCollider>()->size = {30.0f, 30.0f, 20.0f};
        }
        GameObject* camera = road.engine.createObject("camera");
        auto* follow = camera->addComponent<FollowCamera>();
        follow->view = c.view;
        // One frame is enough, because a new camera starts in place instead of easing there.
        road.engine.runFrame(Engine::kFixedStep);
        const Vector3 local =
            road.bus->transform().inverseTransformPoint(camera->transform().position());
        EXPECT_NEAR(glm::distance(local, c.expected), 0.0f, c.within)
            << local.x << " " << local.y << " " << local.z;
        if (c.view == FollowCamera::View::Cab) {
            // A dot product above 0.99 keeps the view within about 8 degrees of the bus's heading.
            EXPECT_GT(glm::dot(camera->transform().forward(), road.bus->transform().forward()),
                      0.99f)
                << "the driver looks ahead";
        }
    }
}

TEST(FollowCamera, NextViewGoesFollowCabHighAndRound) {
    Road road;
    // Nothing sets a view, so the first step to Cab also shows that a new camera starts in Follow.
    auto* follow = road.engine.createObject("camera")->addComponent<FollowCamera>();
    const std::vector<FollowCamera::View> expected = {
        FollowCamera::View::Cab, FollowCamera::View::High, FollowCamera::View::Follow};
    for (FollowCamera::View v : expected) {
        follow->nextView();
        EXPECT_EQ(follow->view, v);
    }
    EXPECT_EQ(follow->followed(), &road.bus->transform()) << "no target: the bus in play";
}
