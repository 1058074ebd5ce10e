/*
 * Builds the network people walk on from the road graph and a set of keep-out boxes, then answers
 * where a distance along one of its legs lies. The build measures road edges, lays pavements
 * beside the roads, and finally joins pavement ends at junctions with corners and crossings. That
 * order matters: the joins look up end spots recorded by the pavement pass, and a missing spot
 * means no join. Clearance tests read only the shared nearby_ list, so gatherNear has to refill it
 * for the current road or junction first. Legs and spots refer to each other by index, so a spot
 * is added before the leg that ends there.
 */
#include "city/PedestrianPaths.h"

#include <algorithm>
#include <cmath>

#include "city/Ground.h"

namespace corvel {

namespace {

using ground::flat;
using ground::rightOf;
using ground::unitOr;

// A point of a polyline by distance from its start, with the direction of its segment there.
struct LinePoint {
    Vector3 position{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
};
// Uses up the distance segment by segment. A negative distance is clamped to the start of the
// first usable segment, and one past the end to the end of the last segment.
LinePoint alongLine(const std::vector<Vector3>& line, float distance) {
    LinePoint out;
    if (line.empty()) return out;
    out.position = flat(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vector3 a = flat(line[i - 1]);
        const Vector3 b = flat(line[i]);
        const float length = glm::length(b - a);
        // Repeated points have no direction, and dividing by their length would spoil the result.
        if (length < 1e-5f) continue;
        out.direction = (b - a) / length;
        if (distance <= length || i + 1 == line.size()) {
            out.position = a + out.direction * std::clamp(distance, 0.0f, length);
            return out;
        }
        distance -= length;
    }
    return out;
}

// Stores the running distance at each point, starting from 0. Points 4 m and then 6 m apart give
// 0, 4, 10, which segmentAt searches and pointAt interpolates between.
void measure(PedestrianPaths::Leg& leg) {
    leg.along.assign(leg.points.size(), 0.0f);
    for (std::size_t i = 1; i < leg.points.size(); ++i)
        leg.along[i] = leg.along[i - 1] + glm::length(leg.points[i] - leg.points[i - 1]);
}

// Drops points that lie on the straight line between their neighbours.
void simplify(std::vector<Vector3>& points) {
    if (points.size() < 3) return;
    std::vector<Vector3> kept{points.front()};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        // The incoming direction is taken from the last kept point, not the previous one, so a
        // slow curve adds up until a point is kept. The limit is about 0.57 degrees: a half-degree
        // bend is dropped and a one-degree bend stays.
        const Vector3 a = unitOr(points[i] - kept.back(), {0, 0, 1});
        const Vector3 b = unitOr(points[i + 1] - points[i], {0, 0, 1});
        if (glm::dot(a, b) < 0.99995f) kept.push_back(points[i]);
    }
    kept.push_back(points.back());
    points = std::move(kept);
}

}  // namespace

// Measures the offset from the centre along the box's own two axes, so a turned box needs no
// special case. axisX must be of unit length for these to be metres. The margin widens each half
// size, and a point exactly on the widened edge counts as covered.
bool PedestrianPaths::KeepOut::covers(const Vector3& p, float margin) const {
    const Vector3 d = flat(p) - flat(centre);
    const Vector3 across = rightOf(axisX);
    return std::fabs(glm::dot(d, axisX)) <= halfX + margin &&
           std::fabs(glm::dot(d, across)) <= halfZ + margin;
}

// The outermost lane has index lanes - 1; a road reporting no lanes is treated as having one,
// which keeps the index from going negative.
float PedestrianPaths::edgeOf(const RoadGraph& graph, int road, const Settings& settings) {
    const int lanes = std::max(1, graph.lanesEachWay(road));
    return graph.laneCentre(road, lanes - 1) + settings.kerbBeyondLane;
}

// Only as good as the last gatherNear call: a box left out of that list is not noticed, and an
// empty list makes every point clear.
bool PedestrianPaths::clearOf(const Vector3& p, float margin) const {
    for (const KeepOut& k : nearby_)
        if (k.covers(p, margin)) return false;
    return true;
}

// A coarse filter that treats each box as a circle round its corners. Half sizes of 3 and 4 make a
// radius of 5, so with a reach of 10 the box is kept when its centre is less than 15 from the
// line.
void PedestrianPaths::gatherNear(const std::vector<Vector3>& line, float reach) {
    nearby_.clear();
    for (const KeepOut& k : keepOuts_) {
        const float size = std::hypot(k.halfX, k.halfZ) + reach;
        const Vector3 c = flat(k.centre);
        bool near = false;
        for (std::size_t i = 0; i + 1 < line.size() && !near; ++i) {
            const Vector3 a = flat(line[i]);
            const Vector3 ab = flat(line[i + 1]) - a;
            // The nearest point of the segment, as a fraction of its length; the small floor
            // avoids dividing by zero when both ends coincide.
            const float t =
                std::clamp(glm::dot(c - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            near = glm::length(a + ab * t - c) < size;
        }
        // A single point has no segments, so the loop above never runs for it. Junctions are
        // gathered this way.
        if (line.size() == 1) near = glm::length(flat(line.front()) - c) < size;
        if (near) nearby_.push_back(k);
    }
}

int PedestrianPaths::addSpot(const Vector3& position) {
    spots_.push_back({position, {}});
    return static_cast<int>(spots_.size()) - 1;
}

// Enters the leg's index at the spots of both ends, which is what links legs into a network. The
// index is taken before the push, while it still equals the size of the list.
int PedestrianPaths::addLeg(Leg leg) {
    measure(leg);
    const int index = static_cast<int>(legs_.size());
    for (int end : leg.ends)
        if (end >= 0 && static_cast<std::size_t>(end) < spots_.size())
            spots_[static_cast<std::size_t>(end)].legs.push_back(index);
    if (leg.kind == Kind::Pavement) pavementLength_ += leg.length();
    legs_.push_back(std::move(leg));
    return index;
}

void PedestrianPaths::build(const RoadGraph& graph, const std::vector<KeepOut>& keepOuts,
                            const Settings& settings) {
    legs_.clear();
    spots_.clear();
    pavementLength_ = 0.0f;
    keepOuts_ = keepOuts;
    const std::size_t roadCount = graph.roads().size();
    const std::size_t nodeCount = graph.nodeCount();

    // The roads meeting each junction, and how far from its middle the crossings lie: beyond the
    // edge of the widest road there, as the zebras are painted.
    std::vector<std::vector<int>> roadsAt(nodeCount);
    std::vector<float> edge(roadCount, 0.0f);
    std::vector<float> widest(nodeCount, 0.0f);
    for (std::size_t r = 0; r < roadCount; ++r) {
        const RoadGraph::Road& road = graph.roads()[r];
        // A road with an end outside the graph keeps an edge of 0, which makes the pavement pass
        // skip it too.
        if (road.a < 0 || road.b < 0 || static_cast<std::size_t>(road.a) >= nodeCount ||
            static_cast<std::size_t>(road.b) >= nodeCount)
            continue;
        edge[r] = edgeOf(graph, static_cast<int>(r), settings);
        for (int node : {road.a, road.b}) {
            roadsAt[static_cast<std::size_t>(node)].push_back(static_cast<int>(r));
            widest[static_cast<std::size_t>(node)] =
                std::max(widest[static_cast<std::size_t>(node)], edge[r]);
        }
    }
    // How far short of a junction the pavements stop. Two roads meeting only need room for the
    // corner; three or more also need room for the crossings, which run between these same
    // stopping points.
    auto setBack = [&](int node) {
        const std::size_t n = static_cast<std::size_t>(node);
        const std::size_t degree = roadsAt[n].size();
        if (degree <= 1) return 0.0f;  // a dead end: the pavement runs to the road's end
        if (degree == 2) return widest[n] + settings.kerbWidth;
        return widest[n] + settings.crossingBeyond;
    };

    // The spot where each road's pavement on each side reaches each of its ends (-1: it does
    // not, something stands in the way). Sides: +1 right of the way from a to b, -1 left.
    struct EndSpots {
        int spot[2][2] = {{-1, -1}, {-1, -1}};  // [side 0 left, 1 right][end 0 a, 1 b]
    };
    // Filled in only when a pavement reaches the first or last sample of its road, so -1 later
    // rules out corners and crossings there.
    std::vector<EndSpots> ends(roadCount);

    for (std::size_t r = 0; r < roadCount; ++r) {
        const RoadGraph::Road& road = graph.roads()[r];
        if (edge[r] <= 0.0f) continue;
        const std::vector<Vector3> line = graph.centreLine(static_cast<int>(r));
        const float length = RoadGraph::length(line);
        const float from = setBack(road.a);
        const float to = length - setBack(road.b);
        // The two setbacks can use up a short road, even giving a negative length, and then it
        // gets no pavement.
        if (to - from < settings.sampleStep) continue;
        const float walk = edge[r] + settings.pavementOut;
        // The reach covers the furthest detour plus its clearance, so no box that could matter to
        // this road is left out.
        gatherNear(line, walk + settings.maxDetour + settings.keepClear + 1.0f);
        // Rounding up keeps the spacing at or below sampleStep while landing on both ends: 10 m at
        // a step of 4 gives 4 samples, 3.33 m apart.
        const int samples =
            std::max(2, static_cast<int>(std::ceil((to - from) / settings.sampleStep)) + 1);
        const float step = (to - from) / static_cast<float>(samples - 1);
        for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
            const float side = sideIndex == 0 ? -1.0f : 1.0f;
            // How far each sample has to bend out to stay clear (negative: no way round).
            std::vector<float> out(static_cast<std::size_t>(samples), 0.0f);
            std::vector<LinePoint> at(static_cast<std::size_t>(samples));
            for (int i = 0; i < samples; ++i) {
                const LinePoint c = alongLine(line, from + step * static_cast<float>(i));
                at[static_cast<std::size_t>(i)] = c;
                const Vector3 outward = rightOf(c.direction) * side;
                float extra = -1.0f;
                // Tries half-metre offsets outward and takes the first clear one, so the pavement
                // stays as near the road as it can.
                for (float e = 0.0f; e <= settings.maxDetour + 1e-3f; e += 0.5f)
                    if (clearOf(c.position + outward * (walk + e), settings.keepClear)) {
                        extra = e;
                        break;
                    }
                out[static_cast<std::size_t>(i)] = extra;
            }
            // The pavement bends out and back gently (one metre out for two along), not in steps.
            std::vector<float> eased = out;
            // How many samples away a full detour still has an effect. A slope of one half fades 3
            // m over 6 m, which is 3 samples at a step of 2.
            const int reach = static_cast<int>(std::ceil(2.0f * settings.maxDetour / step));
            for (int i = 0; i < samples; ++i) {
                if (out[static_cast<std::size_t>(i)] < 0.0f) continue;
                // Starting from the sample's own offset means easing can only push it further out,
                // up to the largest detour.
                float e = out[static_cast<std::size_t>(i)];
                // Reads the raw offsets, never the eased ones, so the result doesn't depend on the
                // order of samples. A neighbour 4 m away that needs 3 m asks for 3 - 2 = 1 m here.
                for (int j = std::max(0, i - reach); j <= std::min(samples - 1, i + reach); ++j) {
                    const float other = out[static_cast<std::size_t>(j)];
                    if (other > 0.0f)
                        e = std::max(e, other - 0.5f * step * static_cast<float>(std::abs(i - j)));
                }
                eased[static_cast<std::size_t>(i)] = std::min(e, settings.maxDetour);
            }
            std::vector<Vector3> points;
            std::vector<bool> open(static_cast<std::size_t>(samples), false);
            points.resize(static_cast<std::size_t>(samples));
            for (int i = 0; i < samples; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                // A blocked sample keeps a placeholder point, but stays closed, so no run ever
                // includes it.
                if (out[k] < 0.0f) continue;
                const Vector3 outward = rightOf(at[k].direction) * side;
                points[k] = at[k].position + outward * (walk + eased[k]);
                // What the easing brought back towards the road must still be clear of the boxes.
                open[k] = clearOf(points[k], settings.keepClear * 0.5f);
            }
            // Each unbroken run of open samples is a pavement.
            for (int i = 0; i < samples;) {
                if (!open[static_cast<std::size_t>(i)]) {
                    ++i;
                    continue;
                }
                int j = i;
                while (j + 1 < samples && open[static_cast<std::size_t>(j + 1)]) ++j;
                // A lone open sample has no length to walk and is dropped. Of six samples with
                // only index 3 blocked, 0 to 2 and 4 to 5 become two separate pavements.
                if (j > i) {
                    Leg leg;
                    leg.kind = Kind::Pavement;
                    leg.road = static_cast<int>(r);
                    leg.points.assign(points.begin() + i, points.begin() + j + 1);
                    // Simplifying keeps the first and last points, so the spots added next still
                    // lie at the true ends of the run.
                    simplify(leg.points);
                    leg.ends[0] = addSpot(leg.points.front());
                    leg.ends[1] = addSpot(leg.points.back());
                    // A run that stops at an obstacle still gets a spot, but it isn't recorded
                    // here, so no junction connects to it.
                    if (i == 0) ends[r].spot[sideIndex][0] = leg.ends[0];
                    if (j == samples - 1) ends[r].spot[sideIndex][1] = leg.ends[1];
                    addLeg(std::move(leg));
                }
                i = j + 1;
            }
        }
    }

    // A leg's points, checked against the boxes every half metre.
    auto legClear = [&](const std::vector<Vector3>& points) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const float length = glm::length(points[i] - points[i - 1]);
            // Both ends are tested as well as the points between: 1.2 m gives 3 steps of 0.4 m and
            // 4 tests.
            const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.5f)));
            for (int s = 0; s <= steps; ++s) {
                const float t = static_cast<float>(s) / static_cast<float>(steps);
                if (!clearOf(points[i - 1] + (points[i] - points[i - 1]) * t,
                             settings.keepClear * 0.5f))
                    return false;
            }
        }
        return true;
    };

    for (std::size_t n = 0; n < nodeCount; ++n) {
        const std::vector<int>& roads = roadsAt[n];
        if (roads.size() < 2) continue;
        const Vector3 centre = flat(graph.nodePosition(static_cast<int>(n)));
        // A corner point lies at most three pavement distances from the middle, so four takes in
        // the boxes round it.
        gatherNear({centre}, 4.0f * (widest[n] + settings.pavementOut) + settings.keepClear);
        // The roads by the bearing at which they leave the junction, turning right (clockwise
        // seen from above) from +z.
        struct Arm {
            int road;
            int end;  // 0: the road's a is this junction
            Vector3 direction;
            float bearing;
        };
        std::vector<Arm> arms;
        for (int road : roads) {
            const std::vector<Vector3> line = graph.centreLine(road);
            if (line.size() < 2) continue;
            const bool fromA =
                graph.roads()[static_cast<std::size_t>(road)].a == static_cast<int>(n);
            // The road's neighbouring point on the side of this junction gives the way it leaves,
            // even if it curves later.
            const Vector3 next = fromA ? line[1] : line[line.size() - 2];
            const Vector3 d = unitOr(flat(next) - centre, {0, 0, 1});
            arms.push_back({road, fromA ? 0 : 1, d, std::atan2(d.x, d.z)});
        }
        std::sort(arms.begin(), arms.end(),
                  [](const Arm& x, const Arm& y) { return x.bearing < y.bearing; });
        // The side (0 left, 1 right of a to b) that lies to the right of an arm looking out.
        auto rightSide = [](const Arm& arm) { return arm.end == 0 ? 1 : 0; };
        auto spotOf = [&](const Arm& arm, int side) {
            return ends[static_cast<std::size_t>(arm.road)]
                .spot[side][static_cast<std::size_t>(arm.end)];
        };

        // Corners: between each arm's right-hand pavement and the next arm's left-hand one.
        for (std::size_t i = 0; i < arms.size(); ++i) {
            const Arm& first = arms[i];
            // The modulo pairs the last arm with the first. With two arms, this makes one corner
            // on each side of the road.
            const Arm& second = arms[(i + 1) % arms.size()];
            // Looking out from the junction, the right side of one arm and the left side of the
            // next face the same block, so joining them crosses no road.
            const int a = spotOf(first, rightSide(first));
            const int b = spotOf(second, 1 - rightSide(second));
            if (a < 0 || b < 0) continue;
            float gap = second.bearing - first.bearing;
            // Only the pair that wraps round gives a negative gap: from 135 to -135 degrees is
            // -270, and a full turn makes it 90.
            if (gap <= 1e-4f) gap += 2.0f * math::kPi;
            const float halfGap = 0.5f * gap;
            const float bisector = first.bearing + halfGap;
            // The two roads may differ in width, so the corner uses the average of their edges.
            const float walk = 0.5f * (edge[static_cast<std::size_t>(first.road)] +
                                       edge[static_cast<std::size_t>(second.road)]) +
                               settings.pavementOut;
            // Two lines at distance walk from their roads meet at walk / sin(halfGap) from the
            // middle. With walk 5, a right angle gives 7.07 and a straight road gives 5. Sharp
            // angles would throw the corner far away, so it is capped at 3 * walk, here 15.
            const float reach = std::min(walk / std::max(std::sin(halfGap), 0.3f), 3.0f * walk);
            const Vector3 corner =
                centre + Vector3{std::sin(bisector), 0.0f, std::cos(bisector)} * reach;
            Leg leg;
            leg.kind = Kind::Corner;
            leg.node = static_cast<int>(n);
            leg.road = first.road;
            leg.points = {spots_[static_cast<std::size_t>(a)].position, corner,
                          spots_[static_cast<std::size_t>(b)].position};
            // On a straight road the corner point falls in line with both spots and is removed,
            // leaving a plain two-point leg.
            simplify(leg.points);
            // A blocked corner is left out altogether; its two spots stay and may still be joined
            // by other legs.
            if (!legClear(leg.points)) continue;
            leg.ends[0] = a;
            leg.ends[1] = b;
            addLeg(std::move(leg));
        }
        // Crossings over each arm at a junction of three or more roads.
        if (arms.size() < 3) continue;
        for (const Arm& arm : arms) {
            const int a = spotOf(arm, 0);
            const int b = spotOf(arm, 1);
            // Both sides of the arm must have a pavement reaching the junction, or the crossing
            // would lead nowhere.
            if (a < 0 || b < 0) continue;
            Leg leg;
            leg.kind = Kind::Crossing;
            leg.node = static_cast<int>(n);
            leg.road = arm.road;
            leg.points = {spots_[static_cast<std::size_t>(a)].position,
                          spots_[static_cast<std::size_t>(b)].position};
            if (!legClear(leg.points)) continue;
            leg.ends[0] = a;
            leg.ends[1] = b;
            addLeg(std::move(leg));
        }
    }
}

