/*
 * Answers lane queries and reports crossing and road counts straight from the graph, so no second
 * copy can go stale.
 */
#include "platform/roads/RoadNetwork.h"

#include "platform/core/Engine.h"

namespace corvel {

void RoadNetwork::reflect(ClassBuilder<RoadNetwork>& c) {
    c.property("crossings",
               [](const RoadNetwork& n) { return static_cast<int>(n.graph.nodeCount()); });
    c.property("roads",
               [](const RoadNetwork& n) { return static_cast<int>(n.graph.roads().size()); });
}

std::optional<LaneFinder::Placement> RoadNetwork::nearestLane(const Vector3& point) const {
    const std::optional<RoadGraph::LaneSpot> lane = graph.nearestLane(point);
    // No lane found stays an empty result, so callers must check before using the position and
    // direction.
    if (!lane) return std::nullopt;
    return Placement{lane->position, lane->forward};
}

RoadNetwork* RoadNetwork::find(const Engine& engine) {
    // Passing true lets a hidden network be found too.
    return engine.findObjectOfType<RoadNetwork>(true);
}

}  // namespace corvel
