#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "city/CityLife.h"
#include "city/PedestrianCrowd.h"
#include "city/PedestrianData.h"
#include "city/TrafficLights.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/Autopilot.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {
namespace {

using Kind = PedestrianPaths::Kind;

// A cross at the origin (roads 0..3: east, west, north, south, 100 m each) and a T at the end of
// the east arm (roads 4 on east and 5 north from it). Roads 9 m wide, lanes 2 m off the middle:
// the walking line is 6.3 m from a road's middle and the crossings 6.5 m from a junction's.
struct Streets {
    RoadGraph graph;
    int centre = 0, tee = 0;
    Streets() {
        centre = graph.addNode("c", {0, 0, 0});
        tee = graph.addNode("e", {100, 0, 0});
        const int west = graph.addNode("w", {-100, 0, 0});
        const int north = graph.addNode("n", {0, 0, 100});
        const int south = graph.addNode("s", {0, 0, -100});
        graph.addRoad(centre, tee);                             // 0
        graph.addRoad(west, centre);                            // 1
        graph.addRoad(centre, north);                           // 2
        graph.addRoad(south, centre);                           // 3
        graph.addRoad(tee, graph.addNode("fe", {200, 0, 0}));   // 4
        graph.addRoad(tee, graph.addNode("u", {100, 0, 100}));  // 5
        graph.setLaneOffset(2.0f);
    }
    PedestrianPaths paths(const std::vector<PedestrianPaths::KeepOut>& keepOuts = {}) const {
        PedestrianPaths p;
        p.build(graph, keepOuts, PedestrianPaths::Settings{});
        return p;
    }
};

int legOf(const PedestrianPaths& paths, Kind kind, int node, int road) {
    for (std::size_t i = 0; i < paths.legs().size(); ++i) {
        const auto& leg = paths.legs()[i];
        if (leg.kind == kind && leg.node == node && leg.road == road) return static_cast<int>(i);
    }
    return -1;
}

PedestrianPaths::KeepOut box(const Vector3& centre, float sizeX, float sizeZ) {
    PedestrianPaths::KeepOut k;
    k.centre = centre;
    k.halfX = 0.5f * sizeX;
    k.halfZ = 0.5f * sizeZ;
    return k;
}

TEST(PedestrianPaths, PavementsLieBeyondTheKerbsWithCrossingsAtTheLargerJunctionsOnly) {
    const Streets s;
    const PedestrianPaths paths = s.paths();
    std::map<int, int> crossingsAt;
    for (const auto& leg : paths.legs()) {
        ASSERT_GE(leg.points.size(), 2u);
        if (leg.kind == Kind::Crossing) ++crossingsAt[leg.node];
        if (leg.kind != Kind::Pavement || leg.road != 2) continue;
        // The north road: both sides at 6.3 m, from the crossing at 6.5 m to the road's end.
        for (const Vector3& p : leg.points) EXPECT_NEAR(std::fabs(p.x), 6.3f, 1e-3f);
        EXPECT_NEAR(std::min(leg.points.front().z, leg.points.back().z), 6.5f, 1e-3f);
    }
    EXPECT_EQ(crossingsAt[s.centre], 4) << "one over each arm of the cross";
    EXPECT_EQ(crossingsAt[s.tee], 3);
    EXPECT_EQ(crossingsAt.size(), 2u) << "none at the dead ends";
    // A crossing runs straight over its road, on the zebra, between its two pavements.
    const int over = legOf(paths, Kind::Crossing, s.centre, 2);
    ASSERT_GE(over, 0);
    const auto& crossing = paths.legs()[static_cast<std::size_t>(over)];
    EXPECT_NEAR(crossing.length(), 12.6f, 1e-3f);
    EXPECT_NEAR(crossing.points.front().z, 6.5f, 1e-3f);
    // Every spot at a junction joins a corner, so nobody is stuck at a kerb.
    for (const auto& leg : paths.legs())
        if (leg.kind == Kind::Crossing)
            for (int end : leg.ends) {
                const auto& spot = paths.spots()[static_cast<std::size_t>(end)];
                EXPECT_GE(spot.legs.size(), 2u);
            }
}

TEST(PedestrianPaths, PavementsBendRoundWhatStandsByTheKerbAndEndWhereThereIsNoWayRound) {
    const Streets s;
    struct Case {
        const char* what;
        PedestrianPaths::KeepOut keepOut;
        int rightPavements;  // pieces of the north road's east pavement
        float widest;        // how far out it bends at most (x), at least
    };
    const Case cases[] = {
        {"a stop's volume over both pavements", box({0, 0, 50}, 18.0f, 26.0f), 1, 9.0f + 1.3f},
        {"a shelter on the pavement", box({8.5f, 0, 40}, 2.2f, 6.6f), 1, 9.6f + 1.3f},
        {"a wall from the kerb out far", box({15.0f, 0, 50}, 21.0f, 2.0f), 2, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PedestrianPaths paths = s.paths({c.keepOut});
        int pieces = 0;
        float widest = 0.0f;
        for (const auto& leg : paths.legs()) {
            for (std::size_t i = 1; i < leg.points.size(); ++i)
                for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
                    const Vector3 p = leg.points[i - 1] + (leg.points[i] - leg.points[i - 1]) * t;
                    ASSERT_FALSE(c.keepOut.covers(p, 0.6f))
                        << "a leg of kind " << static_cast<int>(leg.kind) << " at " << p.x << " "
                        << p.z;
                }
            if (leg.kind != Kind::Pavement || leg.road != 2 || leg.points.front().x < 0.0f)
                continue;
            ++pieces;
            for (const Vector3& p : leg.points) widest = std::max(widest, p.x);
        }
        EXPECT_EQ(pieces, c.rightPavements);
        EXPECT_GE(widest, c.widest);
    }
}

// ------------------------------------------------------------ the crowd in a running engine

// The streets in an engine, with the crowd empty of its own people (tests place them), lights at
// the cross and, when asked, a 12 m bus standing on the north road's southbound lane.
struct Town {
    Engine engine;
    Streets streets;
    PedestrianCrowd* crowd = nullptr;
    TrafficLights* lights = nullptr;
    GameObject* bus = nullptr;
    VehicleController* vehicle = nullptr;

