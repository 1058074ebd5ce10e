#pragma once

#include <algorithm>

#include "platform/roads/RoadGraph.h"

namespace corvel {

// What the signals at a road network's junctions show to a driver arriving along a road: the
// autopilot asks it for the junctions its route passes. The city's traffic lights answer it; a
// component that does so sits on the same object as the scene's RoadNetwork.
class RouteSignals {
  public:
    enum class Show {
        Go,          // green, or no signal
        StopIfAble,  // amber: stop at the line unless too close to stop comfortably
        Stop,        // red
    };

    virtual ~RouteSignals() = default;
    virtual bool signalled(int node) const = 0;
    virtual Show showing(int node, int road) const = 0;

  protected:
    RouteSignals() = default;
    RouteSignals(const RouteSignals&) = default;
    RouteSignals& operator=(const RouteSignals&) = default;
};

// How far before a junction's centre a vehicle arriving there stops: clear of the widest road
// crossing it (its outermost lane, half a lane more, and a metre of paint).
inline float junctionClearance(const RoadGraph& graph, int node) {
    float widest = graph.laneOffset() * 2.0f;
    const std::vector<RoadGraph::Road>& roads = graph.roads();
    for (std::size_t r = 0; r < roads.size(); ++r) {
        if (roads[r].a != node && roads[r].b != node) continue;
        const int road = static_cast<int>(r);
        const int lanes = std::max(graph.lanesEachWay(road), 1);
        widest = std::max(widest, graph.laneCentre(road, lanes - 1) + graph.laneOffset());
    }
    return widest + 1.5f;
}

}  // namespace corvel
