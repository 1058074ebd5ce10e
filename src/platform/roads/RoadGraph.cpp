#include "platform/roads/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "platform/core/GameError.h"

namespace corvel {

namespace {

Vector3 flat(const Vector3& v) {
    return {v.x, 0.0f, v.z};
}

// The right-hand side of a direction on the ground (x right, z forward).
Vector3 rightOf(const Vector3& direction) {
    const Vector3 d = glm::normalize(flat(direction));
    return {d.z, 0.0f, -d.x};
}

// Where two ground lines p + s*d and q + t*e cross; p when they are parallel.
Vector3 crossing(const Vector3& p, const Vector3& d, const Vector3& q, const Vector3& e) {
    const float denominator = d.x * e.z - d.z * e.x;
    if (std::fabs(denominator) < 1e-6f) return p;
    const float s = ((q.x - p.x) * e.z - (q.z - p.z) * e.x) / denominator;
    return p + d * s;
}

}  // namespace

int RoadGraph::addNode(const std::string& name, const Vector3& position) {
    nodes_.push_back({name, flat(position), {}});
    return static_cast<int>(nodes_.size()) - 1;
}

void RoadGraph::addRoad(int a, int b) {
    (void)at(nodes_, a);
    (void)at(nodes_, b);
    if (a == b) throw GameError("a road must join two different crossings");
    roads_.push_back({a, b});
    nodes_[static_cast<std::size_t>(a)].roads.push_back(static_cast<int>(roads_.size()) - 1);
    nodes_[static_cast<std::size_t>(b)].roads.push_back(static_cast<int>(roads_.size()) - 1);
}

int RoadGraph::findNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const Vector3& RoadGraph::nodePosition(int node) const {
    return at(nodes_, node).position;
}

RoadGraph::Spot RoadGraph::nearest(const Vector3& point) const {
    Spot best;
    float bestDistance = std::numeric_limits<float>::max();
    const Vector3 p = flat(point);
    for (std::size_t r = 0; r < roads_.size(); ++r) {
        const Vector3 a = nodes_[static_cast<std::size_t>(roads_[r].a)].position;
        const Vector3 b = nodes_[static_cast<std::size_t>(roads_[r].b)].position;
        const Vector3 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        const float d = glm::length(p - (a + ab * t));
        if (d < bestDistance) {
            bestDistance = d;
            best = {static_cast<int>(r), t, d};
        }
    }
    return best;
}

Vector3 RoadGraph::lanePoint(const Vector3& a, const Vector3& b, const Vector3& onCentre) const {
    return onCentre + rightOf(b - a) * laneOffset_;
}

// The lane point where the lane from->via meets the lane via->to; a loop round the end of a
// dead-end road.
void RoadGraph::appendCorner(std::vector<Vector3>& points, int from, int via, int to) const {
    const Vector3 a = nodes_[static_cast<std::size_t>(from)].position;
    const Vector3 v = nodes_[static_cast<std::size_t>(via)].position;
    const Vector3 c = nodes_[static_cast<std::size_t>(to)].position;
    if (from == to) {
        // Turn round at a road's end: a wide loop round the end, out to the right and back on
        // the other lane, wide enough for a bus's turning circle.
        const Vector3 d = glm::normalize(v - a);
        const Vector3 r = rightOf(d);
        const float radius = std::max(9.0f, laneOffset_ * 3.0f);
        points.push_back(v - d * radius + r * laneOffset_);
        for (int i = 0; i <= 8; ++i) {
            const float angle = math::kPi * static_cast<float>(i) / 8.0f;
            points.push_back(v + r * (radius * std::cos(angle)) + d * (radius * std::sin(angle)));
        }
        points.push_back(v - d * radius - r * laneOffset_);
        return;
    }
    const Vector3 d1 = glm::normalize(v - a);
    const Vector3 d2 = glm::normalize(c - v);
    // Both lane lines are taken at the crossing itself, so that going straight on (parallel
    // lanes) gives the lane point at the crossing.
    const Vector3 p1 = v + rightOf(d1) * laneOffset_;
    const Vector3 p2 = v + rightOf(d2) * laneOffset_;
    points.push_back(crossing(p1, d1, p2, d2));
}

std::vector<Vector3> RoadGraph::route(const Vector3& from, const Vector3& heading,
                                      const Vector3& to) const {
    if (roads_.empty()) return {};
    const Spot start = nearest(from);
    const Spot goal = nearest(to);
    const Road& sr = roads_[static_cast<std::size_t>(start.road)];
    const Road& gr = roads_[static_cast<std::size_t>(goal.road)];
    const Vector3 sa = nodes_[static_cast<std::size_t>(sr.a)].position;
    const Vector3 sb = nodes_[static_cast<std::size_t>(sr.b)].position;
    const Vector3 ga = nodes_[static_cast<std::size_t>(gr.a)].position;
    const Vector3 gb = nodes_[static_cast<std::size_t>(gr.b)].position;

    // The vehicle drives on along its road towards the end it faces.
    const bool towardsB = glm::dot(flat(heading), sb - sa) >= 0.0f;
    const int ahead = towardsB ? sr.b : sr.a;
    const int behind = towardsB ? sr.a : sr.b;
    const Vector3 startOnCentre = sa + (sb - sa) * start.along;
    const Vector3 goalOnCentre = ga + (gb - ga) * goal.along;

    // The goal straight ahead on the same road.
    if (start.road == goal.road) {
        const float s = towardsB ? start.along : 1.0f - start.along;
        const float g = towardsB ? goal.along : 1.0f - goal.along;
        if (g >= s) {
            const Vector3 a = nodes_[static_cast<std::size_t>(behind)].position;
            const Vector3 b = nodes_[static_cast<std::size_t>(ahead)].position;
            return {lanePoint(a, b, startOnCentre), lanePoint(a, b, goalOnCentre)};
        }
    }

    // Shortest way over the roads driven in a direction: a state is a road entered from one end,
    // so that a crossing can be passed twice (once going out, once coming back from a dead-end
    // loop or round a block) and the way a crossing was reached decides where it may lead.
    // Directed road e is road e / 2, from a to b when e is even and from b to a when it is odd.
    auto tailOf = [&](int e) {
        const Road& r = roads_[static_cast<std::size_t>(e / 2)];
        return e % 2 == 0 ? r.a : r.b;
    };
    auto headOf = [&](int e) {
        const Road& r = roads_[static_cast<std::size_t>(e / 2)];
        return e % 2 == 0 ? r.b : r.a;
    };
    // The directed road that leaves node along road roadIndex.
    auto leaving = [&](int roadIndex, int node) {
        return roadIndex * 2 + (roads_[static_cast<std::size_t>(roadIndex)].a == node ? 0 : 1);
    };
    auto isDeadEnd = [&](int node) {
        return nodes_[static_cast<std::size_t>(node)].roads.size() == 1;
    };
    auto roadLength = [&](int e) {
        return glm::length(nodes_[static_cast<std::size_t>(headOf(e))].position -
                           nodes_[static_cast<std::size_t>(tailOf(e))].position);
    };
    const float kNever = std::numeric_limits<float>::max();
    const std::size_t m = roads_.size() * 2;
    std::vector<float> cost(m, kNever);  // to the far end of the directed road
    std::vector<int> previous(m, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const int startEdge = start.road * 2 + (towardsB ? 0 : 1);
    const float firstLeg =
        glm::length(nodes_[static_cast<std::size_t>(ahead)].position - startOnCentre);
    cost[static_cast<std::size_t>(startEdge)] = firstLeg;
    open.push({firstLeg, startEdge});
    while (!open.empty()) {
        auto [c, e] = open.top();
        open.pop();
        if (c > cost[static_cast<std::size_t>(e)]) continue;
        const int node = headOf(e);
        for (int roadIndex : nodes_[static_cast<std::size_t>(node)].roads) {
            const int next = leaving(roadIndex, node);
            // No turning back along the road just driven, except at a dead end.
            if (next == (e ^ 1) && !isDeadEnd(node)) continue;
            const float total = c + roadLength(next);
            if (total < cost[static_cast<std::size_t>(next)]) {
                cost[static_cast<std::size_t>(next)] = total;
                previous[static_cast<std::size_t>(next)] = e;
                open.push({total, next});
            }
        }
    }

    // The last leg enters the goal's road at one end and drives along it to the goal; the road
    // that led to that end must allow the turn onto it (no turning on the spot but at a dead end).
    int arriving = -1;
    int finalRoad = -1;
    float best = kNever;
    for (int f = goal.road * 2; f <= goal.road * 2 + 1; ++f) {
        const int entryNode = tailOf(f);
        const float along =
            glm::length(goalOnCentre - nodes_[static_cast<std::size_t>(entryNode)].position);
        for (int roadIndex : nodes_[static_cast<std::size_t>(entryNode)].roads) {
            const int edge = leaving(roadIndex, entryNode) ^ 1;  // the road driven into entryNode
            const float reached = cost[static_cast<std::size_t>(edge)];
            if (reached == kNever || (edge == (f ^ 1) && !isDeadEnd(entryNode))) continue;
            if (reached + along < best) {
                best = reached + along;
                arriving = edge;
                finalRoad = f;
            }
        }
    }
    if (arriving < 0) return {};
    const int entry = tailOf(finalRoad);
    const int exit = headOf(finalRoad);

    // Crossings in driving order, from the start road's far end to the goal road's entry.
    std::vector<int> path;
    for (int e = arriving; e >= 0; e = previous[static_cast<std::size_t>(e)]) {
        path.push_back(headOf(e));
        if (path.size() > m) return {};
    }
    std::reverse(path.begin(), path.end());

    std::vector<Vector3> points;
    const Vector3 b0 = nodes_[static_cast<std::size_t>(ahead)].position;
    points.push_back(
        lanePoint(nodes_[static_cast<std::size_t>(behind)].position, b0, startOnCentre));
    // Each crossing: the corner between the lane arriving and the lane leaving.
    std::vector<int> sequence;
    sequence.push_back(behind);
    sequence.insert(sequence.end(), path.begin(), path.end());
    sequence.push_back(exit);
    for (std::size_t i = 1; i + 1 < sequence.size(); ++i)
        appendCorner(points, sequence[i - 1], sequence[i], sequence[i + 1]);
    points.push_back(lanePoint(nodes_[static_cast<std::size_t>(entry)].position,
                               nodes_[static_cast<std::size_t>(exit)].position, goalOnCentre));
    return points;
}

float RoadGraph::length(const std::vector<Vector3>& points) {
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    return total;
}

}  // namespace corvel
