/*
 * Drives simulated cars through small road networks in a real engine and checks how they behave:
 * stopping, following, passing the bus, staying off dead ends, and coming and going out of view.
 * Cross is a single crossing where a test places its own cars, and Grid is a town whose traffic
 * fills itself around a bus and a camera. The long tests advance one fixed step at a time and keep
 * the worst value met on the way, so a brief fault is not missed by looking at the end alone.
 * Others set a clock or a density and read the answer directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "city/CityLife.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "city/TrafficSignals.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CollisionShape.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {
namespace {

// The loops count time in this float, while the engine is handed the original fixed step.
constexpr float kStep = static_cast<float>(Engine::kFixedStep);

// Height is left out, so this is the distance as seen on a map.
float ground(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Streets to drive: a long straight road from west to east, a crossing in its middle with a road
// north and one south, all dead ends far out.
//
//              n (0, 300)
//              |
//   w ------- c ------- e        w (-300, 0), c (0, 0), e (300, 0)
//              |
//              s (0, -300)
struct Cross {
    Engine engine;
    RoadGraph graph;
    // These point at components living on objects of the engine above, so they must not be used
    // after it is gone. The lights stay null when the crossing is built without signals.
    TrafficLights* lights = nullptr;
    Traffic* traffic = nullptr;
    int west = -1, centre = -1;
    int westRoad = 0;  // w -> c

    explicit Cross(bool signals = true) {
        west = graph.addNode("w", {-300, 0, 0});
        centre = graph.addNode("c", {0, 0, 0});
        const int east = graph.addNode("e", {300, 0, 0});
        const int north = graph.addNode("n", {0, 0, 300});
        const int south = graph.addNode("s", {0, 0, -300});
        graph.addRoad(west, centre);  // 0
        graph.addRoad(centre, east);  // 1
        graph.addRoad(centre, north);
        graph.addRoad(south, centre);
        GameObject* roads = engine.createObject("Roads");
        if (signals) {
            lights = roads->addComponent<TrafficLights>();
            lights->signalJunctions(graph);
        }
        traffic = engine.createObject("Traffic")->addComponent<Traffic>();
        traffic->seed = 7;
        traffic->fillAndEmpty = false;  // only the cars a test puts out
        traffic->setRoads(graph, lights);
        // A frame of no length takes the new objects through the engine once before a test places
        // a car, without any time passing.
        engine.runFrame(0.0);
    }
    // The eastbound lane of the west road.
    int westLane() const { return traffic->laneOf(westRoad, true, 0); }
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kStep) engine.runFrame(Engine::kFixedStep);
    }
    // A clock at which the west road has shown `aspect` for a second.
    double clockShowing(TrafficLights::Aspect aspect) {
        for (double t = 0.0; t < lights->cycleSeconds() * 2; t += 0.25) {
            lights->setClock(t);
            lights->setClock(t + 1.0);
            const bool now = lights->aspect(centre, westRoad) == aspect;
            lights->setClock(t);
            if (lights->aspect(centre, westRoad) == aspect && now) return t + 1.0;
        }
        ADD_FAILURE() << "the lights never show that aspect";
        return 0.0;
    }
};

// The IDM's stops, each from a car coming along the west road at its speed: it stands behind the
// obstacle at about its standing gap, brakes within bounds, and never closes in.
TEST(Traffic, CarsStopBehindAStandingCarAndAtARedLightAndGoOnAtGreen) {
    struct Case {
        const char* what;
        bool leader;                   // a standing car 150 m along the lane
        TrafficLights::Aspect aspect;  // the light, held
        bool passesJunction;
    };
    const Case cases[] = {
        {"behind a standing car", true, TrafficLights::Aspect::Green, false},
        {"at a red light", false, TrafficLights::Aspect::Red, false},
        {"at amber, far enough to stop", false, TrafficLights::Aspect::Amber, false},
        {"through a green light", false, TrafficLights::Aspect::Green, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cross town;
        town.lights->setClock(town.clockShowing(c.aspect));
        const int lane = town.westLane();
        const Traffic::Lane& l = town.traffic->lanes()[static_cast<std::size_t>(lane)];
        // The car starts 20 m along at the lane's own speed, which leaves it well over 100 m to
        // brake for whatever stands ahead.
        TrafficCar* car = town.traffic->place(lane, 20.0f, l.speed);
        ASSERT_NE(car, nullptr);
        TrafficCar* standing = nullptr;
        if (c.leader) {
            standing = town.traffic->place(lane, 150.0f, 0.0f);
            ASSERT_NE(standing, nullptr);
            // A stunned car does not drive off, and this many seconds outlasts the run by far.
            standing->stunned = 1e6f;  // it stays put
        }
        float hardest = 0.0f;
        float closest = 1e9f;
        float lastSpeed = car->speed;
        bool crossed = false;
        for (float t = 0.0f; t < 60.0f; t += kStep) {
            town.engine.runFrame(Engine::kFixedStep);
            // The speed lost in one step, divided by the step, is the braking in m/s². Losing 0.05
            // m/s in a step of 0.02 s would be 2.5. Speeding up gives a negative number, which the
            // maximum ignores.
            hardest = std::max(hardest, (lastSpeed - car->speed) / kStep);
            lastSpeed = car->speed;
            // A car's position along the lane is that of its middle, so half of both lengths comes
            // off to get the gap between bumpers. Middles 10 m apart with cars of 4 m and 5 m
            // leave 5.5 m.
            if (standing)
                closest = std::min(closest, standing->along - car->along -
                                                (standing->length + car->length) * 0.5f);
            // This stays set once the car has been inside a junction or on another lane, even if
            // it is clear of both by the end of the run.
            if (car->junction >= 0 || car->lane != lane) crossed = true;
        }
        EXPECT_EQ(crossed, c.passesJunction);
        EXPECT_LE(hardest, town.traffic->comfortableBraking * 1.6f) << "braked smoothly";
        // The checks that follow are about a car at rest, and one that had a green light is still
        // driving.
        if (c.passesJunction) continue;
        EXPECT_LT(car->speed, 0.05f) << "stands";
        EXPECT_EQ(car->stateText(), "waiting");
        if (standing) {
            EXPECT_GT(closest, 0.5f) << "never closer than a standing gap allows";
            EXPECT_LT(closest, town.traffic->minimumGap + 1.5f) << "closed up behind it";
        } else {
            // The stop line is the end of the lane, so the front bumper is compared with the
            // lane's length. With a lane of 290 m and a standing gap of 2 m, the front has to come
            // to rest between 287.5 m and 290.05 m.
            const float front = car->along + car->length * 0.5f;
            EXPECT_LE(front, l.length + 0.05f) << "not over the stop line";
            EXPECT_GT(front, l.length - town.traffic->minimumGap - 0.5f) << "up at the line";
        }
    }
}

TEST(Traffic, AFollowerKeepsItsDistanceBehindACarDrivingAhead) {
    // Without lights the leader has no red to stop for, so the follower reacts to a driving car
    // and not to a standing queue.
    Cross town(false);
    const int lane = town.westLane();
    const float speed = town.traffic->lanes()[static_cast<std::size_t>(lane)].speed;
    // The follower starts 50 m behind, measured between middles, and twice as fast, so it has to
    // slow down to keep its distance.
    TrafficCar* leader = town.traffic->place(lane, 60.0f, speed * 0.5f);
    TrafficCar* follower = town.traffic->place(lane, 10.0f, speed);
    ASSERT_TRUE(leader && follower);
    float closest = 1e9f;
    for (float t = 0.0f; t < 12.0f; t += kStep) {
        town.engine.runFrame(Engine::kFixedStep);
        // Positions along different lanes start from different points and cannot be subtracted, so
        // the gap is measured only while both cars are still on the first lane.
        if (leader->lane == lane && follower->lane == lane)
            closest = std::min(closest, leader->along - follower->along -
                                            (leader->length + follower->length) * 0.5f);
    }
    EXPECT_GT(closest, town.traffic->minimumGap) << "kept more than its standing gap";
}

// A busy little town over a long seeded run: cars never overlap one another or the bus standing
// on a lane, and they appear and vanish only outside a camera's view looking along the west road.
struct Grid {
    Engine engine;
    RoadGraph graph;
    Traffic* traffic = nullptr;
    GameObject* bus = nullptr;
    Grid() {
        // Nine nodes stand 200 m apart from -200 to 200 both ways, named a to i. For example i =
        // 1, j = 2 gives node f at x 0, z 200.
        int node[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                node[i][j] = graph.addNode(std::string(1, static_cast<char>('a' + i * 3 + j)),
                                           {i * 200.0f - 200.0f, 0.0f, j * 200.0f - 200.0f});
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // A node is joined just to its next neighbour in x and in z, so a street is added
                // once and not again from its other end. That makes 12 roads, numbered 0 to 11.
                if (i + 1 < 3) graph.addRoad(node[i][j], node[i + 1][j]);
                if (j + 1 < 3) graph.addRoad(node[i][j], node[i][j + 1]);
            }
        // The spur has to stay the last road added, because the dead end test finds it as the last
        // one in the graph.
        const int stub = graph.addNode("stub", {-300.0f, 0.0f, 0.0f});
        graph.addRoad(node[0][1], stub);
        GameObject* roads = engine.createObject("Roads");
        auto* lights = roads->addComponent<TrafficLights>();
        // With a limit of 3 the middle node and the four nodes at the middle of the sides get
        // lights, while the corners with their two roads do not.
        lights->signalJunctions(graph, 3);
        // The bus stands on the eastbound lane of the road from n01 to n11 (z = -2).
        bus = engine.createObject("Bus");
        bus->setTag("Player");
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        bus->addComponent<VehicleController>();
        // The box is 12 m long in z, and the quarter turn lays that length along the road. The bus
        // then covers x from -106 to -94, in the middle of a road that runs from -200 to 0.
        bus->transform().setPositionAndRotation({-100.0f, 0.0f, -2.0f},
                                                math::euler({0.0f, 90.0f, 0.0f}));
        traffic = engine.createObject("Traffic")->addComponent<Traffic>();
        traffic->seed = 99;
        traffic->cars = 60;
        traffic->spawnMinDistance = 60.0f;
        traffic->spawnRange = 500.0f;
        traffic->setRoads(graph, lights);
        // The eye: above the bus, looking east.
        traffic->setEye({-110.0f, 3.0f, -2.0f}, {1.0f, 0.0f, 0.0f});
        // The eye is set before this first frame, so cars brought out in it can already be kept
        // out of view.
        engine.runFrame(0.0);
    }
};

// An independent view test: a 60-degree vertical field of a 16:9 screen, out to 700 m.
bool seenBy(const Vector3& eye, const Vector3& forward, const Vector3& point) {
    const Vector3 d{point.x - eye.x, 0.0f, point.z - eye.z};
    const float distance = std::hypot(d.x, d.z);
    if (distance > 700.0f) return false;
    // Half the horizontal field follows from half the vertical one: tan 30° times 16 / 9 is about
    // 1.03, which is an angle of about 46 degrees.
    const float halfWidth = std::atan(std::tan(glm::radians(30.0f)) * 16.0f / 9.0f);
    // A car is 5 m long: seen when any part of it is within the view.
    const float slack = std::atan2(3.0f, std::max(distance, 1.0f));
    // The slack added below shrinks with distance: at 30 m it is about 6 degrees, so a car up to
    // about 51 degrees off the axis counts as seen. The clamp matters because rounding can lift
    // the product just above 1, where acos gives no number and the car would pass as unseen. A car
    // exactly at the eye comes out at 90 degrees and still counts as seen, as the slack is widest
    // there.
    const float angle =
        std::acos(std::clamp(glm::dot(d / std::max(distance, 1e-3f), forward), -1.0f, 1.0f));
    return angle < halfWidth + slack;
}

TEST(Traffic, ALongRunNeverOverlapsCarsOrTheBusAndNeverSpawnsInView) {
    Grid grid;
    const Vector3 eye{-110.0f, 3.0f, -2.0f};
    const Vector3 forward{1.0f, 0.0f, 0.0f};
    // The bus does not move during this test, so its shape is worked out once.
    const CollisionShape busShape = grid.bus->getComponent<BoxCollider>()->worldShape();
    // It starts empty, so the cars put out by the town's very first frame are checked as newly
    // appeared too.
    std::set<const TrafficCar*> shownBefore;
    int spawned = 0, vanished = 0, junctionsCrossed = 0;
    // The depth of a contact is negative while two shapes are apart. Starting from -1 means that
    // pairs with more than a metre between them are never recorded.
    float worstOverlap = -1.0f;
    std::string worst;
    std::vector<const TrafficCar*> shown;
    // The drop to 0.3 makes the traffic take cars away, and the return to 1 makes it bring cars
    // back, so both happen while the camera watches.
    const float density[] = {1.0f, 0.3f, 1.0f};
    for (int phase = 0; phase < 3; ++phase) {
        grid.engine.service<CityLife>().density = density[phase];
        for (float t = 0.0f; t < 80.0f; t += kStep) {
            grid.engine.runFrame(Engine::kFixedStep);
            shown.clear();
            // The pool also holds cars that are not in use at the moment, so the active ones have
            // to be picked out.
            for (const Ref<TrafficCar>& ref : grid.traffic->pool())
                if (const TrafficCar* car = ref.get(); car && car->gameObject().activeSelf())
                    shown.push_back(car);
            std::set<const TrafficCar*> now(shown.begin(), shown.end());
            for (const TrafficCar* car : shown) {
                if (!shownBefore.contains(car)) {
                    ++spawned;
                    EXPECT_FALSE(seenBy(eye, forward, car->transform().position()))
                        << car->gameObject().name() << " appeared in view at t " << t;
                }
                // This adds one for each step a car spends inside a junction, not one per
                // crossing. A car taking 100 steps to get through adds 100.
                if (car->junction >= 0) ++junctionsCrossed;
            }
            // The car has just been hidden, yet it is still read here. That relies on the pool
            // keeping its object and on the position remaining where it was taken away.
            for (const TrafficCar* car : shownBefore)
                if (!now.contains(car)) {
                    ++vanished;
                    EXPECT_FALSE(seenBy(eye, forward, car->transform().position()))
                        << car->gameObject().name() << " vanished in view at t " << t;
                }
            shownBefore = std::move(now);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const CollisionShape a =
                    shown[i]->gameObject().getComponent<BoxCollider>()->worldShape();
                const float withBus = contactOf(a, busShape).depth;
                if (withBus > worstOverlap) {
                    worstOverlap = withBus;
                    worst = shown[i]->gameObject().name();
                    worst.append(" and the bus");
                }
                // Starting at i + 1 looks at a pair once and never sets a car against itself.
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    // Cars about 5 m long cannot touch with their middles more than 8 m apart, so
                    // the costlier shape test is left out for them.
                    if (ground(shown[i]->transform().position(), shown[j]->transform().position()) >
                        8.0f)
                        continue;
                    const CollisionShape b =
                        shown[j]->gameObject().getComponent<BoxCollider>()->worldShape();
                    const float depth = contactOf(a, b).depth;
                    if (depth > worstOverlap) {
                        worstOverlap = depth;
                        worst =
                            shown[i]->gameObject().name() + " and " + shown[j]->gameObject().name();
                    }
                }
            }
        }
    }
    EXPECT_LT(worstOverlap, 0.0f) << worst << " overlapped by " << worstOverlap << " m";
    EXPECT_GT(spawned, 60) << "cars came";
    EXPECT_GT(vanished, 10) << "and went, with the density";
    EXPECT_GT(junctionsCrossed, 1000) << "through the junctions";
}

TEST(Traffic, ACarWaitsBehindTheStandingBusAndPassesItOnAFreeLaneWhereTheRoadHasOne) {
    struct Case {
        const char* what;
        int lanesEachWay;
        bool passes;
    };
    const Case cases[] = {{"an avenue of two lanes each way", 2, true},
                          {"a street of one lane each way", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        RoadGraph graph;
        const int west = graph.addNode("w", {-300, 0, 0});
        const int east = graph.addNode("e", {300, 0, 0});
        graph.addRoad(west, east, {}, c.lanesEachWay);
        auto* traffic = engine.createObject("Traffic")->addComponent<Traffic>();
        traffic->fillAndEmpty = false;
        // No lights are passed, so the bus is the one thing on this road for the car to wait for.
        traffic->setRoads(graph);
        // The bus stands in the outer eastbound lane, half way along (east is +x, its right -z).
        const int outer = c.lanesEachWay - 1;
        GameObject* bus = engine.createObject("Bus");
        bus->setTag("Player");
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        bus->addComponent<VehicleController>();
        // Eastbound lanes lie on the -z side, so the lane's distance from the middle of the road
        // is negated. Turned along the road, the bus covers x from -6 to 6.
        bus->transform().setPositionAndRotation({0.0f, 0.0f, -graph.laneCentre(0, outer)},
                                                math::euler({0.0f, 90.0f, 0.0f}));
        engine.runFrame(0.0);
        const int lane = traffic->laneOf(0, true, outer);
        ASSERT_GE(lane, 0);
        // 120 m along a road that starts at x -300 puts the car near x -180. At 8 m/s, 40 s would
        // carry it 320 m, enough to get well past the bus if it finds a way round.
        TrafficCar* car = traffic->place(lane, 120.0f, 8.0f);
        ASSERT_NE(car, nullptr);
        const CollisionShape busShape = box->worldShape();
        float worst = -1.0f;
        float furthest = -1e9f;
        for (float t = 0.0f; t < 40.0f; t += kStep) {
            engine.runFrame(Engine::kFixedStep);
            worst = std::max(
                worst,
                contactOf(car->gameObject().getComponent<BoxCollider>()->worldShape(), busShape)
                    .depth);
            // The furthest point is kept as well as the final state, so a car that went by the bus
            // at some moment cannot be missed.
            furthest = std::max(furthest, car->transform().position().x);
        }
        EXPECT_LT(worst, 0.0f) << "never into the bus";
        if (c.passes) {
            EXPECT_NE(car->lane, lane) << "moved over to the free lane";
            EXPECT_GT(furthest, 30.0f) << "and drove on past the bus";
        } else {
            EXPECT_EQ(car->lane, lane);
            // The back of the bus is at x -6, so the middle of a waiting car must stay short of
            // that.
            EXPECT_LT(furthest, -6.0f) << "waits behind the bus";
            EXPECT_LT(car->speed, 0.05f);
        }
    }
}

TEST(Traffic, EachSignalHeadLightsTheLampOfWhatItsRoadsLightShows) {
    // Over a whole cycle, and with the clock run back as a test's may: the heads' lamps change
    // only when the lights do, so a lamp left showing an old aspect would be caught here.
    Cross town;
    GameObject* roads = town.engine.findObject("Roads");
    ASSERT_NE(roads, nullptr);
    auto* signals = roads->addComponent<TrafficSignals>();
    signals->build(*town.lights, town.graph, 4.5f);
    // Only the crossing has enough roads for signals under the default limit, and it gets one head
    // for each of its four roads.
    ASSERT_EQ(signals->heads(), 4);
    const GameObject* pole = town.engine.findObject("Signal " + std::to_string(town.centre) + "-" +
                                                    std::to_string(town.westRoad));
    ASSERT_NE(pole, nullptr);
    // A lamp counts as lit when its brightest colour channel is over 0.5, which works for red,
    // amber and green alike. With no lamp lit the result is an empty string, which matches none of
    // the expected names.
    auto lit = [&] {
        std::string on;
        for (const char* name : {"Red lamp", "Amber lamp", "Green lamp"})
            for (const GameObject* child : pole->children())
                if (child->name() == name) {
                    const Vector3 c = child->getComponent<Shape>()->colour;
                    if (std::max({c.r, c.g, c.b}) > 0.5f) on = name;
                }
        return on;
    };
    auto expected = [&] {
        switch (town.lights->aspect(town.centre, town.westRoad)) {
            case TrafficLights::Aspect::Green:
                return std::string("Green lamp");
            case TrafficLights::Aspect::Amber:
                return std::string("Amber lamp");
            case TrafficLights::Aspect::Red:
                break;
        }
        return std::string("Red lamp");
    };
    const double cycle = town.lights->cycleSeconds();
    std::set<std::string> seen;
    // Each start is followed for a full cycle. The second pass ends just short of 1.9 cycles and
    // the third begins at 0.1, which is the jump backwards.
    for (double t : {0.0, cycle * 0.9, cycle * 0.1}) {  // the last runs the clock back
        for (double step = 0.0; step < cycle; step += 0.5) {
            town.lights->setClock(t + step);
            // No frames are run in this test, so the heads have to be told to look at the lights
            // again after the clock is set.
            signals->update();
            EXPECT_EQ(lit(), expected()) << "at " << t + step << " s";
            seen.insert(lit());
        }
    }
    EXPECT_EQ(seen.size(), 3u) << "every lamp was lit in its turn";
}

TEST(Traffic, CarsNeitherTurnIntoNorAppearOnADeadEndSpur) {
    // A forecourt's spur is a dead end: a car in it would have to turn round where a bus stands
    // refuelling, and the two would wait for each other for good.
    Grid grid;
    const int stubRoad = static_cast<int>(grid.graph.roads().size()) - 1;
    // The spur is asked about from the end where it joins the town, as a car about to turn into it
    // would see it. The second check makes sure that an ordinary street is not taken for one.
    ASSERT_TRUE(grid.traffic->isSpurFrom(stubRoad, grid.graph.roads().back().a));
    ASSERT_FALSE(grid.traffic->isSpurFrom(0, grid.graph.roads()[0].a));
    int onSpur = 0, crossings = 0;
    for (float t = 0.0f; t < 120.0f; t += kStep) {
        grid.engine.runFrame(Engine::kFixedStep);
        for (const Ref<TrafficCar>& ref : grid.traffic->pool()) {
            const TrafficCar* car = ref.get();
            if (!car || !car->gameObject().activeSelf()) continue;
            if (car->junction >= 0) ++crossings;
            // The lane is tested first because a negative one would be no valid index into the
            // list of lanes.
            if (car->lane >= 0 &&
                grid.traffic->lanes()[static_cast<std::size_t>(car->lane)].road == stubRoad)
                ++onSpur;
        }
    }
    EXPECT_EQ(onSpur, 0);
    // Without this an empty town would pass as well, since no cars also means none on the spur.
    // The count is of steps spent in junctions, summed over the cars.
    EXPECT_GT(crossings, 1000) << "the cars drove through the junctions beside it";
}

TEST(Traffic, TheCarsAroundThePlayerFollowTheDistrictTheyAreIn) {
    Grid grid;
    grid.traffic->cars = 40;
    grid.traffic->levelDensity = 1.0f;
    grid.graph.setDistricts({{"Yards", DistrictKind::Industrial, {-400, 0, -400}, {0, 0, 400}},
                             {"Centre", DistrictKind::Centre, {0, 0, -400}, {400, 0, 400}}});
    // The roads are handed over again because the districts were added to the graph after the town
    // was built.
    grid.traffic->setRoads(grid.graph);
    grid.traffic->setDistrictShares({{"Yards", 0.5f}, {"Centre", 1.5f}});
    struct Case {
        Vector3 bus;
        int wanted;
    };
    // The base of 40 cars is multiplied by the share of the district the bus is in: 40 x 0.5 = 20
    // in Yards and 40 x 1.5 = 60 in Centre. At x 900 the bus is outside both, and the plain 40
    // stands.
    const Case cases[] = {{{-100, 0, -2}, 20}, {{100, 0, -2}, 60}, {{900, 0, -2}, 40}};
    for (const Case& c : cases) {
        grid.bus->transform().setPosition(c.bus);
        // No frame is run after moving the bus, so the number wanted has to come from where it
        // stands now.
        EXPECT_EQ(grid.traffic->wantedCars(), c.wanted) << "the bus at x " << c.bus.x;
    }
}

TEST(Traffic, TheCarsWantedFollowTheLevelAndTheCitysLife) {
    Cross town(false);
    town.traffic->cars = 40;
    struct Case {
        float level, life;
        int wanted;
    };
    // The number is the product of all three factors, as in 40 x 0.5 x 0.3 = 6. A density of 2
    // gives 80, so the base is no upper limit, while a negative density gives 0 and not a negative
    // count.
    const Case cases[] = {{1.0f, 1.0f, 40}, {0.5f, 1.0f, 20}, {1.0f, 0.0f, 0},
                          {1.0f, 2.0f, 80}, {0.5f, 0.3f, 6},  {1.0f, -1.0f, 0}};
    for (const Case& c : cases) {
        town.traffic->levelDensity = c.level;
        town.engine.service<CityLife>().density = c.life;
        EXPECT_EQ(town.traffic->wantedCars(), c.wanted) << c.level << " x " << c.life;
    }
    // Comparisons with a value that is no number are false, so it can slip through a plain range
    // check, and turning it into a whole number is undefined. The wanted count must come out as 0.
    town.engine.service<CityLife>().density = std::nanf("");
    EXPECT_EQ(town.traffic->wantedCars(), 0) << "a density that is no number";
}

}  // namespace
}  // namespace corvel
