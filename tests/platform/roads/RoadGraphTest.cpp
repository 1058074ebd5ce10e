#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/core/GameError.h"
#include "platform/roads/RoadGraph.h"

using namespace corvel;

namespace {

// A 2 x 2 block of crossings 100 apart, with a dead-end bay west of the south-west corner:
//
//   nw ---- ne          z = 100
//   |        |
//   sw ---- se          z = 0
//   |
//   bay                 z = -60
class Block : public ::testing::Test {
  protected:
    void SetUp() override {
        sw = graph.addNode("sw", {0, 0, 0});
        se = graph.addNode("se", {100, 0, 0});
        nw = graph.addNode("nw", {0, 0, 100});
        ne = graph.addNode("ne", {100, 0, 100});
        bay = graph.addNode("bay", {0, 0, -60});
        graph.addRoad(sw, se);
        graph.addRoad(sw, nw);
        graph.addRoad(nw, ne);
        graph.addRoad(se, ne);
        graph.addRoad(sw, bay);
        graph.setLaneOffset(2.0f);
    }
    RoadGraph graph;
    int sw, se, nw, ne, bay;
};

void expectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

}  // namespace

TEST_F(Block, GoalAheadOnTheSameRoadStaysInTheRightHandLane) {
    // Driving east along z = 0: the right-hand lane is at z = -2.
    const auto points = graph.route({10, 0, -2}, {1, 0, 0}, {60, 0, 7});
    ASSERT_EQ(points.size(), 2u);
    expectNear(points[0], {10, 0, -2});
    expectNear(points[1], {60, 0, -2});
}

TEST_F(Block, TurnsAtCrossingsThroughTheLaneCorners) {
    // From the south road eastbound to the middle of the east road: turn left at se.
    const auto points = graph.route({10, 0, -2}, {1, 0, 0}, {100, 0, 50});
    ASSERT_EQ(points.size(), 3u);
    expectNear(points[1], {102, 0, -2});  // eastbound lane meets the northbound lane (x = 102)
    expectNear(points[2], {102, 0, 50});
}

TEST_F(Block, AGoalBehindIsReachedRoundTheBlockNotByTurningOnTheSpot) {
    // Eastbound at x = 60, goal at x = 20 on the same road: round the block and back along the
    // south road, eastbound again.
    const auto points = graph.route({60, 0, -2}, {1, 0, 0}, {20, 0, 0});
    ASSERT_GE(points.size(), 5u);
    EXPECT_GT(RoadGraph::length(points), 300.0f);
    expectNear(points.back(), {20, 0, -2});
    expectNear(points[points.size() - 2], {-2, 0, -2});  // the south-west corner, turning east
    expectNear(points[1], {102, 0, -2});
}

TEST_F(Block, DeadEndBayTurnsRoundInALoop) {
    // Southbound into the bay, then back north to the middle of the west road.
    const auto points = graph.route({-2, 0, -20}, {0, 0, -1}, {0, 0, 50});
    ASSERT_GT(points.size(), 8u);
    float southmost = 0.0f;
    for (const Vector3& p : points) southmost = std::min(southmost, p.z);
    EXPECT_NEAR(southmost, -69.0f, 0.5f) << "the loop goes round the end of the bay";
    expectNear(points.back(), {2, 0, 50});  // northbound lane
}

TEST_F(Block, TurningRoundInTheBayPassesItsCrossingTwiceWhenThatIsShorter) {
    // Westbound at x = 50, goal at x = 70 behind on the same road: down the bay, round its end,
    // back over sw and east again is shorter than round the block.
    const auto points = graph.route({50, 0, 2}, {-1, 0, 0}, {70, 0, 0});
    ASSERT_FALSE(points.empty());
    EXPECT_LT(RoadGraph::length(points), 300.0f);
    float southmost = 0.0f;
    for (const Vector3& p : points) southmost = std::min(southmost, p.z);
    EXPECT_NEAR(southmost, -69.0f, 0.5f) << "the loop goes round the end of the bay";
    expectNear(points.back(), {70, 0, -2});  // eastbound lane
}

