#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scenes/GameData.h"
#include "scenes/GameScenes.h"

using namespace corvel;

namespace {

// Metres a route point may lie from the nearest centre line: inside the road's own width.
float offRoad(const RoadGraph& graph, const Vector3& p) {
    const RoadGraph::Spot spot = graph.nearest(p);
    return spot.offRoad - graph.width(spot.road) * 0.5f;
}

}  // namespace

// Every level of the shipped city is driven from its start through its stops to its end along
// roads that exist: each leg has a route, every point of it lies on a road (round the bends, over
// the avenues and through the junctions), and each leg ends beside its target.
TEST(CityRoutes, EveryLevelsLegsRunOnTheRoadsOfTheCity) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const RoadGraph graph = makeRoadGraph(data.world);
    for (std::size_t l = 0; l < data.levels.size(); ++l) {
        const LevelData& level = data.levels[l];
        SCOPED_TRACE("level " + std::to_string(l + 1));
        Vector3 at = level.start.position;
        const float yaw = level.start.yaw * math::kPi / 180.0f;
        Vector3 heading{std::sin(yaw), 0.0f, std::cos(yaw)};
        std::vector<Vector3> targets;
        for (const std::string& name : level.route)
            if (const StopData* stop = data.world.findStop(name)) targets.push_back(stop->position);
        targets.push_back(level.destination.position);
        for (const Vector3& target : targets) {
            const std::vector<Vector3> points = graph.route(at, heading, target);
            ASSERT_GE(points.size(), 2u);
            for (const Vector3& p : points)
                EXPECT_LT(offRoad(graph, p), 0.5f) << "off the road at " << p.x << " " << p.z;
            EXPECT_LT(glm::length(points.back() - Vector3(target.x, 0.0f, target.z)),
                      graph.width(graph.nearest(target).road) * 0.5f + 5.0f)
                << "the leg ends beside " << target.x << " " << target.z;
            const Vector3 last = points.back() - points[points.size() - 2];
            if (glm::length(last) > 1e-3f) heading = glm::normalize(last);
            at = points.back();
        }
    }
}
