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
