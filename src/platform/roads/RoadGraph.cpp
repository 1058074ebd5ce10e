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
    addRoad(a, b, {}, 1);
}

namespace {

// The centre line through a, round the bends and on to b: each bend is rounded by a quadratic
// curve from the middle of the leg before it (a itself for the first) to the middle of the leg
// after it (b for the last), so that the line is smooth where the curves meet.
std::vector<Vector3> bendingLine(const Vector3& a, const std::vector<Vector3>& bends,
                                 const Vector3& b) {
    std::vector<Vector3> control{a};
    for (const Vector3& p : bends) control.push_back(flat(p));
    control.push_back(b);
    std::vector<Vector3> line{a};
    for (std::size_t i = 1; i + 1 < control.size(); ++i) {
        const Vector3 q = i == 1 ? control[0] : (control[i - 1] + control[i]) * 0.5f;
        const Vector3 r =
            i + 2 == control.size() ? control[i + 1] : (control[i] + control[i + 1]) * 0.5f;
        const float span = glm::length(control[i] - q) + glm::length(r - control[i]);
        // A point every 8 m or so: smooth enough to drive and to draw.
        const int steps = std::clamp(static_cast<int>(span / 8.0f), 4, 32);
        for (int k = 1; k <= steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            const float u = 1.0f - t;
            line.push_back(q * (u * u) + control[i] * (2.0f * u * t) + r * (t * t));
        }
    }
    line.push_back(b);
    // Points that fall together (a bend on an end, two equal bends) would give no direction.
    std::vector<Vector3> kept{line.front()};
    for (std::size_t i = 1; i < line.size(); ++i)
        if (glm::length(line[i] - kept.back()) > 0.05f) kept.push_back(line[i]);
    if (kept.size() < 2) kept.push_back(b);
    kept.back() = b;
    return kept;
}

}  // namespace

void RoadGraph::addRoad(int a, int b, const std::vector<Vector3>& bends, int lanesEachWay) {
    (void)at(nodes_, a);
    (void)at(nodes_, b);
    if (a == b) throw GameError("a road must join two different crossings");
    if (lanesEachWay < 1 || lanesEachWay > 4)
        throw GameError("a road has from 1 to 4 lanes each way");
    RoadShape shape;
    shape.line = bendingLine(position(a), bends, position(b));
    shape.lanes = lanesEachWay;
    shape.at.push_back(0.0f);
    for (std::size_t i = 1; i < shape.line.size(); ++i)
        shape.at.push_back(shape.at.back() + glm::length(shape.line[i] - shape.line[i - 1]));
    if (shape.at.back() <= 0.0f) throw GameError("a road must have a length");
    shape.lowX = shape.highX = shape.line.front().x;
    shape.lowZ = shape.highZ = shape.line.front().z;
    for (const Vector3& p : shape.line) {
        shape.lowX = std::min(shape.lowX, p.x);
        shape.highX = std::max(shape.highX, p.x);
        shape.lowZ = std::min(shape.lowZ, p.z);
        shape.highZ = std::max(shape.highZ, p.z);
    }
    roads_.push_back({a, b});
    shapes_.push_back(std::move(shape));
    nodes_[static_cast<std::size_t>(a)].roads.push_back(static_cast<int>(roads_.size()) - 1);
    nodes_[static_cast<std::size_t>(b)].roads.push_back(static_cast<int>(roads_.size()) - 1);
}

