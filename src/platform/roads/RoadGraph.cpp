#include "platform/roads/RoadGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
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

std::vector<Vector3> RoadGraph::centreLine(int road) const {
    const Road& r = at(roads_, road);
    return {position(r.a), position(r.b)};
}

int RoadGraph::lanesEachWay(int road) const {
    (void)at(roads_, road);
    return 1;
}

float RoadGraph::laneCentre(int road, int lane) const {
    (void)lanesEachWay(road);
    return laneOffset_ + 2.0f * laneOffset_ * static_cast<float>(std::max(lane, 0));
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

std::optional<RoadGraph::LaneSpot> RoadGraph::nearestLane(const Vector3& point) const {
    const Spot spot = nearest(point);
    if (spot.road < 0) return std::nullopt;
    const Road& road = roads_[static_cast<std::size_t>(spot.road)];
    const Vector3 a = nodes_[static_cast<std::size_t>(road.a)].position;
    const Vector3 b = nodes_[static_cast<std::size_t>(road.b)].position;
    const Vector3 centre = a + (b - a) * spot.along;
    const Vector3 right = rightOf(b - a);
    // On the right of a to b the traffic runs towards b, on the left towards a.
    const bool rightSide = glm::dot(flat(point) - flat(centre), right) >= 0.0f;
    LaneSpot lane;
    lane.position = centre + right * (rightSide ? laneOffset_ : -laneOffset_);
    lane.forward = glm::normalize(flat(rightSide ? b - a : a - b));
    return lane;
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

// Where a route starts and ends: the spots on the start and goal roads, and which way along its
// road the vehicle drives on (towards the end it faces).
struct RoadGraph::Ends {
    Spot start;
    Spot goal;
    bool towardsB = true;
    int ahead = -1;   // the start road's end the vehicle faces
    int behind = -1;  // the one behind it
    Vector3 startOnCentre{0.0f};
    Vector3 goalOnCentre{0.0f};
};

std::vector<Vector3> RoadGraph::route(const Vector3& from, const Vector3& heading,
                                      const Vector3& to) const {
    if (roads_.empty()) return {};
    const Ends ends = endsOf(from, heading, to);
    if (auto straight = straightAhead(ends)) return *straight;

    std::vector<int> previous;
    const std::vector<float> cost = costsFrom(ends, previous);
    const Arrival arrival = lastLeg(cost, ends);
    if (arrival.arriving < 0) return {};
    const std::vector<int> path = crossingsTo(arrival.arriving, previous);
    if (path.empty()) return {};
    return lanePoints(ends, path, arrival.goalEdge);
}

RoadGraph::Ends RoadGraph::endsOf(const Vector3& from, const Vector3& heading,
                                  const Vector3& to) const {
    Ends ends;
    ends.start = nearest(from);
    ends.goal = nearest(to);
    const Road& sr = roads_[static_cast<std::size_t>(ends.start.road)];
    const Road& gr = roads_[static_cast<std::size_t>(ends.goal.road)];
    const Vector3 sa = position(sr.a);
    const Vector3 sb = position(sr.b);
    const Vector3 ga = position(gr.a);
    const Vector3 gb = position(gr.b);
    ends.towardsB = glm::dot(flat(heading), sb - sa) >= 0.0f;
    ends.ahead = ends.towardsB ? sr.b : sr.a;
    ends.behind = ends.towardsB ? sr.a : sr.b;
    ends.startOnCentre = sa + (sb - sa) * ends.start.along;
    ends.goalOnCentre = ga + (gb - ga) * ends.goal.along;
    return ends;
}

// The goal straight ahead on the start's own road: two lane points; nothing when it lies behind.
std::optional<std::vector<Vector3>> RoadGraph::straightAhead(const Ends& ends) const {
    if (ends.start.road != ends.goal.road) return std::nullopt;
    const float s = ends.towardsB ? ends.start.along : 1.0f - ends.start.along;
    const float g = ends.towardsB ? ends.goal.along : 1.0f - ends.goal.along;
    if (g < s) return std::nullopt;
    const Vector3 a = position(ends.behind);
    const Vector3 b = position(ends.ahead);
    return std::vector<Vector3>{lanePoint(a, b, ends.startOnCentre),
                                lanePoint(a, b, ends.goalOnCentre)};
}

// Shortest way over the roads driven in a direction: a state is a road entered from one end, so
// that a crossing can be passed twice (once going out, once coming back from a dead-end loop or
// round a block) and the way a crossing was reached decides where it may lead. The cost of a
// directed road is the distance to its far end; previous gives the directed road driven before.
std::vector<float> RoadGraph::costsFrom(const Ends& ends, std::vector<int>& previous) const {
    const std::size_t m = roads_.size() * 2;
    std::vector<float> cost(m, kNever);
    previous.assign(m, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const int startEdge = ends.start.road * 2 + (ends.towardsB ? 0 : 1);
    const float firstLeg = glm::length(position(ends.ahead) - ends.startOnCentre);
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
    return cost;
}

// The last leg enters the goal's road at one end and drives along it to the goal; the road that
// led to that end must allow the turn onto it (no turning on the spot but at a dead end).
RoadGraph::Arrival RoadGraph::lastLeg(const std::vector<float>& cost, const Ends& ends) const {
    Arrival found;
    float best = kNever;
    for (int f = ends.goal.road * 2; f <= ends.goal.road * 2 + 1; ++f) {
        const int entryNode = tailOf(f);
        const float along = glm::length(ends.goalOnCentre - position(entryNode));
        for (int roadIndex : nodes_[static_cast<std::size_t>(entryNode)].roads) {
            const int edge = leaving(roadIndex, entryNode) ^ 1;  // the road driven into entryNode
            const float reached = cost[static_cast<std::size_t>(edge)];
            if (reached == kNever || (edge == (f ^ 1) && !isDeadEnd(entryNode))) continue;
            if (reached + along < best) {
                best = reached + along;
                found = {edge, f};
            }
        }
    }
    return found;
}

// Crossings in driving order, from the start road's far end to the goal road's entry; empty when
// the chain of previous roads does not end (it always does for costs from costsFrom).
std::vector<int> RoadGraph::crossingsTo(int arriving, const std::vector<int>& previous) const {
    std::vector<int> path;
    for (int e = arriving; e >= 0; e = previous[static_cast<std::size_t>(e)]) {
        path.push_back(headOf(e));
        if (path.size() > previous.size()) return {};
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The lane points of the route: the start beside the vehicle, the corner at each crossing
// between the lane arriving and the lane leaving, and the goal beside its road.
std::vector<Vector3> RoadGraph::lanePoints(const Ends& ends, const std::vector<int>& path,
                                           int goalEdge) const {
    const int entry = tailOf(goalEdge);
    const int exit = headOf(goalEdge);
    std::vector<Vector3> points;
    points.push_back(lanePoint(position(ends.behind), position(ends.ahead), ends.startOnCentre));
    std::vector<int> sequence;
    sequence.push_back(ends.behind);
    sequence.insert(sequence.end(), path.begin(), path.end());
    sequence.push_back(exit);
    for (std::size_t i = 1; i + 1 < sequence.size(); ++i)
        appendCorner(points, sequence[i - 1], sequence[i], sequence[i + 1]);
    points.push_back(lanePoint(position(entry), position(exit), ends.goalOnCentre));
    return points;
}

// Directed road e is road e / 2, from a to b when e is even and from b to a when it is odd.
int RoadGraph::tailOf(int e) const {
    const Road& r = roads_[static_cast<std::size_t>(e / 2)];
    return e % 2 == 0 ? r.a : r.b;
}

int RoadGraph::headOf(int e) const {
    const Road& r = roads_[static_cast<std::size_t>(e / 2)];
    return e % 2 == 0 ? r.b : r.a;
}

int RoadGraph::leaving(int roadIndex, int node) const {
    return roadIndex * 2 + (roads_[static_cast<std::size_t>(roadIndex)].a == node ? 0 : 1);
}

bool RoadGraph::isDeadEnd(int node) const {
    return nodes_[static_cast<std::size_t>(node)].roads.size() == 1;
}

float RoadGraph::roadLength(int e) const {
    return glm::length(position(headOf(e)) - position(tailOf(e)));
}

const Vector3& RoadGraph::position(int node) const {
    return nodes_[static_cast<std::size_t>(node)].position;
}

float RoadGraph::length(const std::vector<Vector3>& points) {
    float total = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    return total;
}

}  // namespace corvel
