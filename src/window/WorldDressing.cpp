#include "window/WorldDressing.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/Collider.h"
#include "platform/roads/RoadNetwork.h"

namespace corvel::window {

namespace {

constexpr float kMarkTop = 0.022f;  // road markings stand just above the asphalt (top at 0.01)

glm::mat4 placed(const glm::vec3& centre, const glm::vec3& along, const glm::vec3& size) {
    // A box whose local z runs along `along` on the ground plane.
    const glm::vec3 z = glm::normalize(glm::vec3(along.x, 0.0f, along.z));
    const glm::vec3 x{z.z, 0.0f, -z.x};
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x * size.x, 0.0f);
    m[1] = glm::vec4(0.0f, size.y, 0.0f, 0.0f);
    m[2] = glm::vec4(z * size.z, 0.0f);
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

struct ClearSpot {
    glm::vec2 at;
    float radius;
};

}  // namespace

void WorldDressing::clear() {
    cells_.clear();
    always_.clear();
    columns_ = rows_ = 0;
}

std::size_t WorldDressing::instanceCount() const {
    std::size_t n = always_.size();
    for (const Cell& c : cells_) n += c.pieces.size();
    return n;
}

void WorldDressing::add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour) {
    const glm::vec3 centre(model[3]);
    const int cx = static_cast<int>(std::floor((centre.x - origin_.x) / kCellSize));
    const int cz = static_cast<int>(std::floor((centre.z - origin_.y) / kCellSize));
    if (cx < 0 || cz < 0 || cx >= columns_ || cz >= rows_) {
        always_.push_back({mesh, {model, colour}});
        return;
    }
    Cell& cell = cells_[static_cast<std::size_t>(cz * columns_ + cx)];
    const float reach = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                         glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                         glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
    cell.radius = std::max(cell.radius, glm::length(centre - cell.centre) + reach);
    cell.pieces.push_back({mesh, {model, colour}});
}

