#include "window/StreetLamps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/roads/RoadGraph.h"
#include "platform/roads/RoadNetwork.h"
#include "window/ModelMath.h"

namespace corvel::window {

namespace {

// The distance on the ground from p to a polyline.
float distanceToLine(const glm::vec2& p, const std::vector<Vector3>& line) {
    float best = 1e30f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        best = std::min(
            best, distanceToSegment(p, {line[i].x, line[i].z}, {line[i + 1].x, line[i + 1].z}));
    if (line.size() == 1) best = glm::length(p - glm::vec2(line[0].x, line[0].z));
    return best;
}

// The kerb's distance from a road's centre line: the scene's road width, or more where the road
// has more lanes than that holds (a lane is some 3 m wide beyond its middle's offset).
float kerbOf(const RoadGraph& graph, int road, float halfWidth) {
    const int lanes = std::max(graph.lanesEachWay(road), 1);
    return std::max(halfWidth, graph.laneCentre(road, lanes - 1) + 2.5f);
}

const glm::vec4 kPost{0.30f, 0.31f, 0.33f, material::kPlain};
const glm::vec4 kArm{0.26f, 0.27f, 0.29f, material::kPlain};
// The lamp's glass: pale by day, its warm light after dark.
const glm::vec4 kGlass{1.0f, 0.88f, 0.62f, material::kLamp};

}  // namespace

void StreetLamps::clear() {
    cells_.clear();
    heads_.clear();
}

void StreetLamps::build(const Engine& engine) {
    clear();
    const RoadNetwork* network = RoadNetwork::find(engine);
    if (!network || network->graph.roads().empty()) return;
    float halfWidth = 4.5f;
    std::vector<Footprint> spots;
    engine.forEachObject([&](const GameObject& o) {
        const Shape* shape = o.getComponent<Shape>();
        if (shape && shape->look == Shape::Look::Road) {
            halfWidth = shape->size.x * 0.5f;
            return;
        }
        if (shape && shape->look == Shape::Look::Ground) return;
        // No lamp stands in what the scene has put beside the road (a shelter, a pump, a
        // building) or in one of its volumes (a stop's, where its own sign stands).
        const glm::mat4 toObject = glm::inverse(o.transform().localToWorld());
        auto box = [&](const glm::vec3& centre, const glm::vec3& size) {
            spots.push_back({glm::translate(glm::mat4(1.0f), -centre) * toObject,
                             glm::vec2(size.x, size.z) * 0.5f});
        };
        if (shape) box(shape->offset, shape->size);
        if (const BoxCollider* volume = o.getComponent<BoxCollider>())
            box(volume->center, volume->size);
    });
    layOut(network->graph, halfWidth, spots);
}

void StreetLamps::layOut(const RoadGraph& graph, float halfWidth,
                         const std::vector<Footprint>& clearSpots) {
    clear();
    const auto& roads = graph.roads();
    std::vector<int> degree(graph.nodeCount(), 0);
    for (const RoadGraph::Road& road : roads) {
        if (road.a >= 0 && static_cast<std::size_t>(road.a) < degree.size())
            ++degree[static_cast<std::size_t>(road.a)];
        if (road.b >= 0 && static_cast<std::size_t>(road.b) < degree.size())
            ++degree[static_cast<std::size_t>(road.b)];
    }
    auto joined = [&](int node) {
        return node >= 0 && static_cast<std::size_t>(node) < degree.size() &&
               degree[static_cast<std::size_t>(node)] > 1;
    };
    std::vector<std::vector<Vector3>> lines;
    std::vector<float> kerbs;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        lines.push_back(graph.centreLine(static_cast<int>(r)));
        kerbs.push_back(kerbOf(graph, static_cast<int>(r), halfWidth));
    }
    // A post stands clear of every road but its own and of what the scene stands there.
    auto freeAt = [&](const glm::vec2& p, std::size_t ownRoad) {
        for (std::size_t r = 0; r < lines.size(); ++r)
            if (r != ownRoad && distanceToLine(p, lines[r]) < kerbs[r] + 1.0f) return false;
        // In the object's own units: metres, since the scenes size shapes, not objects.
        for (const Footprint& f : clearSpots) {
            const glm::vec4 local = f.worldToBox * glm::vec4(p.x, 0.0f, p.y, 1.0f);
            const glm::vec2 margin{0.6f};
            if (std::abs(local.x) < f.halfSize.x + margin.x &&
                std::abs(local.z) < f.halfSize.y + margin.y)
                return false;
        }
        return true;
    };

