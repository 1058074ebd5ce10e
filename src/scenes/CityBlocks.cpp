#include "scenes/CityBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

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
const Vector3 kGlass[] = {{0.52f, 0.62f, 0.72f},
                          {0.62f, 0.68f, 0.74f},
                          {0.78f, 0.78f, 0.76f},
                          {0.45f, 0.52f, 0.60f},
                          {0.70f, 0.66f, 0.58f}};
const Vector3 kPastels[] = {{0.93f, 0.88f, 0.76f}, {0.88f, 0.80f, 0.70f}, {0.80f, 0.86f, 0.82f},
                            {0.92f, 0.84f, 0.84f}, {0.96f, 0.94f, 0.90f}, {0.78f, 0.60f, 0.48f}};
const Vector3 kRoofTiles[] = {{0.55f, 0.24f, 0.18f}, {0.35f, 0.30f, 0.30f}, {0.45f, 0.30f, 0.22f}};
const Vector3 kMetal[] = {
    {0.80f, 0.82f, 0.82f}, {0.62f, 0.72f, 0.84f}, {0.70f, 0.80f, 0.66f}, {0.88f, 0.84f, 0.74f}};
const Vector3 kShedRoofs[] = {{0.55f, 0.22f, 0.18f}, {0.30f, 0.38f, 0.50f}, {0.45f, 0.47f, 0.50f}};
const Vector3 kContainers[] = {{0.75f, 0.22f, 0.15f},
                               {0.18f, 0.38f, 0.68f},
                               {0.20f, 0.55f, 0.35f},
                               {0.85f, 0.62f, 0.15f},
                               {0.55f, 0.55f, 0.58f}};
const Vector3 kKiosks[] = {{0.95f, 0.95f, 0.92f}, {0.45f, 0.70f, 0.85f}, {0.95f, 0.75f, 0.45f}};

// Metres kept free between a road's edge and the front of a building: kerb and pavement.
constexpr float kPavement = 4.5f;
// Metres kept free between a building and a clearing.
constexpr float kClearingMargin = 3.0f;

// How a district builds along its streets (metres).
struct Rule {
    BuildingSpot::Kind kind;
    float frontLow, frontHigh;  // along the road
    float deepLow, deepHigh;    // across it
    float heightLow, heightHigh;
    float gardenLow, gardenHigh;  // set back beyond the pavement
    float chance;                 // that a plot holds a building rather than a gap
    float gapLow, gapHigh;        // between buildings
};

const Rule* ruleFor(DistrictKind kind) {
    static const Rule tower{BuildingSpot::Kind::Tower, 16, 26, 16, 24, 28, 70, 0, 2, 0.9f, 3, 6};
    static const Rule house{BuildingSpot::Kind::House, 9, 14, 8, 12, 5.5f, 9, 2, 5, 0.85f, 4, 9};
    static const Rule shed{BuildingSpot::Kind::Shed, 22, 40, 18, 30, 7, 12, 2, 10, 0.7f, 6, 10};
    static const Rule kiosk{BuildingSpot::Kind::Kiosk, 6, 9, 5, 7, 3, 4.5f, 2, 4, 0.35f, 16, 30};
    switch (kind) {
        case DistrictKind::Centre:
            return &tower;
        case DistrictKind::Residential:
            return &house;
        case DistrictKind::Industrial:
            return &shed;
        case DistrictKind::Seafront:
            return &kiosk;
        case DistrictKind::Park:
        case DistrictKind::Sea:
            return nullptr;
    }
    return nullptr;
}

// How far a building reaches from its centre on the ground (half its diagonal).
float reachOf(const BuildingSpot& b) {
    return 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
}

// Everything of the roads, the clearings and the seed that the layout reads: two layouts of
// equal inputs are the same town.
struct LayoutInputs {
    std::uint32_t seed = 0;
    std::vector<Clearing> clearings;
    std::size_t nodes = 0;
    std::vector<std::pair<int, int>> ends;
    std::vector<float> widths;
    std::vector<std::vector<Vector3>> lines;
    std::vector<District> districts;
    bool operator==(const LayoutInputs&) const = default;
};

LayoutInputs inputsOf(const RoadGraph& roads, const std::vector<Clearing>& clearings,
                      std::uint32_t seed) {
    LayoutInputs in;
    in.seed = seed;
    in.clearings = clearings;
    in.nodes = roads.nodeCount();
    for (std::size_t r = 0; r < roads.roads().size(); ++r) {
        in.ends.emplace_back(roads.roads()[r].a, roads.roads()[r].b);
        in.widths.push_back(roads.width(static_cast<int>(r)));
        in.lines.push_back(roads.centreLine(static_cast<int>(r)));
    }
    in.districts = roads.districts();
    return in;
}

