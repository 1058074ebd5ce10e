/*
 * Works out what each signal shows from a clock, with no stored state per light. Setting up a
 * junction sorts its roads into two groups and fixes its offset; a query then finds the junction,
 * finds the road's group and computes the colour from clock plus offset. Junctions must be
 * signalled before queries mean anything, since unknown ones get fallback answers. The clock
 * follows scene time until a caller sets it by hand.
 */
#include "city/TrafficLights.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace corvel {

namespace {

// The ground direction in which a road leaves node: towards the next point of its centre line.
Vector3 leavingDirection(const RoadGraph& graph, int road, int node) {
    // The line runs from the road's node a to its node b, so the point next to this node is the
    // second or the second to last. Height is dropped so that a slope does not skew the angle
    // between roads. A line too short to have a direction gives +Z, which keeps the division away
    // from zero.
    const std::vector<Vector3> line = graph.centreLine(road);
    if (line.size() < 2) return {0.0f, 0.0f, 1.0f};
    const bool fromA = graph.roads()[static_cast<std::size_t>(road)].a == node;
    const Vector3 from = fromA ? line.front() : line.back();
    const Vector3 next = fromA ? line[1] : line[line.size() - 2];
    Vector3 d = next - from;
    d.y = 0.0f;
    const float length = glm::length(d);
    return length > 1e-4f ? d / length : Vector3{0.0f, 0.0f, 1.0f};
}

}  // namespace

void TrafficLights::reflect(ClassBuilder<TrafficLights>& c) {
    c.field("greenSeconds", &TrafficLights::greenSeconds)
        .field("amberSeconds", &TrafficLights::amberSeconds)
        .field("allRedSeconds", &TrafficLights::allRedSeconds)
        .property("junctions",
                  [](const TrafficLights& t) { return static_cast<int>(t.junctions_.size()); });
}

void TrafficLights::signalJunctions(const RoadGraph& graph, int minimumRoads) {
    std::vector<int> count(graph.nodeCount(), 0);
    for (const RoadGraph::Road& road : graph.roads()) {
        // A road with both ends at one node counts twice here but once in signalJunction, which
        // makes its own check of three roads.
        ++count[static_cast<std::size_t>(road.a)];
        ++count[static_cast<std::size_t>(road.b)];
    }
    // A minimum below three is raised to three, as two groups taking turns need a real junction.
    for (std::size_t node = 0; node < count.size(); ++node)
        if (count[node] >= std::max(minimumRoads, 3)) signalJunction(graph, static_cast<int>(node));
}

void TrafficLights::signalJunction(const RoadGraph& graph, int node) {
    if (node < 0 || static_cast<std::size_t>(node) >= graph.nodeCount() || isSignalled(node))
        return;
    std::vector<int> roads;
    for (std::size_t r = 0; r < graph.roads().size(); ++r)
        if (graph.roads()[r].a == node || graph.roads()[r].b == node)
            roads.push_back(static_cast<int>(r));
    if (roads.size() < 3) return;

    // The first road and whatever lies along its line (within 30 degrees of straight on) go
    // first; the rest second.
    Junction j;
    j.node = node;
    j.position = graph.nodePosition(node);
    const Vector3 first = leavingDirection(graph, roads.front(), node);
    for (int road : roads) {
        // The absolute value makes a road straight opposite count as in line. At a T with roads
        // north, south and east, north being first, the values are 1, 1 and 0, so east alone lands
        // in group 1. The limit 0.866 is the cosine of 30 degrees.
        const float alignment = std::fabs(glm::dot(first, leavingDirection(graph, road, node)));
        j.groups[alignment > 0.866f ? 0 : 1].push_back(road);
    }
    if (j.groups[1].empty()) {  // all in a line (cannot happen with three roads, but be sure)
        j.groups[1].push_back(j.groups[0].back());
        j.groups[0].pop_back();
    }
    // Offsets from the junction's place, so the same map always gives the same lights.
    const float phase = std::fmod(std::fabs(j.position.x * 0.37f + j.position.z * 0.61f), 1.0f);
    // The offset is in seconds and uses the durations as they are now; changing them later does
    // not rescale it.
    j.offset = phase * cycleSeconds();
    junctions_.push_back(std::move(j));
}

bool TrafficLights::isSignalled(int node) const {
    return junctionAt(node) != nullptr;
}

const TrafficLights::Junction* TrafficLights::junctionAt(int node) const {
    for (const Junction& j : junctions_)
        if (j.node == node) return &j;
    return nullptr;
}

int TrafficLights::groupOf(const Junction& j, int road) {
    for (int g = 0; g < 2; ++g)
        if (std::find(j.groups[g].begin(), j.groups[g].end(), road) != j.groups[g].end()) return g;
    return -1;
}

TrafficLights::Aspect TrafficLights::aspectOfGroup(const Junction& j, int group,
                                                   float* untilChange) const {
    const float half = greenSeconds + amberSeconds + allRedSeconds;
    const float cycle = 2.0f * half;
    // With all durations zero there is no cycle to divide by, so the light stays green.
    if (cycle <= 0.0f) {
        if (untilChange) *untilChange = 0.0f;
        return Aspect::Green;
    }
    // fmod keeps the sign of its input, so a negative time is moved up into the cycle. With the
    // default 18, 3 and 2 seconds the cycle is 46: at t = 20 group 0 is amber for 1 more second,
    // while group 1 has local time 43 and is red for 3 more.
    float t = static_cast<float>(std::fmod(clock_ + j.offset, static_cast<double>(cycle)));
    if (t < 0.0f) t += cycle;
    // Group 0 runs in the first half of the cycle, group 1 in the second.
    float local = group == 0 ? t : std::fmod(t + half, cycle);
    Aspect aspect = Aspect::Red;
    // Red lasts to the end of the group's own cycle, through its all-red and the other group's
    // whole half, so this is the wait for green.
    float until = cycle - local;
    if (local < greenSeconds) {
        aspect = Aspect::Green;
        until = greenSeconds - local;
    } else if (local < greenSeconds + amberSeconds) {
        aspect = Aspect::Amber;
        until = greenSeconds + amberSeconds - local;
    }
    if (untilChange) *untilChange = until;
    return aspect;
}

TrafficLights::Aspect TrafficLights::aspect(int node, int road) const {
    const Junction* j = junctionAt(node);
    if (!j) return Aspect::Green;
    const int group = groupOf(*j, road);
    if (group < 0) return Aspect::Green;
    return aspectOfGroup(*j, group, nullptr);
}

bool TrafficLights::mayWalkAcross(int node, int road) const {
    const Junction* j = junctionAt(node);
    if (!j) return false;
    const int group = groupOf(*j, road);
    // The all-red seconds count as red here too. An unknown junction or road gives false, where
    // aspect() gives Green.
    return group >= 0 && aspectOfGroup(*j, group, nullptr) == Aspect::Red;
}

float TrafficLights::secondsToChange(int node, int road) const {
    const Junction* j = junctionAt(node);
    if (!j) return 0.0f;
    const int group = groupOf(*j, road);
    if (group < 0) return 0.0f;
    float until = 0.0f;
    aspectOfGroup(*j, group, &until);
    return until;
}

void TrafficLights::update() {
    // Refreshed in both update and fixedUpdate, so queries from either kind of step read current
    // time.
    if (ownClock_) clock_ = Time::timeSinceSceneLoad();
}

void TrafficLights::fixedUpdate() {
    if (ownClock_) clock_ = Time::timeSinceSceneLoad();
}

}  // namespace corvel