    for (std::size_t r = 0; r < roads.size(); ++r) {
        const std::vector<Vector3>& line = lines[r];
        if (line.size() < 2) continue;
        const float kerb = kerbs[r];
        // Lengths along the centre line, point by point.
        std::vector<float> at(line.size(), 0.0f);
        for (std::size_t i = 1; i < line.size(); ++i)
            at[i] = at[i - 1] +
                    glm::length(glm::vec2(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z));
        const float length = at.back();
        // Off the junctions: a lamp at each corner would stand in the crossing's kerbs.
        const float from = joined(roads[r].a) ? kerb + 6.0f : 2.0f;
        const float to = length - (joined(roads[r].b) ? kerb + 6.0f : 2.0f);
        if (to <= from) continue;
        const int count = std::max(1, static_cast<int>(std::floor((to - from) / kSpacing)) + 1);
        const float step = count > 1 ? (to - from) / static_cast<float>(count - 1) : 0.0f;
        std::size_t piece = 0;
        for (int k = 0; k < count; ++k) {
            const float s = count > 1 ? from + step * static_cast<float>(k) : (from + to) * 0.5f;
            while (piece + 2 < line.size() && at[piece + 1] < s) ++piece;
            const float span = std::max(at[piece + 1] - at[piece], 1e-4f);
            const float t = std::clamp((s - at[piece]) / span, 0.0f, 1.0f);
            const glm::vec3 centre = glm::mix(line[piece], line[piece + 1], t);
            glm::vec3 along = line[piece + 1] - line[piece];
            along.y = 0.0f;
            if (glm::length(along) < 1e-4f) continue;
            along = glm::normalize(along);
            // The right side of the road (driving from a to b), then the left, in turn.
            const float side = (k % 2 == 0) ? 1.0f : -1.0f;
            const glm::vec3 out = glm::vec3(along.z, 0.0f, -along.x) * side;
            const glm::vec3 post = glm::vec3(centre.x, 0.0f, centre.z) + out * (kerb + 1.0f);
            if (!freeAt({post.x, post.z}, r)) continue;
            add(MeshId::Cylinder,
                glm::scale(glm::translate(glm::mat4(1.0f), post + glm::vec3(0, kHeight * 0.5f, 0)),
                           {0.18f, kHeight + 0.3f, 0.18f}),
                kPost);
            // The arm reaches over the kerb towards the lanes; the glass hangs under its end.
            const glm::vec3 armMiddle = post - out * 1.1f + glm::vec3(0, kHeight + 0.1f, 0);
            add(MeshId::Box, placed(armMiddle, out, {0.22f, 0.16f, 2.4f}), kArm);
            const glm::vec3 head = post - out * 2.0f + glm::vec3(0, kHeight - 0.02f, 0);
            add(MeshId::Box, placed(head, out, {0.34f, 0.08f, 0.7f}), kGlass);
            heads_.push_back(head);
        }
    }
}

void StreetLamps::add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour) {
    const glm::vec3 centre(model[3]);
    const std::pair<int, int> key{static_cast<int>(std::floor(centre.x / kCellSize)),
                                  static_cast<int>(std::floor(centre.z / kCellSize))};
    // Cells are few (a lamp every few metres over a town): a search keeps the build simple.
    auto found = std::find_if(cells_.begin(), cells_.end(), [&](const Cell& c) {
        return static_cast<int>(std::floor(c.centre.x / kCellSize)) == key.first &&
               static_cast<int>(std::floor(c.centre.z / kCellSize)) == key.second;
    });
    if (found == cells_.end()) {
        Cell cell;
        cell.centre = {(static_cast<float>(key.first) + 0.5f) * kCellSize, kHeight * 0.5f,
                       (static_cast<float>(key.second) + 0.5f) * kCellSize};
        cells_.push_back(std::move(cell));
        found = cells_.end() - 1;
    }
    // Every piece is within a few metres of its post.
    found->radius = std::max(found->radius, glm::length(centre - found->centre) + 4.5f);
    found->pieces.push_back({mesh, {model, colour}});
}

void StreetLamps::draw(DrawList& list) const {
    for (const Cell& cell : cells_) {
        if (!list.visible(cell.centre, cell.radius)) continue;
        for (const auto& [mesh, instance] : cell.pieces)
            list.add(mesh, instance.model, instance.colour);
    }
}

void StreetLamps::lightNear(const glm::vec3& eye, Atmosphere& air) const {
    air.lamps.fill(glm::vec4(0.0f));
    const std::size_t slots = air.lamps.size();
    // The lamps by distance, one more than there are slots: the first left out sets where the
    // others have faded to nothing.
    std::vector<std::pair<float, std::size_t>> near;
    near.reserve(heads_.size());
    for (std::size_t i = 0; i < heads_.size(); ++i)
        near.push_back({glm::length(heads_[i] - eye), i});
    const std::size_t kept = std::min(near.size(), slots + 1);
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(kept), near.end());
    // No pool shows beyond this distance whatever the count, where the fog has taken the road.
    float limit = 220.0f;
    if (near.size() > slots) limit = std::min(limit, near[slots].first);
    constexpr float kFade = 15.0f;
    for (std::size_t k = 0; k < std::min(near.size(), slots); ++k) {
        const float strength = std::clamp((limit - near[k].first) / kFade, 0.0f, 1.0f);
        air.lamps[k] = glm::vec4(heads_[near[k].second], strength);
    }
}

}  // namespace corvel::window