std::vector<BuildingSpot> layOut(const RoadGraph& roads, const std::vector<Clearing>& clearings,
                                 std::uint32_t seed) {
    std::vector<BuildingSpot> town;
    std::vector<int> degree(roads.nodeCount(), 0);
    for (const auto& road : roads.roads()) {
        ++degree[static_cast<std::size_t>(road.a)];
        ++degree[static_cast<std::size_t>(road.b)];
    }
    std::vector<std::vector<Vector3>> lines;
    // Each road's box on the ground, so a plot far from a road skips its segments.
    std::vector<std::pair<glm::vec2, glm::vec2>> boxes;
    for (std::size_t r = 0; r < roads.roads().size(); ++r) {
        lines.push_back(roads.centreLine(static_cast<int>(r)));
        glm::vec2 low{std::numeric_limits<float>::max()}, high{-std::numeric_limits<float>::max()};
        for (const Vector3& p : lines.back()) {
            low = glm::min(low, glm::vec2(p.x, p.z));
            high = glm::max(high, glm::vec2(p.x, p.z));
        }
        boxes.emplace_back(low, high);
    }
    float widestReach = 0.0f;  // of the buildings laid so far, from their centres
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto pick = [&](const auto& list) {
        const std::size_t n = std::size(list);
        return list[std::min(n - 1,
                             static_cast<std::size_t>(uniform(0.0f, static_cast<float>(n))))];
    };
    auto kindAt = [&](const Vector3& p) {
        const District* d = roads.districtAt(p);
        return d ? d->kind : DistrictKind::Centre;
    };
    // Free when no road passes within the pavement of the footprint's circle (its own road only
    // up to the pavement, as the setback already keeps it there), it is not in the sea, no
    // clearing is near and no building already stands there (the inside of a bend brings a row's
    // plots together).
    auto freeAt = [&](const Vector3& p, float radius, std::size_t ownRoad) {
        // Nothing stands in the sea, whatever the kerb it fronts.
        if (kindAt(p) == DistrictKind::Sea) return false;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const float limit = roads.width(static_cast<int>(r)) * 0.5f + kPavement +
                                (r == ownRoad ? 0.0f : radius);
            const auto& [low, high] = boxes[r];
            if (p.x < low.x - limit || p.x > high.x + limit || p.z < low.y - limit ||
                p.z > high.y + limit)
                continue;
            const std::vector<Vector3>& line = lines[r];
            for (std::size_t i = 0; i + 1 < line.size(); ++i)
                if (distanceToSegment(p, line[i], line[i + 1]) < limit) return false;
        }
        for (const Clearing& c : clearings)
            if (glm::length(glm::vec2(p.x - c.at.x, p.z - c.at.z)) <
                c.radius + radius + kClearingMargin)
                return false;
        const float near = widestReach + radius;
        for (const BuildingSpot& b : town) {
            if (std::fabs(p.x - b.centre.x) > near || std::fabs(p.z - b.centre.z) > near) continue;
            const float reach = 0.5f * std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
            if (glm::length(glm::vec2(p.x - b.centre.x, p.z - b.centre.z)) < reach + radius * 0.8f)
                return false;
        }
        return true;
    };
    for (std::size_t r = 0; r < roads.roads().size(); ++r) {
        const int road = static_cast<int>(r);
        const auto& ends = roads.roads()[r];
        const float half = roads.width(road) * 0.5f;
        const float length = roads.roadLength(road);
        // Rows stop short of the crossings at either end.
        const float startAt = degree[static_cast<std::size_t>(ends.a)] > 1 ? half : -half;
        const float endAt = length - (degree[static_cast<std::size_t>(ends.b)] > 1 ? half : -half);
        for (float side : {-1.0f, 1.0f}) {
            for (float t = startAt + 14.0f; t < endAt - 14.0f;) {
                // The district is the one of the plot just behind the pavement here.
                const float here = std::clamp(t / length, 0.0f, 1.0f);
                const Vector3 along = roads.directionAt(road, here);
                const Vector3 right{along.z, 0.0f, -along.x};
                const Vector3 kerb = roads.centreAt(road, here) + right * (side * (half + 8.0f));
                const DistrictKind kind = kindAt(kerb);
                const Rule* rule = ruleFor(kind);
                // Nothing on the sea side of the seafront: the promenade and the beach.
                const bool seaward = kindAt(kerb + right * (side * 60.0f)) == DistrictKind::Sea;
                if (!rule || (kind == DistrictKind::Seafront && seaward)) {
                    t += 20.0f;
                    continue;
                }
                const float front = uniform(rule->frontLow, rule->frontHigh);
                const float deep = uniform(rule->deepLow, rule->deepHigh);
                float height = uniform(rule->heightLow, rule->heightHigh);
                if (rule->kind == BuildingSpot::Kind::Tower && uniform(0.0f, 1.0f) < 0.15f)
                    height *= 1.5f;
                const float setback =
                    half + kPavement + deep * 0.5f + uniform(rule->gardenLow, rule->gardenHigh);
                const float middle = std::clamp((t + front * 0.5f) / length, 0.0f, 1.0f);
                const Vector3 facing = roads.directionAt(road, middle);
                const Vector3 across{facing.z, 0.0f, -facing.x};
                const Vector3 centre = roads.centreAt(road, middle) + across * (side * setback);
                const float radius = 0.5f * std::sqrt(front * front + deep * deep);
                const bool building = uniform(0.0f, 1.0f) < rule->chance;
                if (building && freeAt(centre, radius, r)) {
                    BuildingSpot b;
                    b.centre = centre;
                    b.along = facing;
                    b.size = {deep, height, front};
                    b.kind = rule->kind;
                    switch (rule->kind) {
                        case BuildingSpot::Kind::Tower:
                            // Glass and steel among older stone and brick.
                            b.colour = uniform(0.0f, 1.0f) < 0.5f ? pick(kGlass) : pick(kFacades);
                            b.roof = b.colour * 0.6f;
                            break;
                        case BuildingSpot::Kind::House:
                            b.colour = pick(kPastels);
                            b.roof = pick(kRoofTiles);
                            break;
                        case BuildingSpot::Kind::Shed:
                            b.colour = pick(kMetal);
                            b.roof = pick(kShedRoofs);
                            break;
                        default:
                            b.colour = pick(kKiosks);
                            b.roof = pick(kFacades);
                            break;
                    }
                    town.push_back(b);
                    widestReach = std::max(widestReach, reachOf(b));
                    t += front + uniform(rule->gapLow, rule->gapHigh);
                    continue;
                }
                // A gap: a garden's trees, or in the industrial part a yard of containers
                // stacked behind the fence.
                if (rule->kind == BuildingSpot::Kind::Shed && building) {
                    const Vector3 yard =
                        roads.centreAt(road, here) + right * (side * (half + kPavement + 8.0f));
                    for (int k = 0; k < 3; ++k) {
                        const Vector3 spot = yard + right * (side * 3.0f * static_cast<float>(k));
                        if (!freeAt(spot, 6.5f, r)) break;
                        BuildingSpot c;
                        c.centre = spot;
                        c.along = along;
                        c.size = {2.5f, 2.6f * static_cast<float>(1 + (k + 1) % 2), 12.0f};
                        c.colour = pick(kContainers);
                        c.roof = c.colour * 0.8f;
                        c.kind = BuildingSpot::Kind::Container;
                        town.push_back(c);
                        widestReach = std::max(widestReach, reachOf(c));
                    }
                    t += 16.0f;
                    continue;
                }
                t += uniform(7.0f, 14.0f);  // a gap, where the trees go
            }
        }
    }
    return town;
}

}  // namespace

std::vector<BuildingSpot> layCityBlocks(const RoadGraph& roads,
                                        const std::vector<Clearing>& clearings,
                                        std::uint32_t seed) {
    // The last few towns, by what they were laid out from: the main map and the other one.
    static std::mutex guard;
    static std::vector<std::pair<LayoutInputs, std::vector<BuildingSpot>>> laid;
    constexpr std::size_t kKept = 4;
    LayoutInputs in = inputsOf(roads, clearings, seed);
    {
        const std::lock_guard lock(guard);
        for (const auto& [inputs, town] : laid)
            if (inputs == in) return town;
    }
    std::vector<BuildingSpot> town = layOut(roads, clearings, seed);
    const std::lock_guard lock(guard);
    if (laid.size() >= kKept) laid.erase(laid.begin());
    laid.emplace_back(std::move(in), town);
    return town;
}

}  // namespace corvel
