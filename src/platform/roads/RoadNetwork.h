#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"
#include "platform/vehicle/LaneFinder.h"

namespace corvel {

// The roads of a scene as one component: the graph the navigator, the minimap and the autopilot
// find their routes on, and the lanes a reset bus is put back onto. A scene builds one (on its
// "Roads" object) from its map data.
class RoadNetwork : public Component, public LaneFinder {
    CORVEL_COMPONENT(RoadNetwork)

  public:
    static void reflect(ClassBuilder<RoadNetwork>& c);

    RoadNetwork() = default;
    // The network of a map.
    explicit RoadNetwork(RoadGraph roads) : graph(std::move(roads)) {}
    RoadNetwork(const RoadNetwork& other)
        : Component(other), LaneFinder(other), graph(other.graph) {}
    RoadNetwork& operator=(const RoadNetwork&) = delete;

    // The crossings and roads.
    RoadGraph graph;

    // The lane points from a vehicle at from, heading along heading, to the lane beside to, on
    // the outer lane of each road or the lane asked for; empty when the network has no roads or
    // to cannot be reached.
    std::vector<Vector3> route(const Vector3& from, const Vector3& heading, const Vector3& to,
                               int lane = RoadGraph::kOuterLane) const {
        return graph.route(from, heading, to, lane);
    }

    std::optional<Placement> nearestLane(const Vector3& point) const override;

    // The network of the current scene (shown or hidden), or nullptr.
    static RoadNetwork* find(const Engine& engine);
};

}  // namespace corvel
