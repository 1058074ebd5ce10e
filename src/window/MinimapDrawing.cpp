#include "window/MinimapDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"
#include "window/CircleSegments.h"

namespace corvel::window {

namespace {

unsigned rgba(float r, float g, float b, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// A filled arrowhead centred on c, pointing along the unit direction: its tip size ahead, its
// back corners back*size behind and width*size to either side.
void arrowHead(ImDrawList& list, ImVec2 c, glm::vec2 direction, float size, float back, float width,
               unsigned colour) {
    const glm::vec2 tip = direction * size;
    const glm::vec2 rear = -direction * (size * back);
    const glm::vec2 side = glm::vec2(-direction.y, direction.x) * (size * width);
    list.AddTriangleFilled(ImVec2(c.x + tip.x, c.y + tip.y),
                           ImVec2(c.x + rear.x + side.x, c.y + rear.y + side.y),
                           ImVec2(c.x + rear.x - side.x, c.y + rear.y - side.y), colour);
}

// How each kind of place is marked: a coloured disc with a letter.
struct MarkLook {
    float r, g, b;
    const char* letter;
};

MarkLook lookOf(Minimap::MarkKind kind) {
    switch (kind) {
        case Minimap::MarkKind::Stop:
            return {0.20f, 0.45f, 1.00f, "B"};
        case Minimap::MarkKind::Toll:
            return {0.95f, 0.80f, 0.10f, "T"};
        case Minimap::MarkKind::Pump:
            return {0.90f, 0.25f, 0.20f, "F"};
        case Minimap::MarkKind::End:
            return {0.25f, 0.90f, 0.35f, "E"};
    }
    return {1.0f, 1.0f, 1.0f, ""};
}

std::string distanceText(float metres) {
    char out[32];
    if (metres >= 1000.0f)
        std::snprintf(out, sizeof out, "%.1f km", static_cast<double>(metres / 1000.0f));
    else
        std::snprintf(out, sizeof out, "%.0f m", static_cast<double>(metres));
    return out;
}

}  // namespace

std::vector<std::pair<int, int>> stretchesNear(const std::vector<glm::vec2>& points, float x0,
                                               float y0, float x1, float y1, float margin) {
    std::vector<std::pair<int, int>> stretches;
    const int segments = static_cast<int>(points.size()) - 1;
    for (int i = 0; i < segments; ++i) {
        const glm::vec2 a = points[static_cast<std::size_t>(i)];
        const glm::vec2 b = points[static_cast<std::size_t>(i) + 1];
        // The segment's own box against the grown box: a segment passing a corner may be kept
        // though it misses it, never the other way round.
        const bool near = std::max(a.x, b.x) >= x0 - margin && std::min(a.x, b.x) <= x1 + margin &&
                          std::max(a.y, b.y) >= y0 - margin && std::min(a.y, b.y) <= y1 + margin;
        if (!near) continue;
        const int first = std::max(i - 1, 0);
        const int last = std::min(i + 2, segments);
        if (!stretches.empty() && first <= stretches.back().second)
            stretches.back().second = std::max(stretches.back().second, last);
        else
            stretches.emplace_back(first, last);
    }
    return stretches;
}

unsigned markColour(Minimap::MarkKind kind) {
    const MarkLook look = lookOf(kind);
    return rgba(look.r, look.g, look.b);
}

void MinimapSources::refresh(const Engine& engine) {
    const bool newScene =
        !searched_ || engine.activeSceneName() != scene_ || engine.sceneFrames() < sceneFrames_;
    sceneFrames_ = engine.sceneFrames();
    if (newScene) {
        scene_ = engine.activeSceneName();
        searched_ = true;
        roads_ = RoadNetwork::find(engine);
        navigator_ = engine.findObjectOfType<RoadNavigator>(true);
        map_ = engine.findObjectOfType<Minimap>();
        hadRoads_ = roads_.alive();
        hadNavigator_ = navigator_.alive();
        return;
    }
    // Within a scene, only what went away is looked for again: a scene without a network or a
    // navigator is not searched every frame for one.
    if (hadRoads_ && !roads_) {
        roads_ = RoadNetwork::find(engine);
        hadRoads_ = roads_.alive();
    }
    if (hadNavigator_ && !navigator_) {
        navigator_ = engine.findObjectOfType<RoadNavigator>(true);
        hadNavigator_ = navigator_.alive();
    }
    const Minimap* map = map_.get();
    if (!map || !map->gameObject().activeInHierarchy()) map_ = engine.findObjectOfType<Minimap>();
}

void drawMinimap(const Engine& engine, ImDrawList& list, float x0, float y0, float x1, float y1,
                 float scale, float time, const MinimapText& text) {
    MinimapSources sources;
    drawMinimap(sources, engine, list, x0, y0, x1, y1, scale, time, text);
}

void drawMinimap(MinimapSources& sources, const Engine& engine, ImDrawList& list, float x0,
                 float y0, float x1, float y1, float scale, float time, const MinimapText& text) {
    const float rounding = 10.0f * scale;
    // The frame drawn last covers the background's edge, which needs no anti-aliased rim.
    const ImDrawListFlags flags = list.Flags;
    list.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), rgba(0.16f, 0.30f, 0.16f, 0.92f), rounding);
    list.Flags = flags;
    sources.refresh(engine);
    const Minimap* map = sources.map();
    const Transform* player = map ? map->player() : nullptr;
    if (map && player) {
        // The map keeps north (+z) up and shows viewSize metres across its shorter side.
        const glm::vec3 centre = player->position();
        const float pixelsPerMetre = std::min(x1 - x0, y1 - y0) / std::max(map->viewSize, 1.0f);
        const ImVec2 mid((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
        auto toMap = [&](const glm::vec3& p) {
            return ImVec2(mid.x + (p.x - centre.x) * pixelsPerMetre,
                          mid.y - (p.z - centre.z) * pixelsPerMetre);
        };
        // A point kept inside the map, margin pixels from its edge; true when it had to move.
        auto clampToMap = [&](ImVec2& p, float margin) {
            const ImVec2 was = p;
            p.x = std::clamp(p.x, x0 + margin, x1 - margin);
            p.y = std::clamp(p.y, y0 + margin, y1 - margin);
            return p.x != was.x || p.y != was.y;
        };
        list.PushClipRect(ImVec2(x0, y0), ImVec2(x1, y1), true);
        if (const RoadNetwork* roads = sources.roads()) {
            const RoadGraph& g = roads->graph;
            // Each road along its centre line (round its bends), as wide as it is.
            // Only the stretches near the map are drawn: the rest would be clipped away.
            std::vector<glm::vec2> points;
            std::vector<ImVec2> drawn;
            for (std::size_t r = 0; r < g.roads().size(); ++r) {
                const int road = static_cast<int>(r);
                points.clear();
                drawn.clear();
                for (const Vector3& p : g.centreLine(road)) {
                    drawn.push_back(toMap(p));
                    points.emplace_back(drawn.back().x, drawn.back().y);
                }
                const float thickness = std::max(g.width(road) * pixelsPerMetre, 3.0f * scale);
                for (const auto& [first, last] :
                     stretchesNear(points, x0, y0, x1, y1, thickness * 0.5f + 2.0f))
                    list.AddPolyline(drawn.data() + first, last - first + 1,
                                     rgba(0.55f, 0.55f, 0.58f), 0, thickness);
            }
        }
        const std::vector<Vector3>& route = map->route();
        if (route.size() >= 2) {
            std::vector<ImVec2> points;
            points.reserve(route.size());
            for (const Vector3& p : route) points.push_back(toMap(p));
            list.AddPolyline(points.data(), static_cast<int>(points.size()),
                             rgba(0.2f, 0.85f, 1.0f), 0, 3.0f * scale);
        }
        // The places, the objective last so that it stands on top; one out of view sits small
        // at the edge, the way it lies.
        const Minimap::Mark* objective = map->objective();
        const float radius = 9.0f * scale;
        auto drawMark = [&](const Minimap::Mark& m) {
            ImVec2 at = toMap(m.position);
            const bool away = clampToMap(at, radius * 0.7f);
            const MarkLook look = lookOf(m.kind);
            const float r = away ? radius * 0.6f : radius;
            if (m.objective) {
                const float pulse = r + (3.0f + 2.0f * std::sin(time * 4.0f)) * scale;
                list.AddCircle(at, pulse, rgba(1, 1, 1), circleSegments(pulse), 2.0f * scale);
            }
            list.AddCircleFilled(at, r, markColour(m.kind), circleSegments(r));
            list.AddCircle(at, r, rgba(0.05f, 0.05f, 0.05f, 0.8f), circleSegments(r), 1.2f * scale);
            if (!away)
                text(look.letter, at.x - r, at.y - r, at.x + r, at.y + r, r * 1.3f, rgba(1, 1, 1),
                     true);
        };
        for (const Minimap::Mark& m : map->marks())
            if (!m.objective) drawMark(m);
        if (objective) drawMark(*objective);

        // Without marks (a scene without a guide), the navigator's goal alone.
        const RoadNavigator* navigator = sources.navigator();
        if (!objective && navigator && navigator->hasTarget()) {
            ImVec2 goal = toMap(navigator->goal());
            clampToMap(goal, 6 * scale);
            const float pulse = 5.0f + 2.0f * std::sin(time * 4.0f);
            list.AddCircleFilled(goal, pulse * scale, rgba(0.3f, 1.0f, 0.4f),
                                 circleSegments(pulse * scale));
            list.AddCircle(goal, (pulse + 2.0f) * scale, rgba(1, 1, 1),
                           circleSegments((pulse + 2.0f) * scale), 1.5f * scale);
        }
        // The bus: an arrow along its heading.
        const glm::vec3 f = player->forward();
        glm::vec2 d(f.x, -f.z);
        d = glm::length(d) > 1e-4f ? glm::normalize(d) : glm::vec2(0, -1);
        arrowHead(list, mid, d, 8.0f * scale, 0.7f, 0.6f, rgba(1.0f, 0.85f, 0.2f));
        list.PopClipRect();

        // The way to go along the route, turned to the bus's heading, with what lies there and
        // how far along the roads.
        if (navigator && navigator->hasTarget()) {
            const glm::vec3 way = navigator->routeDirectionFrom(player->position());
            const float heading = std::atan2(f.x, f.z);
            const float bearing = std::atan2(way.x, way.z) - heading;
            const ImVec2 c(x0 + 22.0f * scale, y0 + 22.0f * scale);
            list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + 44.0f * scale),
                               rgba(0.05f, 0.07f, 0.12f, 0.8f), 10.0f * scale,
                               ImDrawFlags_RoundCornersTop);
            arrowHead(list, c, glm::vec2(std::sin(bearing), -std::cos(bearing)), 16.0f * scale,
                      0.6f, 0.7f, rgba(0.3f, 1.0f, 0.45f));
            std::string caption = distanceText(navigator->routeDistanceFrom(player->position()));
            if (objective) caption = std::string(Minimap::nameOf(objective->kind)) + " " + caption;
            text(caption, x0 + 46.0f * scale, y0 + 2.0f * scale, x1 - 6.0f * scale,
                 y0 + 42.0f * scale, 26.0f * scale, rgba(1, 1, 1), false);
        }
    }
    list.AddRect(ImVec2(x0, y0), ImVec2(x1, y1), rgba(1, 1, 1, 0.7f), rounding, 0, 2.0f * scale);
}

}  // namespace corvel::window
