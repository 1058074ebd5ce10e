/*
 * Checks how the autopilot deals with signals and with a vehicle ahead on one straight road
 * through a crossing. A test builds a Street, sets the light or adds a Car, calls Street::drive to
 * give the pilot its target, and then steps time with Street::run. The callback of run acts after
 * each step: it moves the car or changes the light and records the extremes checked later.
 * Distances to the stop line and to the car are taken from the bus's front, not its middle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/Autopilot.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/roads/RouteSignals.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

namespace {

// A signal the test sets by hand, at every signalled junction.
class HandSignals : public Component, public RouteSignals {
    CORVEL_COMPONENT(HandSignals)

  public:
    HandSignals() = default;
    HandSignals(const HandSignals& other) : Component(other), RouteSignals(other) {}
    // No junction is meant until Street stores the crossing's index here.
    int node = -1;
    Show show = Show::Go;
    bool signalled(int n) const override { return n == node; }
    // The second argument is ignored, so every approach to the crossing gets the same showing.
    // Other nodes read Go.
    Show showing(int n, int) const override { return n == node ? show : Show::Go; }
};

// A road from west (0, 0) to east (300, 0) through a crossing at x = 150 with roads north and
// south; lanes 2 m right of the centre lines. A 10 m bus (top speed 60 km/h) stands on the
// eastbound lane at x = 20, to drive to x = 280.
struct Street {
    Engine engine;
    GameObject* bus = nullptr;
    VehicleController* vehicle = nullptr;
    Autopilot* pilot = nullptr;
    HandSignals* signals = nullptr;
    int crossing = -1;
    float stopLine = 0.0f;  // x of the stop line before the crossing

    Street() {
        RoadGraph graph;
        const int w = graph.addNode("w", {0, 0, 0});
        crossing = graph.addNode("c", {150, 0, 0});
        const int e = graph.addNode("e", {300, 0, 0});
        const int n = graph.addNode("n", {150, 0, 200});
        const int s = graph.addNode("s", {150, 0, -200});
        graph.addRoad(w, crossing);
        graph.addRoad(crossing, e);
        graph.addRoad(crossing, n);
        graph.addRoad(s, crossing);
        graph.setLaneOffset(2.0f);
        // Worked out after the roads and the lane offset are in the graph, because the clearance
        // is asked of the graph as it stands. Subtracting it from 150 gives the line on the west
        // side, where the bus comes from.
        stopLine = 150.0f - junctionClearance(graph, crossing);
        GameObject* roads = engine.createObject("Roads");
        roads->addComponent<RoadNetwork>(graph);
        signals = roads->addComponent<HandSignals>();
        signals->node = crossing;

        bus = engine.createObject("Bus");
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 10.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        vehicle = bus->addComponent<VehicleController>();
        vehicle->maxSpeed = 60.0f;
        bus->transform().setPositionAndRotation({20.0f, 0.0f, -2.0f},
                                                math::euler({0.0f, 90.0f, 0.0f}));
        pilot = engine.createObject("Autopilot")->addComponent<Autopilot>();
        engine.runFrame(0.0);
    }
    // Half the 10 m length is added to x, which holds only while the bus faces east.
    float front() const { return bus->transform().position().x + 5.0f; }
    // Ends early on failure but not on arrival, so a bus that has arrived stands for the remaining
    // time. Callers check failed() afterwards to tell the two apart.
    void run(double seconds, const std::function<void()>& watch = {}) {
        for (double t = 0.0; t < seconds && !pilot->failed(); t += Engine::kFixedStep) {
            engine.runFrame(Engine::kFixedStep);
            if (watch) watch();
        }
    }
    void drive() { pilot->drive(*vehicle, {280.0f, 0.0f, -2.0f}); }
};

// A vehicle of the traffic: a kinematic solid box the test moves along the eastbound lane.
struct Car {
    GameObject* object = nullptr;
    Rigidbody* body = nullptr;
    Car(Engine& engine, float x) {
        object = engine.createObject("Car");
        auto* box = object->addComponent<BoxCollider>();
        // The length of 4.4 m lies along x once the car is turned to face east, so its rear is 2.2
        // m behind x().
        box->size = {1.8f, 1.5f, 4.4f};
        box->center = {0.0f, 0.75f, 0.0f};
        body = object->addComponent<Rigidbody>();
        body->isKinematic = true;
        object->transform().setPositionAndRotation({x, 0.0f, -2.0f},
                                                   math::euler({0.0f, 90.0f, 0.0f}));
    }
    float x() const { return object->transform().position().x; }
    // Call this once for each fixed step, since it advances the car by one step's distance. The
    // body's velocity is set to the same speed so that it agrees with the movement, and a speed of
    // 0 clears it.
    void move(float speed) {
        body->velocity = {speed, 0.0f, 0.0f};
        object->transform().setPosition(
            object->transform().position() +
            Vector3{speed * static_cast<float>(Engine::kFixedStep), 0.0f, 0.0f});
    }
};

}  // namespace

TEST(AutopilotTraffic, StopsAtTheLineOnRedWaitsLongerThanItsPatienceAndGoesOnAtGreen) {
    Street street;
    street.signals->show = RouteSignals::Show::Stop;
    street.drive();
    ASSERT_EQ(street.pilot->signalStops().size(), 1u);
    // The distance is counted from the bus's middle at x = 20 along a straight route, so adding 20
    // turns it into a world x.
    EXPECT_NEAR(street.pilot->signalStops()[0].at + 20.0f, street.stopLine, 1.0f)
        << "the stop line, metres along the route from the bus at x = 20";
    float farthest = 0.0f;
    street.run(45.0, [&] { farthest = std::max(farthest, street.front()); });
    ASSERT_FALSE(street.pilot->failed()) << street.pilot->failure();
    EXPECT_TRUE(street.pilot->heldAtSignal());
    EXPECT_LT(std::abs(street.vehicle->forwardSpeed()), 0.05f);
    EXPECT_LE(farthest, street.stopLine + 0.1f) << "never over the line";
    EXPECT_GT(street.front(), street.stopLine - 3.0f) << "up at the line";
    street.signals->show = RouteSignals::Show::Go;
    street.run(60.0);
    EXPECT_TRUE(street.pilot->arrived()) << street.pilot->failure();
}

TEST(AutopilotTraffic, OnAmberStopsWhenItCanAndGoesOnWhenTooClose) {
    struct Case {
        float amberAt;  // the front's distance from the line when the light turns amber
        bool stops;
    };
    // At the top speed of 60 km/h, 16.7 m/s, stopping within 70 m takes about 2 m/s² of braking,
    // but within 8 m about 17 m/s². The first is an easy stop, the second is not to be tried.
    for (const Case c : {Case{70.0f, true}, Case{8.0f, false}}) {
        SCOPED_TRACE(c.amberAt);
        Street street;
        street.drive();
        bool turned = false;
        float slowestAfter = 1e9f;
        float farthest = 0.0f;
        street.run(40.0, [&] {
            // The flag makes the change happen once, at the first step where the front is near
            // enough. The light then stays amber for the rest of the run.
            if (!turned && street.front() >= street.stopLine - c.amberAt) {
                turned = true;
                street.signals->show = RouteSignals::Show::StopIfAble;
            }
            // Measuring ends 5 m past the line, so the bus's normal stop at its target doesn't
            // count as braking for the light.
            if (turned && street.front() < street.stopLine + 5.0f)
                slowestAfter = std::min(slowestAfter, street.vehicle->speedKmh());
            farthest = std::max(farthest, street.front());
        });
        // Without the change to amber the slowest speed would keep its start value of 1e9 and pass
        // the lower bound for the bus that goes on.
        ASSERT_TRUE(turned);
        ASSERT_FALSE(street.pilot->failed()) << street.pilot->failure();
        if (c.stops) {
            EXPECT_LE(farthest, street.stopLine + 0.1f);
            EXPECT_LT(slowestAfter, 0.5f);
        } else {
            EXPECT_GT(farthest, street.stopLine + 20.0f) << "went on through";
            EXPECT_GT(slowestAfter, 15.0f) << "without braking hard";
        }
    }
}

TEST(AutopilotTraffic, FollowsAMovingCarAtAGapWithoutStoppingAndWaitsBehindAStandingOne) {
    Street street;
    Car car(street.engine, 70.0f);
    street.drive();
    float closest = 1e9f;
    float slowest = 1e9f;
    double t = 0.0;
    street.run(25.0, [&] {
        t += Engine::kFixedStep;
        car.move(6.0f);
        // The gap runs from the bus's front to the car's rear. It starts at 70 - 2.2 - 25 = 42.8
        // m.
        closest = std::min(closest, car.x() - 2.2f - street.front());
        // The first 12 s are left out because the bus pulls away from rest and would always look
        // slow there.
        if (t > 12.0) slowest = std::min(slowest, street.vehicle->speedKmh());
    });
    ASSERT_FALSE(street.pilot->failed()) << street.pilot->failure();
    EXPECT_GT(closest, 1.0f) << "never touched it";
    EXPECT_GT(slowest, 10.0f) << "followed at its pace rather than stopping and starting";
    EXPECT_NEAR(street.vehicle->speedKmh(), 6.0f * 3.6f, 4.0f);

    // The car stops for longer than the autopilot gives a wall; the bus waits, then goes on.
    street.run(30.0, [&] { car.move(0.0f); });
    ASSERT_FALSE(street.pilot->failed()) << street.pilot->failure();
    EXPECT_LT(street.vehicle->speedKmh(), 0.5f);
    // The car leaves at 12 m/s and halts only at x = 500, well past the target, so it no longer
    // stands in the bus's way.
    street.run(60.0, [&] { car.move(car.x() < 500.0f ? 12.0f : 0.0f); });
    EXPECT_TRUE(street.pilot->arrived()) << street.pilot->failure();
}