int RoadGraph::findNode(const std::string& name) const {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const District* RoadGraph::districtAt(const Vector3& point) const {
    for (const District& d : districts_)
        if (d.holds(point)) return &d;
    return nullptr;
}

const Vector3& RoadGraph::nodePosition(int node) const {
    return at(nodes_, node).position;
}

std::vector<Vector3> RoadGraph::centreLine(int road) const {
    return at(shapes_, road).line;
}

int RoadGraph::lanesEachWay(int road) const {
    return at(shapes_, road).lanes;
}

float RoadGraph::laneCentre(int road, int lane) const {
    const int last = lanesEachWay(road) - 1;
    return laneOffset_ + 2.0f * laneOffset_ * static_cast<float>(std::clamp(lane, 0, last));
}

float RoadGraph::width(int road) const {
    return streetWidth_ + 4.0f * laneOffset_ * static_cast<float>(lanesEachWay(road) - 1);
}

float RoadGraph::roadLength(int road) const {
    return at(shapes_, road).at.back();
}

RoadGraph::Along RoadGraph::locate(const RoadShape& shape, float along) const {
    const float metres = std::clamp(along, 0.0f, 1.0f) * shape.at.back();
    // The segment whose start lies at or before the point; the last one for the far end.
    const auto next = std::upper_bound(shape.at.begin(), shape.at.end(), metres);
    std::size_t segment = static_cast<std::size_t>(std::distance(shape.at.begin(), next));
    segment = std::clamp<std::size_t>(segment, 1, shape.line.size() - 1) - 1;
    return {segment, metres - shape.at[segment]};
}

Vector3 RoadGraph::centreAt(int road, float along) const {
    const RoadShape& shape = at(shapes_, road);
    const Along where = locate(shape, along);
    return shape.line[where.segment] + directionAt(road, along) * where.metres;
}

Vector3 RoadGraph::directionAt(int road, float along) const {
    const RoadShape& shape = at(shapes_, road);
    const Along where = locate(shape, along);
    return glm::normalize(shape.line[where.segment + 1] - shape.line[where.segment]);
}

RoadGraph::Spot RoadGraph::nearest(const Vector3& point) const {
    Spot best;
    float bestDistance = std::numeric_limits<float>::max();
    const Vector3 p = flat(point);
    for (std::size_t r = 0; r < shapes_.size(); ++r) {
        const RoadShape& shape = shapes_[r];
        // No point of a road lies nearer than its box; a road whose box lies plainly beyond the
        // nearest found (by more than any rounding of the distances below) cannot come nearer,
        // and an equal distance would not take its place either.
        const float outX = std::max({shape.lowX - p.x, p.x - shape.highX, 0.0f});
        const float outZ = std::max({shape.lowZ - p.z, p.z - shape.highZ, 0.0f});
        const float reach = bestDistance * 1.001f + 1e-3f;
        if (outX * outX + outZ * outZ > reach * reach) continue;
        for (std::size_t i = 0; i + 1 < shape.line.size(); ++i) {
            const Vector3 a = shape.line[i];
            const Vector3 ab = shape.line[i + 1] - a;
            const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            const float d = glm::length(p - (a + ab * t));
            if (d < bestDistance) {
                bestDistance = d;
                const float metres = shape.at[i] + t * (shape.at[i + 1] - shape.at[i]);
                best = {static_cast<int>(r), metres / shape.at.back(), d};
            }
        }
    }
    return best;
}

std::optional<RoadGraph::LaneSpot> RoadGraph::nearestLane(const Vector3& point) const {
    const Spot spot = nearest(point);
    if (spot.road < 0) return std::nullopt;
    const Vector3 centre = centreAt(spot.road, spot.along);
    const Vector3 direction = directionAt(spot.road, spot.along);
    const Vector3 right = rightOf(direction);
    // On the right of a to b the traffic runs towards b, on the left towards a.
    const float across = glm::dot(flat(point) - centre, right);
    const bool rightSide = across >= 0.0f;
    float offset = laneCentre(spot.road, 0);
    for (int lane = 1; lane < lanesEachWay(spot.road); ++lane) {
        const float c = laneCentre(spot.road, lane);
        if (std::fabs(std::fabs(across) - c) < std::fabs(std::fabs(across) - offset)) offset = c;
    }
    LaneSpot lane;
    lane.position = centre + right * (rightSide ? offset : -offset);
    lane.forward = rightSide ? direction : -direction;
    return lane;
}

std::vector<Vector3> RoadGraph::drivenLine(int e) const {
    std::vector<Vector3> line = shapes_[static_cast<std::size_t>(e / 2)].line;
    if (e % 2 == 1) std::reverse(line.begin(), line.end());
    return line;
}

float RoadGraph::routeLane(int roadIndex, int lane) const {
    return laneCentre(roadIndex, lane == kOuterLane ? lanesEachWay(roadIndex) - 1 : lane);
}

void RoadGraph::appendLane(std::vector<Vector3>& points, int e, float from, float to,
                           bool withFirst, bool withLast, int lane) const {
    const std::vector<Vector3> line = drivenLine(e);
    const float offset = routeLane(e / 2, lane);
    const float total = edgeLength(e);
    std::vector<float> metres{0.0f};
    for (std::size_t i = 1; i < line.size(); ++i)
        metres.push_back(metres.back() + glm::length(line[i] - line[i - 1]));
    // The lane point a distance along the driven line.
    auto laneAt = [&](float m) {
        std::size_t i = 0;
        while (i + 2 < line.size() && metres[i + 1] <= m) ++i;
        const Vector3 d = glm::normalize(line[i + 1] - line[i]);
        return line[i] + d * (m - metres[i]) + rightOf(d) * offset;
    };
    const float first = std::clamp(from, 0.0f, 1.0f) * total;
    const float last = std::clamp(to, 0.0f, 1.0f) * total;
    if (withFirst) points.push_back(laneAt(first));
    for (std::size_t k = 1; k + 1 < line.size(); ++k) {
        if (metres[k] <= first + 0.01f || metres[k] >= last - 0.01f) continue;
        // Round a bend on the lane: where the lane lines of the two segments meet.
        const Vector3 d1 = glm::normalize(line[k] - line[k - 1]);
        const Vector3 d2 = glm::normalize(line[k + 1] - line[k]);
        points.push_back(
            crossing(line[k] + rightOf(d1) * offset, d1, line[k] + rightOf(d2) * offset, d2));
    }
    if (withLast) points.push_back(laneAt(last));
}

// The lane point where the lane arriving at a crossing meets the lane leaving it; a loop round
// the end of a dead-end road.
void RoadGraph::appendCorner(std::vector<Vector3>& points, int arriving, int leavingRoad,
                             int lane) const {
    const std::vector<Vector3> in = drivenLine(arriving);
    const Vector3 v = in.back();
    const Vector3 d1 = glm::normalize(in.back() - in[in.size() - 2]);
    const float o1 = routeLane(arriving / 2, lane);
    if (leavingRoad == (arriving ^ 1)) {
        // Turn round at a road's end: a wide loop round the end, out to the right and back on
        // the other lane, wide enough for a bus's turning circle.
        const Vector3 r = rightOf(d1);
        const float radius = std::max(9.0f, o1 * 3.0f);
        points.push_back(v - d1 * radius + r * o1);
        for (int i = 0; i <= 8; ++i) {
            const float angle = math::kPi * static_cast<float>(i) / 8.0f;
            points.push_back(v + r * (radius * std::cos(angle)) + d1 * (radius * std::sin(angle)));
        }
        points.push_back(v - d1 * radius - r * o1);
        return;
    }
    const std::vector<Vector3> out = drivenLine(leavingRoad);
    const Vector3 d2 = glm::normalize(out[1] - out[0]);
    const float o2 = routeLane(leavingRoad / 2, lane);
    // Both lane lines are taken at the crossing itself, so that going straight on (parallel
    // lanes) gives the lane point at the crossing.
    const Vector3 p1 = v + rightOf(d1) * o1;
    const Vector3 p2 = v + rightOf(d2) * o2;
    const Vector3 corner = crossing(p1, d1, p2, d2);
    // Lanes of different widths that meet nearly in line cross far away: the lane point on
    // each side of the crossing instead.
    if (glm::length(corner - v) > 3.0f * std::max(o1, o2) + 6.0f) {
        points.push_back(p1);
        points.push_back(p2);
        return;
    }
    points.push_back(corner);
}

// Where a route starts and ends: the spots on the start and goal roads, and which way along its
// road the vehicle drives on (towards the end it faces).
struct RoadGraph::Ends {
    Spot start;
    Spot goal;
    bool towardsB = true;
    int ahead = -1;   // the start road's end the vehicle faces
    int behind = -1;  // the one behind it
    int startEdge = -1;
    float startFraction = 0.0f;  // how far along the start road, in the way it is driven
    int lane = kOuterLane;       // the lane kept to
};

std::vector<Vector3> RoadGraph::route(const Vector3& from, const Vector3& heading,
                                      const Vector3& to, int lane) const {
    if (roads_.empty()) return {};
    const Ends ends = endsOf(from, heading, to, lane < 0 ? kOuterLane : lane);
    if (auto straight = straightAhead(ends)) return *straight;

    std::vector<int> previous;
    const std::vector<float> cost = costsFrom(ends, previous);
    const Arrival arrival = lastLeg(cost, ends);
    if (arrival.arriving < 0) return {};
    const std::vector<int> driven = roadsTo(arrival.arriving, previous);
    if (driven.empty()) return {};
    return lanePoints(ends, driven, arrival.goalEdge);
}

RoadGraph::Ends RoadGraph::endsOf(const Vector3& from, const Vector3& heading, const Vector3& to,
                                  int lane) const {
    Ends ends;
    ends.lane = lane;
    ends.start = nearest(from);
    ends.goal = nearest(to);
    const Road& sr = roads_[static_cast<std::size_t>(ends.start.road)];
    // The way the vehicle faces along the road where it is, not along the road's ends: on a
    // bend the two differ.
    ends.towardsB = glm::dot(flat(heading), directionAt(ends.start.road, ends.start.along)) >= 0.0f;
    ends.ahead = ends.towardsB ? sr.b : sr.a;
    ends.behind = ends.towardsB ? sr.a : sr.b;
    ends.startEdge = ends.start.road * 2 + (ends.towardsB ? 0 : 1);
    ends.startFraction = ends.towardsB ? ends.start.along : 1.0f - ends.start.along;
    return ends;
}

// The goal straight ahead on the start's own road: its lane from the start to the goal; nothing
// when it lies behind.
std::optional<std::vector<Vector3>> RoadGraph::straightAhead(const Ends& ends) const {
    if (ends.start.road != ends.goal.road) return std::nullopt;
    const float g = ends.towardsB ? ends.goal.along : 1.0f - ends.goal.along;
    if (g < ends.startFraction) return std::nullopt;
    std::vector<Vector3> points;
    appendLane(points, ends.startEdge, ends.startFraction, g, true, true, ends.lane);
    return points;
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
    const float firstLeg = (1.0f - ends.startFraction) * edgeLength(ends.startEdge);
    cost[static_cast<std::size_t>(ends.startEdge)] = firstLeg;
    open.push({firstLeg, ends.startEdge});
    while (!open.empty()) {
        auto [c, e] = open.top();
        open.pop();
        if (c > cost[static_cast<std::size_t>(e)]) continue;
        const int node = headOf(e);
        for (int roadIndex : nodes_[static_cast<std::size_t>(node)].roads) {
            const int next = leaving(roadIndex, node);
            // No turning back along the road just driven, except at a dead end.
            if (next == (e ^ 1) && !isDeadEnd(node)) continue;
            const float total = c + edgeLength(next);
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
        const float fraction = f % 2 == 0 ? ends.goal.along : 1.0f - ends.goal.along;
        const float along = fraction * edgeLength(f);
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

// The directed roads in driving order, from the start road to the one arriving at the goal
// road's entry; empty when the chain of previous roads does not end (it always does for costs
// from costsFrom).
std::vector<int> RoadGraph::roadsTo(int arriving, const std::vector<int>& previous) const {
    std::vector<int> driven;
    for (int e = arriving; e >= 0; e = previous[static_cast<std::size_t>(e)]) {
        driven.push_back(e);
        if (driven.size() > previous.size()) return {};
    }
    std::reverse(driven.begin(), driven.end());
    return driven;
}

// The lane points of the route: the start beside the vehicle, the bends of each road, the corner
// at each crossing between the lane arriving and the lane leaving, and the goal beside its road.
std::vector<Vector3> RoadGraph::lanePoints(const Ends& ends, const std::vector<int>& driven,
                                           int goalEdge) const {
    std::vector<Vector3> points;
    appendLane(points, ends.startEdge, ends.startFraction, 1.0f, true, false, ends.lane);
    for (std::size_t i = 0; i < driven.size(); ++i) {
        if (i > 0) appendLane(points, driven[i], 0.0f, 1.0f, false, false, ends.lane);
        appendCorner(points, driven[i], i + 1 < driven.size() ? driven[i + 1] : goalEdge,
                     ends.lane);
    }
    const float g = goalEdge % 2 == 0 ? ends.goal.along : 1.0f - ends.goal.along;
    appendLane(points, goalEdge, 0.0f, g, false, true, ends.lane);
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

float RoadGraph::edgeLength(int e) const {
    return shapes_[static_cast<std::size_t>(e / 2)].at.back();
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
