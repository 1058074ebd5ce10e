#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

// A building beside a road: the middle of its footprint on the ground, the direction of the road
// it fronts, its size (across the road, height, along the road) and its colour.
struct BuildingSpot {
    Vector3 centre{0.0f};
    Vector3 along{0.0f, 0.0f, 1.0f};
    Vector3 size{10.0f};
    Vector3 colour{0.8f};
};

// A round patch of ground that must stay free of buildings (a stop, a pump, a volume).
struct Clearing {
    Vector3 at{0.0f};
    float radius = 0.0f;
};

// Lays out the buildings that line the roads of a town: rows on both sides of every road, set
// back behind the pavement, none near a crossing, none standing on any road or in a clearing,
// with gaps between them (where trees grow). The same roads, clearings and seed always give the
// same town.
std::vector<BuildingSpot> layCityBlocks(const RoadGraph& roads, float roadWidth,
                                        const std::vector<Clearing>& clearings, std::uint32_t seed);

}  // namespace corvel