// Searches from hint in either direction, so a hint near the answer makes it short. With distances
// 0, 4, 10, a distance of 7 and hint 0 step on to segment 1. A distance outside the leg ends at
// the first or last segment, and a leg with fewer than two points gives 0.
int PedestrianPaths::segmentAt(const Leg& leg, float distance, int hint) {
    const int last = static_cast<int>(leg.along.size()) - 2;
    if (last < 0) return 0;
    int s = std::clamp(hint, 0, last);
    while (s < last && distance > leg.along[static_cast<std::size_t>(s) + 1]) ++s;
    while (s > 0 && distance < leg.along[static_cast<std::size_t>(s)]) --s;
    return s;
}

// An unknown leg gives the origin and a leg of one point gives that point, both facing +z, so the
// caller gets a usable direction. The direction runs from the leg's first end to its second,
// whichever way a person walks it.
Vector3 PedestrianPaths::pointAt(int legIndex, float distance, Vector3* direction) const {
    if (legIndex < 0 || static_cast<std::size_t>(legIndex) >= legs_.size()) {
        if (direction) *direction = {0.0f, 0.0f, 1.0f};
        return Vector3{0.0f};
    }
    const Leg& leg = legs_[static_cast<std::size_t>(legIndex)];
    const int s = segmentAt(leg, distance, 0);
    const std::size_t k = static_cast<std::size_t>(s);
    if (k + 1 >= leg.points.size()) {
        if (direction) *direction = {0.0f, 0.0f, 1.0f};
        return leg.points.empty() ? Vector3{0.0f} : leg.points.front();
    }
    const Vector3 a = leg.points[k];
    const Vector3 b = leg.points[k + 1];
    const float span = leg.along[k + 1] - leg.along[k];
    // Halfway between 4 and 10 is 7, giving t = 0.5. The clamp holds distances beyond the leg at
    // its ends, and a segment of almost no length uses its start instead of dividing by zero.
    const float t = span > 1e-5f ? std::clamp((distance - leg.along[k]) / span, 0.0f, 1.0f) : 0.0f;
    if (direction) *direction = unitOr(b - a, {0.0f, 0.0f, 1.0f});
    return a + (b - a) * t;
}

}  // namespace corvel
