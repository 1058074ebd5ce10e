#include "RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "GameError.h"

namespace corvel {

namespace {

Vector3 flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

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

const Vector3& RoadGraph::nodePosition(int node) const { return at(nodes_, node).position; }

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

std::vector<Vector3> RoadGraph::route(const Vector3& from, const Vector3& heading, const Vector3& to) const {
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

    // Shortest way over the crossings, from the end ahead to either end of the goal's road,
    // remembering which road led into each crossing.
    const std::size_t n = nodes_.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> previous(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const float firstLeg = glm::length(nodes_[static_cast<std::size_t>(ahead)].position - startOnCentre);
    cost[static_cast<std::size_t>(ahead)] = firstLeg;
    previous[static_cast<std::size_t>(ahead)] = behind;
    open.push({firstLeg, ahead});
    while (!open.empty()) {
        auto [c, node] = open.top();
        open.pop();
        if (c > cost[static_cast<std::size_t>(node)]) continue;
        for (int roadIndex : nodes_[static_cast<std::size_t>(node)].roads) {
            const Road& road = roads_[static_cast<std::size_t>(roadIndex)];
            const int next = road.a == node ? road.b : road.a;
            const bool deadEnd = nodes_[static_cast<std::size_t>(node)].roads.size() == 1;
            // No turning back along the road just driven, except at a dead end.
            if (next == previous[static_cast<std::size_t>(node)] && !deadEnd) continue;
            const float step = glm::length(nodes_[static_cast<std::size_t>(next)].position -
                                           nodes_[static_cast<std::size_t>(node)].position);
            if (c + step < cost[static_cast<std::size_t>(next)]) {
                cost[static_cast<std::size_t>(next)] = c + step;
                previous[static_cast<std::size_t>(next)] = node;
                open.push({c + step, next});
            }
        }
    }

    // Enter the goal's road from whichever end is cheaper to reach, counting the way along it.
    const float toGoalFromA = glm::length(goalOnCentre - ga);
    const float toGoalFromB = glm::length(goalOnCentre - gb);
    const float viaA = cost[static_cast<std::size_t>(gr.a)] + toGoalFromA;
    const float viaB = cost[static_cast<std::size_t>(gr.b)] + toGoalFromB;
    const float kNever = std::numeric_limits<float>::max();
    // Entering the goal's road at a crossing just reached along that same road would be a turn
    // on the spot; only a dead end allows it.
    auto usable = [&](int entryNode, int exitNode, float via) {
        if (cost[static_cast<std::size_t>(entryNode)] == kNever) return kNever;
        const bool deadEnd = nodes_[static_cast<std::size_t>(entryNode)].roads.size() == 1;
        if (previous[static_cast<std::size_t>(entryNode)] == exitNode && !deadEnd) return kNever;
        return via;
    };
    const float costA = usable(gr.a, gr.b, viaA);
    const float costB = usable(gr.b, gr.a, viaB);
    if (costA == kNever && costB == kNever) return {};
    const bool enterFromA = costA <= costB;
    const int entry = enterFromA ? gr.a : gr.b;
    const int exit = enterFromA ? gr.b : gr.a;

    // Crossings in driving order, from the start road's far end to the goal road's entry.
    std::vector<int> path;
    for (int node = entry;; node = previous[static_cast<std::size_t>(node)]) {
        path.push_back(node);
        if (node == ahead || path.size() > n) break;
    }
    if (path.back() != ahead) return {};
    std::reverse(path.begin(), path.end());

    std::vector<Vector3> points;
    const Vector3 b0 = nodes_[static_cast<std::size_t>(ahead)].position;
    points.push_back(lanePoint(nodes_[static_cast<std::size_t>(behind)].position, b0, startOnCentre));
    // Each crossing: the corner between the lane arriving and the lane leaving.
    std::vector<int> sequence;
    sequence.push_back(behind);
    sequence.insert(sequence.end(), path.begin(), path.end());
    sequence.push_back(exit);
    for (std::size_t i = 1; i + 1 < sequence.size(); ++i) appendCorner(points, sequence[i - 1], sequence[i], sequence[i + 1]);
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
