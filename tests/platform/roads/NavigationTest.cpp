#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"

using namespace corvel;

namespace {

void expectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

}  // namespace

TEST(RoadNavigator, DirectionAndDistanceToTheTargetLieOnTheGround) {
    Engine engine;
    auto* navigator = engine.createObject("Navigator")->addComponent<RoadNavigator>();
    EXPECT_FALSE(navigator->hasTarget());
    expectNear(navigator->directionFrom({1.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(navigator->distanceFrom({1.0f, 0.0f, 1.0f}), 0.0f);

    struct Case {
        Vector3 from;
        Vector3 target;
        Vector3 direction;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 1}, 10.0f},
        {{0, 0, 0}, {-3, 0, 0}, {-1, 0, 0}, 3.0f},
        {{1, 2, 1}, {4, 0, 5}, {0.6f, 0, 0.8f}, 5.0f},  // heights do not count
        {{0, 50, 0}, {0, 0, 0}, {0, 0, 0}, 0.0f},       // right over the target
        {{-2, 0, -2}, {-5, 7, -6}, {-0.6f, 0, -0.8f}, 5.0f},
    };
    for (const Case& c : cases) {
        navigator->setTarget(c.target);
        expectNear(navigator->directionFrom(c.from), c.direction);
        EXPECT_NEAR(navigator->distanceFrom(c.from), c.distance, 1e-5f);
    }
}

TEST(RoadNavigator, FollowsTheBusAndANewTargetDropsTheOldRoute) {
    Engine engine;
    GameObject* holder = engine.createObject("Navigator");
    holder->transform().setPosition({100.0f, 0.0f, 0.0f});
    auto* navigator = holder->addComponent<RoadNavigator>();
    GameObject* bus = engine.createObject("Bus");
    navigator->setTarget({0.0f, 0.0f, 20.0f});
    EXPECT_NEAR(navigator->distance(), glm::length(Vector3{100.0f, 0.0f, -20.0f}), 1e-3f)
        << "without a followed transform the navigator measures from itself";

    navigator->follow(&bus->transform());
    EXPECT_FLOAT_EQ(navigator->distance(), 20.0f);
    bus->transform().setPosition({0.0f, 0.0f, 5.0f});
    EXPECT_FLOAT_EQ(navigator->distance(), 15.0f);
    expectNear(navigator->direction(), {0.0f, 0.0f, 1.0f});

    navigator->setRoute({{0, 0, 5}, {0, 0, 20}});
    EXPECT_EQ(navigator->route().size(), 2u);
    navigator->setTarget({50.0f, 0.0f, 5.0f});
    EXPECT_TRUE(navigator->route().empty());
    expectNear(navigator->classInfo().findField("direction")->get(navigator).vector,
               {1.0f, 0.0f, 0.0f});
}

TEST(Minimap, StaysAboveTheFollowedBusAfterEveryFrameLookingDown) {
    Engine engine;
    auto* map = engine.createObject("Minimap")->addComponent<Minimap>();
    map->height = 40.0f;
    GameObject* bus = engine.createObject("Bus");
    engine.runFrame(0.02);
    expectNear(map->transform().position(), {0.0f, 0.0f, 0.0f});

    map->setPlayer(&bus->transform());
    bus->transform().setPosition({12.0f, 1.0f, -7.0f});
    bus->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    engine.runFrame(0.02);
    expectNear(map->transform().position(), {12.0f, 41.0f, -7.0f});
    expectNear(map->transform().forward(), {0.0f, -1.0f, 0.0f});
    expectNear(map->transform().up(), {0.0f, 0.0f, 1.0f});

    map->rotateWithPlayer = true;
    engine.runFrame(0.02);
    // The bus heading (+x) is up on the map.
    expectNear(map->transform().up(), {1.0f, 0.0f, 0.0f});

    engine.destroy(bus);
    engine.runFrame(0.02);
    engine.runFrame(0.02);
    EXPECT_EQ(map->player(), nullptr);
    expectNear(map->transform().position(), {12.0f, 41.0f, -7.0f});
}

TEST(RoadNavigator, FindsTheRouteAlongTheRoadsAndHandsItToTheMinimap) {
    Engine engine;
    RoadGraph graph;
    const int a = graph.addNode("a", {0, 0, 0});
    const int b = graph.addNode("b", {200, 0, 0});
    const int c = graph.addNode("c", {200, 0, 200});
    graph.addRoad(a, b);
    graph.addRoad(b, c);
    engine.createObject("Roads")->addComponent<RoadNetwork>(graph);
    auto* map = engine.createObject("Minimap")->addComponent<Minimap>();
    auto* navigator = engine.createObject("Navigator")->addComponent<RoadNavigator>();
    GameObject* bus = engine.createObject("Bus");
    bus->transform().setPositionAndRotation({20.0f, 0.0f, -2.0f}, math::euler({0.0f, 90.0f, 0.0f}));

    navigator->setTarget({200.0f, 0.0f, 100.0f});
    engine.runFrame(0.1);
    EXPECT_TRUE(navigator->route().empty()) << "nothing to start from without a followed transform";

    navigator->follow(&bus->transform());
    engine.runFrame(0.1);
    ASSERT_EQ(navigator->route().size(), 3u) << "east, then left at b";
    expectNear(navigator->route().front(), {20.0f, 0.0f, -2.0f});
    expectNear(navigator->route()[1], {202.0f, 0.0f, -2.0f});
    expectNear(navigator->route().back(), {202.0f, 0.0f, 100.0f});
    EXPECT_EQ(map->route().size(), 3u) << "the minimap draws the same route";

    // As the bus moves the route follows it, once a second.
    bus->transform().setPosition({120.0f, 0.0f, -2.0f});
    for (int i = 0; i < 3; ++i) engine.runFrame(0.25);
    expectNear(navigator->route().front(), {20.0f, 0.0f, -2.0f});
    engine.runFrame(0.25);
    expectNear(navigator->route().front(), {120.0f, 0.0f, -2.0f});
    expectNear(map->route().front(), {120.0f, 0.0f, -2.0f});

    // A new target is routed to at once.
    navigator->setTarget({200.0f, 0.0f, 150.0f});
    engine.runFrame(0.1);
    ASSERT_FALSE(navigator->route().empty());
    expectNear(navigator->route().back(), {202.0f, 0.0f, 150.0f});
    expectNear(map->route().back(), {202.0f, 0.0f, 150.0f});
}

// The way to go and the distance are along the route, not as the crow flies: a goal round a
// corner lies ahead along the road, further than the straight line says. A waypoint is led to
// first, and the target stays what it was set to.
TEST(RoadNavigator, LeadsAlongTheRouteToTheWaypointThenTheTarget) {
    Engine engine;
    RoadGraph graph;
    const int a = graph.addNode("a", {0, 0, 0});
    const int b = graph.addNode("b", {200, 0, 0});
    const int c = graph.addNode("c", {200, 0, 200});
    graph.addRoad(a, b);
    graph.addRoad(b, c);
    engine.createObject("Roads")->addComponent<RoadNetwork>(graph);
    auto* navigator = engine.createObject("Navigator")->addComponent<RoadNavigator>();
    GameObject* bus = engine.createObject("Bus");
    bus->transform().setPositionAndRotation({20.0f, 0.0f, -2.0f}, math::euler({0.0f, 90.0f, 0.0f}));
    navigator->follow(&bus->transform());
    const Vector3 target{200.0f, 0.0f, 100.0f};
    navigator->setTarget(target);

    struct Case {
        const char* name;
        bool waypoint;
        Vector3 at;         // the waypoint, when there is one
        Vector3 busAt;      // where the bus is when measured (the route is not found again)
        Vector3 direction;  // the way to go
        float distance;     // along the route
    };
    const Case cases[] = {
        // East to b's lane (182 m), north to the lane beside the target (102 m), 2 m across.
        {"round the corner", false, {}, {20, 0, -2}, {1, 0, 0}, 182.0f + 102.0f + 2.0f},
        // Moved 100 m along the same route: 100 m less, still east.
        {"further along", false, {}, {120, 0, -2}, {1, 0, 0}, 82.0f + 102.0f + 2.0f},
        // Just before the corner the way to go turns north into it.
        {"at the corner",
         false,
         {},
         {195, 0, -2},
         glm::normalize(Vector3{7, 0, 13}),
         7.0f + 102.0f + 2.0f},
        // Off the route by 3 m: those 3 m count too, and the way leads back onto it.
        {"beside the route",
         false,
         {},
         {120, 0, 1},
         glm::normalize(Vector3{20, 0, -3}),
         3.0f + 82.0f + 102.0f + 2.0f},
        // A waypoint on the first road: straight ahead to it.
        {"a waypoint first", true, {100, 0, 0}, {20, 0, -2}, {1, 0, 0}, 80.0f + 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.waypoint)
            navigator->setWaypoint(k.at);
        else
            navigator->clearWaypoint();
        bus->transform().setPosition({20.0f, 0.0f, -2.0f});
        engine.runFrame(0.1);  // the route, found from the start
        ASSERT_GE(navigator->route().size(), 2u);
        bus->transform().setPosition(k.busAt);
        expectNear(navigator->target(), target);
        expectNear(navigator->goal(), k.waypoint ? k.at : target);
        const Vector3 way = navigator->routeDirection();
        EXPECT_NEAR(way.x, k.direction.x, 1e-3f);
        EXPECT_NEAR(way.z, k.direction.z, 1e-3f);
        EXPECT_NEAR(navigator->routeDistance(), k.distance, 1e-2f);
        const Vector3 straight = navigator->goal() - k.busAt;
        EXPECT_LT(glm::length(Vector3{straight.x, 0.0f, straight.z}), navigator->routeDistance())
            << "the straight line is shorter than the way along the roads";
    }

    // The distance along the roads to any point, from the bus heading east at the start.
    bus->transform().setPosition({20.0f, 0.0f, -2.0f});
    EXPECT_NEAR(navigator->roadDistanceTo(target), 182.0f + 102.0f + 2.0f, 1e-2f);
    EXPECT_NEAR(navigator->roadDistanceTo({50.0f, 0.0f, 0.0f}), 30.0f + 2.0f, 1e-2f);
}

// A bus that stands just past its waypoint, heading on, is there: the way is straight back to it,
// not along the lanes (in the city, on and round the block); further off, the lanes lead again.
TEST(RoadNavigator, JustPastTheWaypointTheWayIsStraightBackToIt) {
    Engine engine;
    RoadGraph graph;
    const int a = graph.addNode("a", {0, 0, 0});
    const int b = graph.addNode("b", {400, 0, 0});
    const int c = graph.addNode("c", {400, 0, 400});
    const int d = graph.addNode("d", {0, 0, 400});
    graph.addRoad(a, b);
    graph.addRoad(b, c);
    graph.addRoad(c, d);
    graph.addRoad(d, a);
    engine.createObject("Roads")->addComponent<RoadNetwork>(graph);
    auto* navigator = engine.createObject("Navigator")->addComponent<RoadNavigator>();
    GameObject* bus = engine.createObject("Bus");
    navigator->follow(&bus->transform());
    navigator->setTarget({0.0f, 0.0f, 400.0f});
    const Vector3 stop{100.0f, 0.0f, -6.0f};
    navigator->setWaypoint(stop);
    struct Case {
        const char* name;
        float pastBy;  // metres east of the stop, heading east
        bool straight;
    };
    for (const Case& k : {Case{"8 m past", 8.0f, true}, Case{"60 m past", 60.0f, false}}) {
        SCOPED_TRACE(k.name);
        const Vector3 at{stop.x + k.pastBy, 0.0f, -2.0f};
        bus->transform().setPositionAndRotation(at, math::euler({0.0f, 90.0f, 0.0f}));
        navigator->setWaypoint(stop);  // found again at once
        engine.runFrame(0.1);
        const float straight = glm::length(Vector3{stop.x - at.x, 0.0f, stop.z - at.z});
        if (k.straight) {
            EXPECT_NEAR(navigator->routeDistance(), straight, 1e-2f);
            EXPECT_LT(navigator->routeDirection().x, -0.5f) << "back towards the stop";
        } else {
            EXPECT_GT(navigator->routeDistance(), straight + 0.5f) << "along the lanes";
        }
    }
}
