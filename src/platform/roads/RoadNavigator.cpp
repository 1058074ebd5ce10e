#include "platform/roads/RoadNavigator.h"

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNetwork.h"

namespace corvel {

namespace {
// Closer than this on the ground, the target is underfoot and has no direction.
constexpr float kUnderfoot = 1e-4f;
// The route is found again this often (seconds of game time) as the bus moves.
constexpr double kRouteInterval = 1.0;
// The way to go points at the route this far ahead of the bus's nearest point on it (metres),
// so the arrow turns into a corner shortly before the bus reaches it.
constexpr float kLookAhead = 20.0f;
// Within this many metres of the goal the way is straight to it: a bus standing at a stop just
// past its sign is there, not a drive round the block away (whose lanes run on ahead).
constexpr float kAtGoal = 30.0f;

Vector3 groundOffset(const Vector3& from, const Vector3& to) {
    return {to.x - from.x, 0.0f, to.z - from.z};
}
}  // namespace

void RoadNavigator::reflect(ClassBuilder<RoadNavigator>& c) {
    c.property("target", [](const RoadNavigator& n) { return n.target(); });
    c.property("hasTarget", [](const RoadNavigator& n) { return n.hasTarget(); });
    c.property("direction", [](const RoadNavigator& n) { return n.direction(); });
    c.property("distance", [](const RoadNavigator& n) { return n.distance(); });
    c.property("hasWaypoint", [](const RoadNavigator& n) { return n.hasWaypoint(); });
    c.property("waypoint", [](const RoadNavigator& n) { return n.waypoint(); });
    c.property("routeDistance", [](const RoadNavigator& n) { return n.routeDistance(); });
    c.property("routeDirection", [](const RoadNavigator& n) { return n.routeDirection(); });
}

void RoadNavigator::setTarget(const Vector3& point) {
    target_ = point;
    hasTarget_ = true;
    route_.clear();
    routeStale_ = true;
}

void RoadNavigator::clearTarget() {
    hasTarget_ = false;
    route_.clear();
}

void RoadNavigator::setWaypoint(const Vector3& point) {
    if (hasWaypoint_ && waypoint_ == point) return;
    waypoint_ = point;
    hasWaypoint_ = true;
    route_.clear();
    routeStale_ = true;
}

void RoadNavigator::clearWaypoint() {
    if (!hasWaypoint_) return;
    hasWaypoint_ = false;
    route_.clear();
    routeStale_ = true;
}

Vector3 RoadNavigator::directionFrom(const Vector3& from) const {
    if (!hasTarget_) return Vector3{0.0f};
    const Vector3 offset = groundOffset(from, target_);
    const float length = glm::length(offset);
    return length < kUnderfoot ? Vector3{0.0f} : offset / length;
}

float RoadNavigator::distanceFrom(const Vector3& from) const {
    return hasTarget_ ? glm::length(groundOffset(from, target_)) : 0.0f;
}

RoadNavigator::OnRoute RoadNavigator::nearestOnRoute(const Vector3& from) const {
    OnRoute best;
    best.offRoute = std::numeric_limits<float>::max();
    const Vector3 at{from.x, 0.0f, from.z};
    for (std::size_t i = 0; i + 1 < route_.size(); ++i) {
        const Vector3 a{route_[i].x, 0.0f, route_[i].z};
        const Vector3 b{route_[i + 1].x, 0.0f, route_[i + 1].z};
        const Vector3 ab = b - a;
        const float lengthSquared = glm::dot(ab, ab);
        const float t = lengthSquared > 0.0f
                            ? std::clamp(glm::dot(at - a, ab) / lengthSquared, 0.0f, 1.0f)
                            : 0.0f;
        const Vector3 p = a + ab * t;
        const float off = glm::length(at - p);
        if (off < best.offRoute) best = {i, p, off};
    }
    return best;
}

float RoadNavigator::routeDistanceFrom(const Vector3& from) const {
    if (!hasTarget_) return 0.0f;
    if (route_.size() < 2) return glm::length(groundOffset(from, goal()));
    const OnRoute on = nearestOnRoute(from);
    float metres = on.offRoute + glm::length(groundOffset(on.point, route_[on.segment + 1]));
    for (std::size_t i = on.segment + 1; i + 1 < route_.size(); ++i)
        metres += glm::length(groundOffset(route_[i], route_[i + 1]));
    // The route ends on the lane beside the goal; the last step is to the goal itself.
    return metres + glm::length(groundOffset(route_.back(), goal()));
}

Vector3 RoadNavigator::routeDirectionFrom(const Vector3& from) const {
    if (!hasTarget_) return Vector3{0.0f};
    Vector3 towards = goal();
    if (route_.size() >= 2) {
        const OnRoute on = nearestOnRoute(from);
        // Walk kLookAhead metres along the route from the nearest point.
        float left = kLookAhead;
        Vector3 at = on.point;
        towards = Vector3{route_.back().x, 0.0f, route_.back().z};
        for (std::size_t i = on.segment + 1; i < route_.size(); ++i) {
            const Vector3 next{route_[i].x, 0.0f, route_[i].z};
            const float step = glm::length(next - at);
            if (step >= left) {
                towards = at + (next - at) * (left / step);
                break;
            }
            left -= step;
            at = next;
        }
    }
    const Vector3 offset = groundOffset(from, towards);
    const float length = glm::length(offset);
    return length < kUnderfoot ? Vector3{0.0f} : offset / length;
}

float RoadNavigator::roadDistanceTo(const Vector3& point) const {
    const Vector3 from = origin();
    const Transform* followed = followed_.get();
    const RoadNetwork* roads = this->roads();
    if (roads) {
        const Vector3 heading = followed ? followed->forward() : transform().forward();
        const std::vector<Vector3> way = roads->route(from, heading, point);
        if (way.size() >= 2)
            return glm::length(groundOffset(from, way.front())) + RoadGraph::length(way) +
                   glm::length(groundOffset(way.back(), point));
    }
    return glm::length(groundOffset(from, point));
}

void RoadNavigator::update() {
    const Transform* from = followed_.get();
    if (!hasTarget_ || !from) return;
    const double now = engine().gameClock();
    if (!routeStale_ && now - routeTime_ < kRouteInterval) return;
    const RoadNetwork* roads = this->roads();
    if (!roads) return;
    if (glm::length(groundOffset(from->position(), goal())) < kAtGoal)
        route_ = {from->position(), goal()};
    else
        route_ = roads->route(from->position(), from->forward(), goal());
    routeStale_ = false;
    routeTime_ = now;
    if (Minimap* map = engine().findKeptObjectOfType(minimap_)) map->setRoute(route_);
}

const RoadNetwork* RoadNavigator::roads() const {
    return engine().findKeptObjectOfType(roads_);
}

Vector3 RoadNavigator::origin() const {
    if (const Transform* f = followed_.get()) return f->position();
    return transform().position();
}

}  // namespace corvel
