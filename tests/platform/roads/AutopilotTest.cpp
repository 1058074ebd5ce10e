/*
 * Drives a simulated bus along roads in fixed steps and checks where it stops, how fast it goes
 * and how a drive can fail. The road tests build a Town, give its pilot a target, then step the
 * engine through Town::drive, whose callback collects extremes such as the top speed or the worst
 * lane error for the checks that follow. The pilot needs its target first, because that loop runs
 * only while the status is Driving. Every Town holds an Engine of its own, so no state passes from
 * one test or loop turn to the next. The last test leaves the pilot idle and checks the pose that
 * resetVehicle leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/Autopilot.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

namespace {

// Counts the collisions its object hears.
class ImpactProbe : public Component {
    CORVEL_COMPONENT(ImpactProbe)

  public:
    int hits = 0;
    void onCollisionEnter(const Collision& collision) override {
        // Town gives its bus the tag "Player", so a contact with that tag counts and others are
        // passed over.
        if (collision.compareTag("Player")) ++hits;
    }
};

// A small town: four crossings 300 m apart round one block, and a dead-end bay running 120 m south
// of the south-west corner. Lanes 2 m right of the centre lines.
//
//   nw ------------ ne      z = 300
//   |                |
//   sw ------------ se      z = 0
//   |
//   bay                     z = -120
//
// A 10 m bus (top speed 60 km/h) stands on the south road's eastbound lane at x = 20, engine off.
struct Town {
    // The pointers below are borrowed from objects created through this engine and are never
    // deleted here, so they are of use only as long as the Town lives.
    Engine engine;
    GameObject* bus = nullptr;
    VehicleController* vehicle = nullptr;
    Autopilot* pilot = nullptr;

    Town() {
        RoadGraph graph;
        const int sw = graph.addNode("sw", {0, 0, 0});
        const int se = graph.addNode("se", {300, 0, 0});
        const int nw = graph.addNode("nw", {0, 0, 300});
        const int ne = graph.addNode("ne", {300, 0, 300});
        const int bay = graph.addNode("bay", {0, 0, -120});
        graph.addRoad(sw, se);
        graph.addRoad(se, ne);
        graph.addRoad(ne, nw);
        graph.addRoad(nw, sw);
        graph.addRoad(sw, bay);
        graph.setLaneOffset(2.0f);
        engine.createObject("Roads")->addComponent<RoadNetwork>(graph);

        bus = engine.createObject("Bus");
        bus->setTag("Player");
        auto* box = bus->addComponent<BoxCollider>();
        // The length of 10 m lies along the bus's own z axis, its forward direction, and the box
        // is centred there. The front is therefore 5 m ahead of the position, which the tests rely
        // on when they add 5 to x.
        box->size = {2.5f, 3.0f, 10.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        vehicle = bus->addComponent<VehicleController>();
        vehicle->maxSpeed = 60.0f;
        // Yaw 90 turns forward from +z to +x, east. The right-hand side is then -z, which puts the
        // eastbound lane at z = -2.
        place({20.0f, 0.0f, -2.0f}, 90.0f);
        pilot = engine.createObject("Autopilot")->addComponent<Autopilot>();
        // A frame of zero length runs once all objects exist, so a test starts with the engine
        // already run but no simulated time spent.
        engine.runFrame(0.0);
    }
    void place(const Vector3& position, float yaw) {
        bus->transform().setPositionAndRotation(position, math::euler({0.0f, yaw, 0.0f}));
    }
    void setMode(MobileControlMode mode) {
        engine.service<VehicleSettings>().mobileControlMode = static_cast<int>(mode);
    }
    // The object's position is the middle of the box, since the collider's own centre is left
    // alone. A trigger serves as a volume to stop in, a solid box as something to touch or be
    // blocked by.
    GameObject* box(const std::string& name, const Vector3& centre, const Vector3& size,
                    bool trigger) {
        GameObject* o = engine.createObject(name);
        o->transform().setPosition(centre);
        auto* collider = o->addComponent<BoxCollider>();
        collider->size = size;
        collider->isTrigger = trigger;
        return o;
    }
    // Runs fixed steps until the drive ends or limit seconds pass; watch sees each step.
    double drive(double limit, const std::function<void()>& watch = {}) {
        double t = 0.0;
        while (pilot->status() == Autopilot::Status::Driving && t < limit) {
            engine.runFrame(Engine::kFixedStep);
            t += Engine::kFixedStep;
            if (watch) watch();
        }
        return t;
    }
    // Unlike drive(), this goes on whatever the pilot's status is, which lets a test watch the bus
    // after it has arrived.
    void run(double seconds) {
        for (double t = 0.0; t < seconds; t += Engine::kFixedStep)
            engine.runFrame(Engine::kFixedStep);
    }
    Vector3 position() const { return bus->transform().position(); }
    float kmh() const { return vehicle->speedKmh(); }
};

// Height is left out, so only the offset on the road plane counts.
float groundDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(Autopilot, DrivesRoundTwoTurnsAndStopsInsideTheStopsVolumeInEveryControlMode) {
    const MobileControlMode modes[] = {MobileControlMode::TouchScreen, MobileControlMode::Gyro,
                                       MobileControlMode::SteeringWheel,
                                       MobileControlMode::Joystick};
    for (MobileControlMode mode : modes) {
        SCOPED_TRACE("control mode " + std::to_string(static_cast<int>(mode)));
        Town town;
        town.setMode(mode);
        // A stop on the north road: its kerb at z = 307, its volume 26 m along the road over both
        // lanes. Westbound there, the lane is at z = 302.
        GameObject* stop = town.box("Stop", {150.0f, 1.0f, 300.0f}, {26.0f, 4.0f, 12.0f}, true);
        // The object moves to the kerb and the collider's centre shifts by -7 in z, so the volume
        // stays where it was: 307 - 7 = 300, reaching from z = 294 to 306. The target position at
        // z = 307 thus lies outside the volume and off the lane, and the bus has to stop by the
        // volume instead of driving to the point.
        stop->transform().setPosition({150.0f, 0.0f, 307.0f});
        stop->getComponent<BoxCollider>()->center = {0.0f, 1.0f, -7.0f};
        town.pilot->drive(*town.vehicle, stop->transform().position(),
                          stop->getComponent<BoxCollider>());

        float worstLane = 0.0f;  // off the lane on the straights, away from the crossings
        float fastest = 0.0f;
        const double seconds = town.drive(120.0, [&] {
            const Vector3 p = town.position();
            fastest = std::max(fastest, town.kmh());
            // Each straight is measured from 40 m after a crossing to 40 m before the next, so the
            // curves of the turns don't count as lane error. Here the eastbound lane is z = -2,
            // hence the + 2.
            if (p.z < 10.0f && p.x > 40.0f && p.x < 260.0f)
                worstLane = std::max(worstLane, std::abs(p.z + 2.0f));
            if (p.x > 290.0f && p.z > 40.0f && p.z < 260.0f)
                worstLane = std::max(worstLane, std::abs(p.x - 302.0f));
            // The window ends at x = 170, ahead of the stop's volume, which begins at x = 163 for
            // a westbound bus.
            if (p.z > 290.0f && p.x > 170.0f && p.x < 260.0f)
                worstLane = std::max(worstLane, std::abs(p.z - 302.0f));
        });
        // A failed ASSERT leaves the whole test, so the remaining control modes are not tried
        // after it.
        ASSERT_TRUE(town.pilot->arrived()) << town.pilot->failure() << " after " << seconds << " s";
        EXPECT_TRUE(town.vehicle->engineRunning) << "the autopilot started the engine";
        const Vector3 p = town.position();
        EXPECT_NEAR(p.z, 302.0f, 0.6f) << "stopped on the westbound lane";
        EXPECT_LT(std::abs(p.x - 150.0f), 13.0f) << "inside the 26 m volume";
        EXPECT_LT(worstLane, 0.6f) << "kept to its lane on the straights";
        EXPECT_GT(fastest, 50.0f) << "made use of the straights";
        EXPECT_LE(fastest, 60.0f + 1e-3f) << "never above the bus's top speed";
        // The route is about 280 + 300 + 150 = 730 m, which takes some 44 s at a steady 60 km/h.
        // The rest of the 75 s is room for pulling away, two turns and the stop.
        EXPECT_LT(seconds, 75.0);
        std::printf(
            "mode %d: %.1f s, %.2f m off the lane at worst, stopped %.1f m from the stop's "
            "middle\n",
            static_cast<int>(mode), seconds, worstLane, std::abs(p.x - 150.0f));
        // Three more seconds after arrival show whether the bus creeps: it may shift by less than
        // 1 cm from the place noted in p.
        town.run(3.0);
        EXPECT_EQ(town.kmh(), 0.0f) << "the brake stays on after arriving";
        EXPECT_LT(groundDistance(town.position(), p), 0.01f);
    }
}

TEST(Autopilot, SlowsForARightAngledTurnAndMoreForTheLoopAtADeadEnd) {
    // Round the south-east corner (a left turn) to a point up the east road.
    Town town;
    // No collider is passed, so arrival is judged by the point alone. It lies on the centre line
    // at x = 300, yet the bus is expected on the northbound lane at x = 302.
    town.pilot->drive(*town.vehicle, {300.0f, 0.0f, 150.0f});
    float inTurn = 0.0f;
    float beforeTurn = 0.0f;
    town.drive(90.0, [&] {
        const Vector3 p = town.position();
        // Turning from east (90 degrees) to north (0): from 80 down to 10 degrees is the turn.
        const Vector3 f = town.bus->transform().forward();
        // With x as the first argument the angle is measured from north: forward (1, 0, 0) gives
        // 90 and (0, 0, 1) gives 0.
        const float heading = std::atan2(f.x, f.z) * 180.0f / math::kPi;
        // The highest speed in the turn is kept, so the upper bound holds for the whole of it. If
        // the heading never came into this range the value would stay 0 and fail the lower bound
        // of 12.
        if (heading > 10.0f && heading < 80.0f) inTurn = std::max(inTurn, town.kmh());
        if (p.x < 200.0f && p.z < 5.0f) beforeTurn = std::max(beforeTurn, town.kmh());
    });
    ASSERT_TRUE(town.pilot->arrived()) << town.pilot->failure();
    EXPECT_NEAR(town.position().x, 302.0f, 0.6f);
    EXPECT_NEAR(town.position().z, 150.0f, 2.5f) << "stopped at the target point";
    EXPECT_GT(beforeTurn, 50.0f);
    EXPECT_LE(inTurn, 20.0f) << "through the crossing at turning speed";
    EXPECT_GE(inTurn, 12.0f) << "but not crawling";

    // Southbound in the bay, with a target back up the west road: round the loop at the end.
    Town bay;
    // The bus is moved before the pilot gets its target, so the route begins here. Yaw 180 faces
    // south, whose right-hand lane is x = -2, and the target lies behind the bus.
    bay.place({-2.0f, 0.0f, -40.0f}, 180.0f);
    bay.pilot->drive(*bay.vehicle, {0.0f, 0.0f, 100.0f});
    float inLoop = 0.0f;
    float southmost = 0.0f;
    bay.drive(90.0, [&] {
        const Vector3 p = bay.position();
        southmost = std::min(southmost, p.z);
        if (p.z < -118.0f) inLoop = std::max(inLoop, bay.kmh());  // round the end, past the lanes
    });
    ASSERT_TRUE(bay.pilot->arrived()) << bay.pilot->failure();
    std::printf("through a crossing: %.1f km/h, round a dead end: %.1f km/h\n", inTurn, inLoop);
    RecordProperty("crossingTurnKmh", std::to_string(inTurn));
    RecordProperty("deadEndLoopKmh", std::to_string(inLoop));
    EXPECT_LT(southmost, -110.0f) << "went round the end of the bay";
    // The bay's node is at z = -120, so the bus's middle may swing at most 12 m beyond it.
    EXPECT_GT(southmost, -132.0f);
    EXPECT_NEAR(bay.position().x, 2.0f, 0.6f) << "northbound lane";
    EXPECT_LE(inLoop, 17.0f);
    EXPECT_LT(inLoop, inTurn) << "the loop is tighter than a crossing";
}

TEST(Autopilot, CreepsIntoASolidTargetUntilItTouchesAndHoldsThere) {
    Town town;
    // An arrival box across the eastbound lane at x = 150.
    GameObject* arrival = town.box("Arrival", {150.0f, 0.5f, -2.0f}, {0.6f, 1.0f, 3.5f}, false);
    auto* probe = arrival->addComponent<ImpactProbe>();
    town.pilot->drive(*town.vehicle, arrival->transform().position(),
                      arrival->getComponent<BoxCollider>());
    float nearBox = 0.0f;
    town.drive(60.0, [&] {
        const float front = town.position().x + 5.0f;
        // Speeds count once the front is within 3 m of the near face, from x = 146.7 on.
        if (front > 147.0f - 0.3f) nearBox = std::max(nearBox, town.kmh());
    });
    ASSERT_TRUE(town.pilot->arrived()) << town.pilot->failure();
    EXPECT_EQ(probe->hits, 1) << "the physics reported the touch to the target";
    EXPECT_GT(nearBox, 2.0f);
    EXPECT_LE(nearBox, 6.5f) << "the last 3 m at creep speed";
    EXPECT_NEAR(town.position().x + 5.0f, 149.7f, 0.06f) << "front against the box's near face";
    town.run(2.0);
    EXPECT_EQ(town.kmh(), 0.0f);
    // Still one hit after two seconds of holding: the bus has not drawn back and touched the box
    // again.
    EXPECT_EQ(probe->hits, 1);
}

TEST(Autopilot, FailsWhenAWallBlocksTheRoadAndStopsShortOfIt) {
    Town town;
    // The wall spans z = -6 to 6 and so closes both lanes at z = -2 and 2. Its name matters too,
    // because the failure text is expected to quote it.
    town.box("Wall", {120.0f, 1.5f, 0.0f}, {1.0f, 3.0f, 12.0f}, false);
    town.pilot->stuckSeconds = 6.0f;
    town.pilot->drive(*town.vehicle, {300.0f, 0.0f, 150.0f});
    float closest = 1e9f;
    // Measures the gap from the front to the wall's near face at 120 - 0.5 = 119.5. It would turn
    // negative if the bus pushed into the wall.
    const double seconds = town.drive(
        120.0, [&] { closest = std::min(closest, 119.5f - (town.position().x + 5.0f)); });
    ASSERT_TRUE(town.pilot->failed());
    EXPECT_NE(town.pilot->failure().find("no progress"), std::string::npos)
        << town.pilot->failure();
    EXPECT_NE(town.pilot->failure().find("\"Wall\""), std::string::npos)
        << "names what blocks the way";
    EXPECT_LT(seconds, 40.0) << "gave up soon after stopping";
    EXPECT_GT(closest, 1.0f) << "stopped before the wall rather than into it";
    EXPECT_LT(closest, 4.0f) << "but drove up to it";
    EXPECT_EQ(town.kmh(), 0.0f);
    EXPECT_EQ(town.vehicle->brakeInput(), 1.0f) << "left standing on the brake";
}

TEST(Autopilot, PutsTheBusInDriveAndWithoutRoadsDrivesStraightAtTheTarget) {
    Engine engine;
    GameObject* bus = engine.createObject("Bus");
    auto* box = bus->addComponent<BoxCollider>();
    box->size = {2.5f, 3.0f, 10.0f};
    box->center = {0.0f, 1.5f, 0.0f};
    auto* vehicle = bus->addComponent<VehicleController>();
    // The vehicle starts in gear -1 and nothing here changes it, so the check for a gear of 0 or
    // more passes only if the drive itself shifts.
    vehicle->currentGear = -1;
    auto* pilot = engine.createObject("Autopilot")->addComponent<Autopilot>();
    engine.runFrame(0.0);
    pilot->drive(*vehicle, {30.0f, 0.0f, 60.0f});
    // The step count bounds the loop, so a pilot that never finishes ends in the failed assertion
    // and not in a hang.
    for (int i = 0; i < 3000 && pilot->status() == Autopilot::Status::Driving; ++i)
        engine.runFrame(Engine::kFixedStep);
    ASSERT_TRUE(pilot->arrived()) << pilot->failure();
    EXPECT_GE(vehicle->currentGear, 0);
    EXPECT_LT(groundDistance(bus->transform().position(), {30.0f, 0.0f, 60.0f}), 2.5f);
}

// A reset puts the bus back onto the lane nearest it, on its side of the road, facing the way that
// lane's traffic runs, upright and at rest: out of the grass, whatever way it faced.
TEST(ManualReset, PutsTheBusOnTheNearestLaneFacingItsTraffic) {
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 euler;  // how it stands there
        Vector3 lane;
        Vector3 forward;
    };
    // Each start is nearer to one lane than to the other. At z = 9 the lane at z = 2 is 7 m away
    // and the one at z = -2 is 11 m, so the bus must end up westbound although it faced east.
    const std::vector<Case> cases = {
        {"in the grass south of the south road",
         {120.0f, 0.0f, -15.0f},
         {0.0f, 200.0f, 0.0f},
         {120.0f, 0.0f, -2.0f},
         {1.0f, 0.0f, 0.0f}},
        {"north of the south road, facing east",
         {200.0f, 0.0f, 9.0f},
         {0.0f, 90.0f, 0.0f},
         {200.0f, 0.0f, 2.0f},
         {-1.0f, 0.0f, 0.0f}},
        {"tipped over east of the west road",
         {6.0f, 0.0f, 150.0f},
         {0.0f, 135.0f, 80.0f},
         {2.0f, 0.0f, 150.0f},
         {0.0f, 0.0f, 1.0f}},
        {"in the dead-end bay's verge",
         {-7.0f, 0.0f, -60.0f},
         {0.0f, 10.0f, 0.0f},
         {-2.0f, 0.0f, -60.0f},
         {0.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Town town;
        // The bus first stands upright at the spot for a few steps. The tilt is applied only
        // afterwards, with no frame before the reset, so the simulation can't alter it first.
        town.vehicle->teleport(c.at, math::euler({0.0f, c.euler.y, 0.0f}));
        town.run(0.1);
        town.bus->transform().setPositionAndRotation(c.at, math::euler(c.euler));
        // A moving start makes the later check for zero speed mean something. The checks also
        // follow without a frame, so they see exactly what resetVehicle set.
        town.vehicle->rigidbody().velocity = {3.0f, 0.0f, 1.0f};
        town.vehicle->resetVehicle();
        const Transform& t = town.bus->transform();
        EXPECT_LT(glm::distance(t.position(), c.lane), 0.01f)
            << t.position().x << " " << t.position().y << " " << t.position().z;
        // A dot product above 0.999 allows a heading error of about 2.5 degrees.
        EXPECT_GT(glm::dot(t.forward(), c.forward), 0.999f);
        EXPECT_NEAR(t.up().y, 1.0f, 1e-5f);
        EXPECT_EQ(town.kmh(), 0.0f);
    }
}
