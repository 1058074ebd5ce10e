#include "scenes/CityBlocks.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace corvel {

namespace {

float distanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const glm::vec2 q{p.x, p.z}, s{a.x, a.z}, e{b.x, b.z};
    const glm::vec2 se = e - s;
    const float t = std::clamp(glm::dot(q - s, se) / std::max(glm::dot(se, se), 1e-6f), 0.0f, 1.0f);
    return glm::length(q - (s + se * t));
}

const Vector3 kFacades[] = {{0.82f, 0.76f, 0.66f}, {0.72f, 0.52f, 0.42f}, {0.86f, 0.84f, 0.80f},
                            {0.62f, 0.66f, 0.72f}, {0.78f, 0.66f, 0.48f}, {0.55f, 0.58f, 0.55f},
                            {0.90f, 0.80f, 0.62f}, {0.68f, 0.40f, 0.35f}};

// Metres kept free between a road's edge and the front of a building: kerb and pavement.
constexpr float kPavement = 4.5f;
// Metres kept free between a building and a clearing.
constexpr float kClearingMargin = 3.0f;

}  // namespace

std::vector<BuildingSpot> layCityBlocks(const RoadGraph& roads, float roadWidth,
                                        const std::vector<Clearing>& clearings,
                                        std::uint32_t seed) {
    std::vector<BuildingSpot> town;
    const float half = roadWidth * 0.5f;
    std::vector<int> degree(roads.nodeCount(), 0);
    for (const auto& road : roads.roads()) {
        ++degree[static_cast<std::size_t>(road.a)];
        ++degree[static_cast<std::size_t>(road.b)];
    }
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    // Free when no road passes within the pavement of the footprint's circle (its own road only
    // up to the pavement, as the setback already keeps it there) and no clearing is near.
    auto freeAt = [&](const Vector3& p, float radius, std::size_t ownRoad) {
        for (std::size_t r = 0; r < roads.roads().size(); ++r) {
            const auto& road = roads.roads()[r];
            const float limit = half + kPavement + (r == ownRoad ? 0.0f : radius);
            if (distanceToSegment(p, roads.nodePosition(road.a), roads.nodePosition(road.b)) <
                limit)
                return false;
        }
        for (const Clearing& c : clearings)
            if (glm::length(glm::vec2(p.x - c.at.x, p.z - c.at.z)) <
                c.radius + radius + kClearingMargin)
                return false;
        return true;
    };
    for (std::size_t r = 0; r < roads.roads().size(); ++r) {
        const auto& road = roads.roads()[r];
        const Vector3 a = roads.nodePosition(road.a);
        const Vector3 b = roads.nodePosition(road.b);
        const Vector3 along = glm::normalize(Vector3(b.x - a.x, 0.0f, b.z - a.z));
        const Vector3 right{along.z, 0.0f, -along.x};
        const float length = glm::length(b - a);
        // Rows stop short of the crossings at either end.
        const float startAt = degree[static_cast<std::size_t>(road.a)] > 1 ? half : -half;
        const float endAt = length - (degree[static_cast<std::size_t>(road.b)] > 1 ? half : -half);
        for (float side : {-1.0f, 1.0f}) {
            for (float t = startAt + 14.0f; t < endAt - 14.0f;) {
                const float front = uniform(10.0f, 18.0f);  // along the road
                const float deep = uniform(10.0f, 18.0f);   // across it
                const float height =
                    uniform(6.0f, 26.0f) * (uniform(0.0f, 1.0f) < 0.15f ? 1.6f : 1.0f);
                const float setback = half + kPavement + deep * 0.5f + uniform(0.0f, 3.0f);
                const Vector3 centre = a + along * (t + front * 0.5f) + right * (side * setback);
                const float radius = 0.5f * std::sqrt(front * front + deep * deep);
                const bool building = uniform(0.0f, 1.0f) < 0.78f;
                if (building && freeAt(centre, radius, r)) {
                    const Vector3 colour = kFacades[static_cast<std::size_t>(uniform(0.0f, 7.99f))];
                    town.push_back({centre, along, {deep, height, front}, colour});
                    t += front + uniform(2.0f, 8.0f);
                    continue;
                }
                t += uniform(7.0f, 14.0f);  // a gap, where the trees go
            }
        }
    }
    return town;
}

}  // namespace corvel