TEST_F(Block, StraightOverACrossingKeepsToTheLaneThroughIt) {
    // Northbound out of the bay, straight over sw and on up the west road.
    const auto points = graph.route({2, 0, -30}, {0, 0, 1}, {0, 0, 50});
    ASSERT_EQ(points.size(), 3u);
    expectNear(points[1], {2, 0, 0});  // the lane point at the crossing, not back down the bay
    expectNear(points[2], {2, 0, 50});
}

TEST(RoadGraph, EmptyNetworkGivesNoRoute) {
    RoadGraph graph;
    EXPECT_TRUE(graph.route({0, 0, 0}, {1, 0, 0}, {5, 0, 5}).empty());
}

namespace {

// A street from the west to a T junction, an avenue of two lanes each way on to the east, then a
// street bending north round a point and back down to the far east; the stem of the T runs
// south:
//
//   w ---- m ==== e ~~(bend)~~ f        z = 0
//          |
//          s                            z = -100
class Town : public ::testing::Test {
  protected:
    void SetUp() override {
        graph.setLaneOffset(2.0f);
        graph.setStreetWidth(9.0f);
        w = graph.addNode("w", {-100, 0, 0});
        m = graph.addNode("m", {0, 0, 0});
        e = graph.addNode("e", {100, 0, 0});
        f = graph.addNode("f", {200, 0, 0});
        s = graph.addNode("s", {0, 0, -100});
        street = (graph.addRoad(w, m), 0);
        avenue = (graph.addRoad(m, e, {}, 2), 1);
        bend = (graph.addRoad(e, f, {{150, 0, 80}}, 1), 2);
        stem = (graph.addRoad(m, s), 3);
    }
    // Distance from p to a road's centre line.
    float fromCentre(int road, const Vector3& p) const {
        const std::vector<Vector3> line = graph.centreLine(road);
        float best = 1e9f;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Vector3 ab = line[i + 1] - line[i];
            const float t = std::clamp(glm::dot(p - line[i], ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            best = std::min(best, glm::length(p - (line[i] + ab * t)));
        }
        return best;
    }
    RoadGraph graph;
    int w, m, e, f, s, street, avenue, bend, stem;
};

}  // namespace

// The shape of each kind of road: its width, its lanes and their places, its centre line.
TEST_F(Town, RoadsKnowTheirLanesWidthAndCentreLine) {
    EXPECT_EQ(graph.lanesEachWay(street), 1);
    EXPECT_EQ(graph.lanesEachWay(avenue), 2);
    EXPECT_FLOAT_EQ(graph.width(street), 9.0f);
    EXPECT_FLOAT_EQ(graph.width(avenue), 17.0f);
    EXPECT_FLOAT_EQ(graph.laneCentre(avenue, 0), 2.0f);
    EXPECT_FLOAT_EQ(graph.laneCentre(avenue, 1), 6.0f);
    EXPECT_FLOAT_EQ(graph.laneCentre(avenue, 7), 6.0f) << "a lane beyond the last is the last";
    EXPECT_FLOAT_EQ(graph.laneCentre(street, 1), 2.0f);
    EXPECT_EQ(graph.centreLine(street).size(), 2u) << "a straight road is its two ends";
    const std::vector<Vector3> line = graph.centreLine(bend);
    ASSERT_GT(line.size(), 6u);
    expectNear(line.front(), {100, 0, 0});
    expectNear(line.back(), {200, 0, 0});
    float top = 0.0f;
    for (const Vector3& p : line) top = std::max(top, p.z);
    EXPECT_NEAR(top, 40.0f, 0.1f) << "the top of the curve, half way to the bend";
    EXPECT_GT(graph.roadLength(bend), 130.0f) << "longer than the 100 m between its ends";
    EXPECT_THROW(graph.addRoad(w, e, {}, 0), GameError);
    EXPECT_THROW(graph.centreLine(99), GameError);
}

// Where a point lies: on the bend along the curve (not the chord between its ends), on the
// avenue in the lane of its side nearest it.
TEST_F(Town, NearestSpotsAndLanesFollowBendsAndAvenueLanes) {
    struct Case {
        const char* what;
        Vector3 point;
        int road;
        Vector3 lane;
        Vector3 forward;
    };
    const Case cases[] = {
        {"outside the top of the bend", {150, 0, 43}, bend, {150, 0, 42}, {-1, 0, 0}},
        {"inside the top of the bend", {150, 0, 36}, bend, {150, 0, 38}, {1, 0, 0}},
        {"the avenue's inner eastbound lane", {50, 0, -3}, avenue, {50, 0, -2}, {1, 0, 0}},
        {"the avenue's outer eastbound lane", {50, 0, -7.5f}, avenue, {50, 0, -6}, {1, 0, 0}},
        {"the avenue's outer westbound lane", {50, 0, 5}, avenue, {50, 0, 6}, {-1, 0, 0}},
        {"a street's lane", {-50, 0, -4}, street, {-50, 0, -2}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RoadGraph::Spot spot = graph.nearest(c.point);
        EXPECT_EQ(spot.road, c.road);
        EXPECT_NEAR(spot.offRoad, fromCentre(c.road, c.point), 1e-3f);
        const auto lane = graph.nearestLane(c.point);
        ASSERT_TRUE(lane.has_value());
        EXPECT_NEAR(lane->position.x, c.lane.x, 0.3f);
        EXPECT_NEAR(lane->position.z, c.lane.z, 0.3f);
        EXPECT_GT(glm::dot(lane->forward, c.forward), 0.99f);
    }
    const RoadGraph::Spot top = graph.nearest({150, 0, 40});
    EXPECT_NEAR(top.offRoad, 0.0f, 0.2f) << "the curve runs through its top";
    EXPECT_NEAR(top.along, 0.5f, 0.02f);
}

// Routes through the T junction, over the avenue and round the bend: the corner where the lanes
// meet, the outer lane of the avenue, the lane round the curve.
TEST_F(Town, RoutesTurnAtTheTKeepToTheAvenuesOuterLaneAndFollowTheBend) {
    struct Case {
        const char* what;
        Vector3 from;
        Vector3 heading;
        Vector3 to;
        Vector3 corner;  // points[1]
        Vector3 end;
    };
    const Case cases[] = {
        {"right out of the stem onto the avenue's outer lane",
         {2, 0, -50},
         {0, 0, 1},
         {60, 0, 0},
         {2, 0, -6},
         {60, 0, -6}},
        {"left out of the stem onto the street",
         {2, 0, -50},
         {0, 0, 1},
         {-60, 0, 0},
         {2, 0, 2},
         {-60, 0, 2}},
        {"right off the street into the stem",
         {-60, 0, -2},
         {1, 0, 0},
         {0, 0, -60},
         {-2, 0, -2},
         {-2, 0, -60}},
        {"left off the avenue into the stem",
         {60, 0, 6},
         {-1, 0, 0},
         {0, 0, -60},
         {-2, 0, 6},
         {-2, 0, -60}},
        {"along the avenue's outer lane",
         {20, 0, -6},
         {1, 0, 0},
         {80, 0, 0},
         {80, 0, -6},
         {80, 0, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = graph.route(c.from, c.heading, c.to);
        ASSERT_GE(points.size(), 2u);
        expectNear(points[1], c.corner);
        expectNear(points.back(), c.end);
    }

    // Told to keep to the inner lane: the avenue's inner lane, and a street's only lane.
    const auto inner = graph.route({20, 0, -2}, {1, 0, 0}, {80, 0, 0}, 0);
    ASSERT_EQ(inner.size(), 2u);
    expectNear(inner.back(), {80, 0, -2});
    const auto turning = graph.route({2, 0, -50}, {0, 0, 1}, {60, 0, 0}, 0);
    ASSERT_GE(turning.size(), 2u);
    expectNear(turning[1], {2, 0, -2});
    expectNear(turning.back(), {60, 0, -2});

    // From the avenue round the bend: every point on the lane, 2 m from the curve's centre
    // line, up over the top of the curve and down to the lane beside the goal.
    const auto points = graph.route({50, 0, -6}, {1, 0, 0}, {190, 0, 0});
    ASSERT_GT(points.size(), 6u);
    float northmost = 0.0f;
    for (const Vector3& p : points) {
        northmost = std::max(northmost, p.z);
        if (p.x > 101.0f) {
            EXPECT_NEAR(fromCentre(bend, p), 2.0f, 0.25f) << p.x << " " << p.z;
        }
    }
    EXPECT_GT(northmost, 35.0f) << "round the bend, not along the chord";
    EXPECT_NEAR(fromCentre(bend, points.back()), 2.0f, 0.25f);
    EXPECT_LT(glm::length(points.back() - Vector3(190, 0, 0)), 7.0f) << "beside the goal";
    EXPECT_LT(RoadGraph::length(points), 50.0f + graph.roadLength(bend) + 5.0f);

    // Back the other way from beyond the bend: on the westbound lane, the outer side of it.
    const auto back = graph.route({190, 0, 2}, {-1, 0, 0}, {20, 0, 0});
    ASSERT_GT(back.size(), 6u);
    for (const Vector3& p : back)
        if (p.x > 105.0f) {
            EXPECT_NEAR(fromCentre(bend, p), 2.0f, 0.25f) << p.x << " " << p.z;
        }
    expectNear(back.back(), {20, 0, 6});  // the avenue's outer westbound lane
}

// The nearest road to a point is the one a look at every segment of every road finds, to the
// bit, wherever the point lies: on a road, between roads, at a crossing where several meet, or far
// outside the town; the search may pass by roads that cannot be nearer, never by the nearest.
TEST(RoadGraph, TheNearestRoadIsTheOneEverySegmentSaysToTheBit) {
    RoadGraph graph;
    constexpr int kSide = 8;
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            graph.addNode("n" + std::to_string(x) + "_" + std::to_string(z),
                          {x * 50.0f, 0.0f, z * 50.0f});
    auto node = [](int x, int z) { return x * kSide + z; };
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z) {
            // Every third road along x bends out of line, as the town's curved streets do.
            if (x + 1 < kSide) {
                std::vector<Vector3> bends;
                if ((x + z) % 3 == 0) bends.push_back({x * 50.0f + 25.0f, 0.0f, z * 50.0f + 12.0f});
                graph.addRoad(node(x, z), node(x + 1, z), bends, 1);
            }
            if (z + 1 < kSide) graph.addRoad(node(x, z), node(x, z + 1));
        }
    auto everySegment = [&](const Vector3& point) {
        RoadGraph::Spot best;
        float bestDistance = std::numeric_limits<float>::max();
        const Vector3 p{point.x, 0.0f, point.z};
        for (int r = 0; r < static_cast<int>(graph.roads().size()); ++r) {
            const std::vector<Vector3> line = graph.centreLine(r);
            std::vector<float> at{0.0f};
            for (std::size_t i = 1; i < line.size(); ++i)
                at.push_back(at.back() + glm::length(line[i] - line[i - 1]));
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                const Vector3 a = line[i];
                const Vector3 ab = line[i + 1] - a;
                const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                const float d = glm::length(p - (a + ab * t));
                if (d < bestDistance) {
                    bestDistance = d;
                    best = {r, (at[i] + t * (at[i + 1] - at[i])) / at.back(), d};
                }
            }
        }
        return best;
    };
    std::vector<Vector3> points = {{0, 0, 0},     {50, 0, 50},   {25, 0, 0},
                                   {25, 0, 25},   {-400, 0, 90}, {175, 3, 900},
                                   {12.5f, 0, 0}, {350, 0, 350}, {37.5f, 0, 6}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-100.0f, 450.0f);
    for (int i = 0; i < 600; ++i) points.push_back({across(random), 0.0f, across(random)});
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const Vector3& point : points) {
        SCOPED_TRACE(testing::Message() << point.x << " " << point.z);
        const RoadGraph::Spot expected = everySegment(point);
        const RoadGraph::Spot found = graph.nearest(point);
        EXPECT_EQ(found.road, expected.road);
        EXPECT_EQ(bits(found.along), bits(expected.along));
        EXPECT_EQ(bits(found.offRoad), bits(expected.offRoad));
    }
}