void WorldDressing::build(const Engine& engine, std::uint32_t seed) {
    clear();
    const RoadNetwork* network = RoadNetwork::find(engine);
    // The ground beyond the scene's own reaches to the horizon in the colour of the scene's.
    glm::vec3 groundColour{0.32f, 0.55f, 0.28f};
    float roadWidth = 9.0f;
    std::vector<ClearSpot> clear;
    engine.forEachObject([&](const GameObject& o) {
        const Shape* shape = o.getComponent<Shape>();
        if (shape && shape->look == Shape::Look::Ground) {
            groundColour = shape->colour;
            return;
        }
        if (shape && shape->look == Shape::Look::Road) {
            roadWidth = shape->size.x;
            return;
        }
        // Nothing is built where the scene already stands something or has a volume.
        const Collider* volume = o.getComponent<Collider>();
        if (!shape && !volume) return;
        const glm::vec3 p = o.transform().position();
        float radius = 6.0f;
        if (shape) radius = std::max(radius, 0.5f * std::max(shape->size.x, shape->size.z));
        clear.push_back({{p.x, p.z}, radius});
    });
    always_.push_back({MeshId::Box,
                       {glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, -0.12f, 0.0f}),
                                   {6000.0f, 0.1f, 6000.0f}),
                        glm::vec4(groundColour * 0.97f, material::kGrass)}});
    if (!network || network->graph.roads().empty()) return;
    const RoadGraph& graph = network->graph;

    // The grid covers the network and a margin for what stands beside it.
    glm::vec2 low{1e9f}, high{-1e9f};
    for (std::size_t i = 0; i < graph.nodeCount(); ++i) {
        const glm::vec3 p = graph.nodePosition(static_cast<int>(i));
        low = glm::min(low, glm::vec2(p.x, p.z));
        high = glm::max(high, glm::vec2(p.x, p.z));
    }
    low -= glm::vec2(160.0f);
    high += glm::vec2(160.0f);
    origin_ = low;
    columns_ = static_cast<int>(std::ceil((high.x - low.x) / kCellSize));
    rows_ = static_cast<int>(std::ceil((high.y - low.y) / kCellSize));
    cells_.resize(static_cast<std::size_t>(columns_ * rows_));
    for (int z = 0; z < rows_; ++z)
        for (int x = 0; x < columns_; ++x)
            cells_[static_cast<std::size_t>(z * columns_ + x)].centre = {
                low.x + (static_cast<float>(x) + 0.5f) * kCellSize, 0.0f,
                low.y + (static_cast<float>(z) + 0.5f) * kCellSize};

    std::vector<int> degree(graph.nodeCount(), 0);
    for (const auto& road : graph.roads()) {
        ++degree[static_cast<std::size_t>(road.a)];
        ++degree[static_cast<std::size_t>(road.b)];
    }
    const float half = roadWidth * 0.5f;
    const glm::vec4 white{0.93f, 0.93f, 0.90f, material::kPlain};
    const glm::vec4 kerb{0.70f, 0.70f, 0.68f, material::kPlain};
    const glm::vec4 pavement{0.62f, 0.61f, 0.58f, material::kAsphalt};
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) {
        return std::uniform_real_distribution<float>(a, b)(random);
    };

    auto freeOf = [&](const glm::vec2& p, float radius, int ownRoad) {
        for (std::size_t r = 0; r < graph.roads().size(); ++r) {
            const auto& road = graph.roads()[r];
            const glm::vec3 a = graph.nodePosition(road.a);
            const glm::vec3 b = graph.nodePosition(road.b);
            const float limit =
                half + 4.5f + radius * (static_cast<int>(r) == ownRoad ? 0.0f : 1.0f);
            if (distanceToSegment(p, {a.x, a.z}, {b.x, b.z}) < limit) return false;
        }
        for (const ClearSpot& s : clear)
            if (glm::length(p - s.at) < s.radius + radius + 3.0f) return false;
        return true;
    };

    for (std::size_t r = 0; r < graph.roads().size(); ++r) {
        const auto& road = graph.roads()[r];
        const glm::vec3 a = graph.nodePosition(road.a);
        const glm::vec3 b = graph.nodePosition(road.b);
        const glm::vec3 along = glm::normalize(b - a);
        const glm::vec3 right{along.z, 0.0f, -along.x};
        const float length = glm::length(b - a);
        // Where the road meets a junction its markings and kerbs stop short of the crossing.
        const float startAt = degree[static_cast<std::size_t>(road.a)] > 1 ? half : -half;
        const float endAt = length - (degree[static_cast<std::size_t>(road.b)] > 1 ? half : -half);
        auto at = [&](float t, float across, float y) {
            return a + along * t + right * across + glm::vec3(0.0f, y, 0.0f);
        };

        // Markings: a dashed line between the lanes and a solid line at each edge.
        for (float t = startAt + 6.0f; t + 3.0f < endAt - 4.0f; t += 9.0f)
            add(MeshId::Box,
                placed(at(t + 1.5f, 0.0f, kMarkTop - 0.005f), along, {0.2f, 0.01f, 3.0f}), white);
        const float inner = endAt - startAt - 2.0f;
        if (inner > 1.0f)
            for (float side : {-1.0f, 1.0f})
                add(MeshId::Box,
                    placed(at((startAt + endAt) * 0.5f, side * (half - 0.45f), kMarkTop - 0.005f),
                           along, {0.16f, 0.01f, inner}),
                    white);
        // Kerbs and pavements along both sides.
        if (endAt - startAt > 0.5f)
            for (float side : {-1.0f, 1.0f}) {
                add(MeshId::Box,
                    placed(at((startAt + endAt) * 0.5f, side * (half + 0.15f), 0.08f), along,
                           {0.3f, 0.16f, endAt - startAt}),
                    kerb);
                add(MeshId::Box,
                    placed(at((startAt + endAt) * 0.5f, side * (half + 1.8f), 0.05f), along,
                           {3.0f, 0.1f, endAt - startAt}),
                    pavement);
            }
        // Zebra crossings where the road enters a junction.
        for (int end = 0; end < 2; ++end) {
            const int node = end == 0 ? road.a : road.b;
            if (degree[static_cast<std::size_t>(node)] < 3) continue;
            const float t = end == 0 ? startAt + 2.0f : endAt - 2.0f;
            for (float across = -half + 0.9f; across < half - 0.5f; across += 1.2f)
                add(MeshId::Box,
                    placed(at(t, across, kMarkTop - 0.004f), along, {0.6f, 0.012f, 3.0f}), white);
        }

        // Trees along both sides, wherever the scene's buildings leave room.
        for (float side : {-1.0f, 1.0f}) {
            for (float t = startAt + 17.0f; t < endAt - 14.0f; t += uniform(7.0f, 14.0f)) {
                // A round or pointed crown on a trunk.
                const glm::vec3 tree = at(t, side * (half + uniform(5.0f, 9.0f)), 0.0f);
                if (!freeOf({tree.x, tree.z}, 2.5f, static_cast<int>(r))) continue;
                const float size = uniform(3.0f, 5.0f);
                add(MeshId::Cylinder,
                    glm::scale(glm::translate(glm::mat4(1.0f), tree + glm::vec3(0, 1.2f, 0)),
                               {0.35f, 2.4f, 0.35f}),
                    {0.40f, 0.28f, 0.18f, material::kPlain});
                const glm::vec3 leaves{0.20f + uniform(0.0f, 0.08f), 0.42f + uniform(0.0f, 0.12f),
                                       0.18f};
                if (uniform(0.0f, 1.0f) < 0.5f)
                    add(MeshId::Sphere,
                        glm::scale(glm::translate(glm::mat4(1.0f),
                                                  tree + glm::vec3(0, 2.2f + size * 0.45f, 0)),
                                   {size, size * 0.9f, size}),
                        glm::vec4(leaves, material::kPlain));
                else
                    add(MeshId::Cone,
                        glm::scale(glm::translate(glm::mat4(1.0f),
                                                  tree + glm::vec3(0, 2.0f + size * 0.7f, 0)),
                                   {size * 0.9f, size * 1.6f, size * 0.9f}),
                        glm::vec4(leaves * 0.8f, material::kPlain));
            }
            // A row of trees further back, so the blocks do not end in bare grass.
            for (float t = startAt + 10.0f; t < endAt - 10.0f; t += uniform(12.0f, 24.0f)) {
                const glm::vec3 tree = at(t, side * (half + uniform(34.0f, 60.0f)), 0.0f);
                if (!freeOf({tree.x, tree.z}, 3.0f, static_cast<int>(r))) continue;
                const float size = uniform(4.0f, 7.0f);
                add(MeshId::Cylinder,
                    glm::scale(glm::translate(glm::mat4(1.0f), tree + glm::vec3(0, 1.5f, 0)),
                               {0.45f, 3.0f, 0.45f}),
                    {0.40f, 0.28f, 0.18f, material::kPlain});
                add(MeshId::Sphere,
                    glm::scale(
                        glm::translate(glm::mat4(1.0f), tree + glm::vec3(0, 2.8f + size * 0.4f, 0)),
                        {size, size * 0.85f, size}),
                    {0.22f, 0.45f + uniform(0.0f, 0.1f), 0.20f, material::kPlain});
            }
        }
    }
}

void WorldDressing::draw(DrawList& list) const {
    for (const Piece& p : always_) list.add(p.mesh, p.instance.model, p.instance.colour);
    for (const Cell& cell : cells_) {
        if (cell.pieces.empty() || !list.visible(cell.centre, cell.radius)) continue;
        for (const Piece& p : cell.pieces) list.add(p.mesh, p.instance.model, p.instance.colour);
    }
}

}  // namespace corvel::window
