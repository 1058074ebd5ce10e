#include <gtest/gtest.h>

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