    GameObject* eye = nullptr;

    explicit Town(bool withBus = true, int people = 0, bool withEye = false) {
        if (withEye) {
            eye = engine.createObject("Eye");
            eye->addComponent<Camera>();
            eye->transform().setPositionAndRotation({-2.0f, 3.0f, -90.0f}, math::identity());
        }
        GameObject* roads = engine.createObject("Roads");
        roads->addComponent<RoadNetwork>(streets.graph);
        lights = roads->addComponent<TrafficLights>();
        lights->signalJunctions(streets.graph);
        if (withBus) {
            bus = engine.createObject("Bus");
            bus->setTag("Player");
            auto* body = bus->addComponent<BoxCollider>();
            body->size = {2.5f, 3.0f, 12.0f};
            body->center = {0.0f, 1.5f, 0.0f};
            vehicle = bus->addComponent<VehicleController>();
            vehicle->maxSpeed = 80.0f;
            vehicle->engineRunning = true;
            placeBus({-2.0f, 0.0f, 90.0f}, 180.0f);
        }
        GameObject* holder = engine.createObject("Pedestrians");
        crowd = holder->addComponent<PedestrianCrowd>();
        crowd->people = people;
        crowd->setPaths(streets.paths());
        engine.runFrame(0.0);
    }
    void placeBus(const Vector3& at, float yaw) {
        bus->transform().setPositionAndRotation(at, math::euler({0.0f, yaw, 0.0f}));
    }
    int crossing(int node, int road) const {
        return legOf(crowd->paths(), Kind::Crossing, node, road);
    }
    // A person on the crossing over the north road, stepping on from its west end and standing
    // `along` metres onto it (the southbound lane's middle is 4.3 m on).
    Pedestrian* onCrossing(float along) {
        const int leg = crossing(streets.centre, 2);
        const auto& l = crowd->paths().legs()[static_cast<std::size_t>(leg)];
        const bool westFirst = l.points.front().x < 0.0f;
        Pedestrian* p =
            crowd->place(leg, westFirst ? along : l.length() - along, westFirst ? 1 : -1);
        p->sideOffset = 0.0f;
        engine.runFrame(0.0);
        return p;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.runFrame(Engine::kFixedStep);
    }
    // The gap between the bus's body and a person's, in the ground plane (negative: overlapping).
    float gap(const Pedestrian& p) const {
        const Vector3 d = p.transform().position() - bus->transform().position();
        const Vector3 f = bus->transform().forward();
        const Vector3 r{f.z, 0.0f, -f.x};
        const float x = std::fabs(glm::dot(d, r)) - 1.25f - 0.35f;
        const float z = std::fabs(glm::dot(d, f)) - 6.0f - 0.35f;
        return std::max(x, z);
    }
};

TEST(PedestrianCrowd, WaitsAtTheKerbWhileTrafficHasGreenAndCrossesOnlyOnTheWalk) {
    Town town(false);
    const int leg = town.crossing(town.streets.centre, 2);
    ASSERT_GE(leg, 0);
    const float crossingSeconds = 12.6f / 1.3f;
    int crossed = 0, waited = 0;
    // Over a whole cycle, half a second apart: a person newly at the kerb, one frame later.
    for (float t = 0.0f; t < town.lights->cycleSeconds(); t += 0.5f) {
        town.lights->setClock(t);
        Pedestrian* p = town.crowd->place(leg, 0.0f, 1);
        p->speed = 1.3f;
        p->state = Pedestrian::State::Waiting;
        town.step();
        const bool walk = town.lights->mayWalkAcross(town.streets.centre, 2);
        const float left = town.lights->secondsToChange(town.streets.centre, 2);
        const bool onIt = p->state == Pedestrian::State::Crossing;
        SCOPED_TRACE("t = " + std::to_string(t));
        if (!walk) {
            EXPECT_FALSE(onIt) << "stepped out while the traffic had green or amber";
        }
        if (walk && left < crossingSeconds) {
            EXPECT_FALSE(onIt) << "would still be on it at green";
        }
        if (walk && left > crossingSeconds + 2.0f) {
            EXPECT_TRUE(onIt) << "kept waiting on the walk";
        }
        (onIt ? crossed : waited)++;
        town.engine.destroy(&p->gameObject());
        town.step();
    }
    EXPECT_GT(crossed, 10);
    EXPECT_GT(waited, 10);
}

TEST(PedestrianCrowd, WithoutSignalsCrossesOnlyWhenNoVehicleIsNear) {
    struct Case {
        const char* what;
        Vector3 busAt;
        float yaw;
        float speed;  // m/s along its heading
        bool crosses;
    };
    // The T's crossing over its north arm (road 5) lies 6.5 m up it.
    const Case cases[] = {
        {"nothing near", {-60.0f, 0.0f, -2.0f}, 270.0f, 0.0f, true},
        {"a bus standing on the crossing", {98.0f, 0.0f, 8.0f}, 180.0f, 0.0f, false},
        {"a bus coming down the arm", {98.0f, 0.0f, 30.0f}, 180.0f, 8.0f, false},
        {"a bus driving away up the arm", {102.0f, 0.0f, 30.0f}, 0.0f, 8.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Town town;
        town.placeBus(c.busAt, c.yaw);
        town.step();
        town.bus->getComponent<Rigidbody>()->velocity = town.bus->transform().forward() * c.speed;
        const int leg = town.crossing(town.streets.tee, 5);
        ASSERT_GE(leg, 0);
        Pedestrian* p = town.crowd->place(leg, 0.0f, 1);
        p->state = Pedestrian::State::Waiting;
        town.engine.runFrame(0.001);
        EXPECT_EQ(p->state == Pedestrian::State::Crossing, c.crosses)
            << Pedestrian::stateName(p->state) << " at " << p->transform().position().x << " "
            << p->transform().position().z << " leg " << p->leg;
    }
}

TEST(PedestrianCrowd, APersonInTheWayOfAComingBusStepsOutOfItsPath) {
    struct Case {
        float along;  // metres onto the crossing from its west end
        float speed;  // the bus's, m/s
    };
    // In the middle of the bus's lane, at its near edge, and just beyond its far edge.
    const Case cases[] = {{4.3f, 6.0f}, {4.3f, 12.0f}, {2.5f, 12.0f}, {6.0f, 9.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("along " + std::to_string(c.along) + ", " + std::to_string(c.speed) + " m/s");
        Town town;
        town.placeBus({-2.0f, 0.0f, 30.0f}, 180.0f);
        Pedestrian* p = town.onCrossing(c.along);
        town.lights->setClock(0.0f);
        Rigidbody* body = town.bus->getComponent<Rigidbody>();
        bool steppedBack = false;
        float closest = 1e9f;
        // The bus keeps its speed (nobody brakes) until it is well past the crossing.
        for (int i = 0; i < 2000 && town.bus->transform().position().z > -30.0f; ++i) {
            body->velocity = Vector3{0.0f, 0.0f, -c.speed};
            town.step();
            steppedBack = steppedBack || p->state == Pedestrian::State::SteppingBack;
            closest = std::min(closest, town.gap(*p));
        }
        EXPECT_TRUE(steppedBack);
        EXPECT_GT(closest, 0.2f) << "the bus came up against the person";
        EXPECT_LT(town.bus->transform().position().z, -30.0f) << "the bus got by";
        // And once it has passed, the person goes on.
        town.step(300);
        EXPECT_NE(p->state, Pedestrian::State::SteppingBack);
    }
}

TEST(PedestrianCrowd, ABusDrivenAtAPersonWhoCannotMoveStopsAgainstThemAndNeverPassesThrough) {
    for (float speed : {8.0f, 16.0f, 22.0f}) {
        SCOPED_TRACE(std::to_string(speed) + " m/s");
        Town town;
        Pedestrian* p = town.onCrossing(4.3f);
        town.crowd->setEnabled(false);  // frozen where it stands
        const Vector3 standing = p->transform().position();
        town.placeBus({-2.0f, 0.0f, 60.0f}, 180.0f);
        town.step();
        town.bus->getComponent<Rigidbody>()->velocity = Vector3{0.0f, 0.0f, -speed};
        town.vehicle->setDriverInput(1.0f, 0.0f, 0.0f, false);  // full throttle, all the way
        float front = 1e9f;
        for (int i = 0; i < 400; ++i) {
            town.step();
            front = std::min(front, town.bus->transform().position().z - 6.0f);
        }
        EXPECT_GT(front, standing.z + 0.35f - 0.05f) << "the bus's front went into the person";
        EXPECT_LT(town.vehicle->speedKmh(), 1.0f) << "held there";
        EXPECT_LT(glm::length(p->transform().position() - standing), 1e-4f) << "never pushed";
    }
}

TEST(PedestrianCrowd, TheAutopilotStopsForAPersonOnACrossingAndGoesOnOnceTheyAreClear) {
    Town town;
    Pedestrian* p = town.onCrossing(4.3f);
    town.crowd->setEnabled(false);
    town.lights->setClock(0.0f);
    Autopilot* pilot = town.engine.createObject("Autopilot")->addComponent<Autopilot>();
    pilot->stuckSeconds = 60.0f;
    town.engine.runFrame(0.0);
    pilot->drive(*town.vehicle, {-2.0f, 0.0f, -60.0f});
    float closest = 1e9f;
    for (int i = 0; i < 1000; ++i) {
        town.step();
        closest = std::min(closest, town.gap(*p));
    }
    EXPECT_EQ(pilot->status(), Autopilot::Status::Driving) << pilot->failure();
    EXPECT_LT(town.vehicle->speedKmh(), 1.0f) << "waits for them";
    EXPECT_GT(closest, 0.2f) << "stopped short of them";
    EXPECT_LT(closest, 6.0f) << "but drove up to them";
    // The person is free to move again: steps out of the way, and the bus goes on.
    town.crowd->setEnabled(true);
    for (int i = 0; i < 3000 && pilot->status() == Autopilot::Status::Driving; ++i) {
        town.step();
        closest = std::min(closest, town.gap(*p));
    }
    EXPECT_TRUE(pilot->arrived()) << pilot->failure();
    EXPECT_GT(closest, 0.2f);
}

TEST(PedestrianCrowd, PeopleAppearOnlyWhereTheCameraDoesNotSeeThemAndKeepTheirNumber) {
    Town town(false, 60, true);
    GameObject* eye = town.eye;
    town.crowd->liveRadius = 150.0f;
    town.crowd->sightRange = 120.0f;
    town.step();
    // Who was out the frame before, and where: one who is out now and was not, or stands far
    // from where it stood, has just appeared (a person who went comes back as someone new, in the
    // same frame or later, so the same object may appear more than once).
    std::map<const Pedestrian*, Vector3> before;
    int appeared = 0;
    for (int i = 0; i < 1500; ++i) {
        // Up the south road, over the cross and on north, looking ahead.
        eye->transform().setPosition({-2.0f, 3.0f, -90.0f + 0.12f * static_cast<float>(i)});
        town.step();
        std::map<const Pedestrian*, Vector3> now;
        for (const auto& ref : town.crowd->crowd()) {
            const Pedestrian* p = ref.get();
            if (!p) continue;
            const Vector3 at = p->transform().position();
            now[p] = at;
            if (const auto was = before.find(p);
                was != before.end() && glm::distance(was->second, at) < 5.0f)
                continue;
            ++appeared;
            // The widest screen shows up to 55 degrees either side of straight ahead.
            const Vector3 d =
                p->transform().position() + Vector3{0, 1, 0} - eye->transform().position();
            const float angle = std::acos(glm::dot(glm::normalize(d), math::forward()));
            EXPECT_TRUE(glm::length(d) > 120.0f || angle > 55.0f * math::kPi / 180.0f)
                << p->gameObject().name() << " appeared in view, " << glm::length(d) << " m away";
        }
        before = std::move(now);
    }
    EXPECT_EQ(town.crowd->live(), 60);
    EXPECT_GT(appeared, 60) << "people left behind went and others came";
}

TEST(PedestrianCrowd, TheCityFillsAndEmptiesWithItsDensity) {
    struct Case {
        float density;
        int people;
    };
    const Case cases[] = {{0.0f, 0}, {1.0f, 40}, {0.5f, 20}, {0.0f, 0}, {1.0f, 40}};
    Town town(false, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE("density " + std::to_string(c.density));
        town.engine.service<CityLife>().density = c.density;
        town.step(30);
        EXPECT_EQ(town.crowd->live(), c.people);
        // Each person out is an object of its own, shown, under a name no one else out has;
        // those who went are hidden, never left standing.
        std::set<std::string> names;
        int shown = 0;
        town.engine.forEachObject([&](const GameObject& o) {
            if (o.name().rfind("Pedestrian ", 0) != 0 || !o.activeSelf()) return;
            ++shown;
            names.insert(o.name());
        });
        EXPECT_EQ(shown, c.people) << "the people out are shown, and those gone are not";
        EXPECT_EQ(names.size(), static_cast<std::size_t>(shown)) << "each under its own name";
    }
}

TEST(PedestrianCrowd, TheSameSeedWalksTheSameCrowd) {
    auto run = [] {
        Town town(true, 30);
        town.vehicle->setDriverInput(0.4f, 0.0f, 0.0f, false);
        town.step(900);
        std::vector<float> where;
        for (const auto& ref : town.crowd->crowd())
            if (const Pedestrian* p = ref.get()) {
                where.push_back(p->transform().position().x);
                where.push_back(p->transform().position().z);
            }
        return where;
    };
    const std::vector<float> first = run();
    EXPECT_EQ(first.size(), 60u);
    EXPECT_EQ(first, run());
}

TEST(PedestrianData, ReadsItsFileAndReplacesWhatIsWrongWithDefaults) {
    struct Case {
        const char* text;
        int level0, level5, practice;
        float minSpeed, maxSpeed;
        bool warns;
    };
    const Case cases[] = {
        {R"({"pedestrians": {"default": 10, "levels": [1, 2], "practice": 3}})", 1, 10, 3, 1.1f,
         1.6f, false},
        {R"({"pedestrians": {"levels": ["many", -4, 9999]}})", 60, 60, 20, 1.1f, 1.6f, true},
        {R"({"walkSpeed": {"min": 2.0, "max": 1.0}})", 60, 60, 20, 1.0f, 2.0f, false},
        {R"({"walkSpeed": {"min": "slow"}, "pedestrians": 5})", 60, 60, 20, 1.1f, 1.6f, true},
        {"not json", 60, 60, 20, 1.1f, 1.6f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PedestrianData d = parsePedestrianData(c.text);
        EXPECT_EQ(d.countFor(0, false), c.level0);
        EXPECT_EQ(d.countFor(5, false), c.level5);
        EXPECT_EQ(d.countFor(0, true), c.practice);
        EXPECT_FLOAT_EQ(d.minSpeed, c.minSpeed);
        EXPECT_FLOAT_EQ(d.maxSpeed, c.maxSpeed);
        EXPECT_EQ(!d.warnings.empty(), c.warns);
    }
    const PedestrianData bad = parsePedestrianData(R"({"pedestrians": {"levels": [-4, 9999]}})");
    ASSERT_EQ(bad.levels.size(), 2u);
    EXPECT_EQ(bad.levels[0], 0);
    EXPECT_EQ(bad.levels[1], 500);
    EXPECT_EQ(bad.countFor(-1, false), 60) << "a level outside the list has the default";
}

}  // namespace
}  // namespace corvel
