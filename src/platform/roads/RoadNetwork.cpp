#include "platform/roads/RoadNetwork.h"

#include "platform/core/Engine.h"

namespace corvel {

void RoadNetwork::reflect(ClassBuilder<RoadNetwork>& c) {
    c.property("crossings",
               [](const RoadNetwork& n) { return static_cast<int>(n.graph.nodeCount()); });
    c.property("roads",
               [](const RoadNetwork& n) { return static_cast<int>(n.graph.roads().size()); });
}

RoadNetwork* RoadNetwork::find(const Engine& engine) {
    return engine.findObjectOfType<RoadNetwork>(true);
}

}  // namespace corvel
