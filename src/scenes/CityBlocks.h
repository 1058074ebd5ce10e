#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

// A building beside a road: the middle of its footprint on the ground, the direction of the road
// it fronts, its size (across the road, height, along the road), its colour and its roof's, and
// what kind of building it is (which decides its roof and whether it shows windows).
struct BuildingSpot {
    enum class Kind { Tower, House, Shed, Container, Kiosk };
    Vector3 centre{0.0f};
    Vector3 along{0.0f, 0.0f, 1.0f};
    Vector3 size{10.0f};
    Vector3 colour{0.8f};
    Vector3 roof{0.5f};
    Kind kind = Kind::House;
};

// A round patch of ground that must stay free of buildings (a stop, a pump, a volume).
struct Clearing {
    Vector3 at{0.0f};
    float radius = 0.0f;
    bool operator==(const Clearing&) const = default;
};

// Lays out the buildings that line the roads of a town, each as its district has them: towers
// close together in the centre, low houses behind front gardens in the residential streets,
// sheds with container yards between them in the industrial part, a few kiosks on the land side
// of the seafront, nothing in a park or the sea. Rows run on both sides of every road (round its
// bends), set back behind the pavement, none near a crossing, none standing on any road, on
// another building or in a clearing. The same roads, clearings and seed always give the same
// town, and the town laid out last for the same roads, clearings and seed is handed out again
// rather than laid out anew (every load of a level's scene asks for it).
std::vector<BuildingSpot> layCityBlocks(const RoadGraph& roads,
                                        const std::vector<Clearing>& clearings, std::uint32_t seed);

}  // namespace corvel
