#include "platform/roads/RoadNavigator.h"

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

Vector3 groundOffset(const Vector3& from, const Vector3& to) {
    return {to.x - from.x, 0.0f, to.z - from.z};
}
}  // namespace

void RoadNavigator::reflect(ClassBuilder<RoadNavigator>& c) {
    c.property("target", [](const RoadNavigator& n) { return n.target(); });
    c.property("hasTarget", [](const RoadNavigator& n) { return n.hasTarget(); });
    c.property("direction", [](const RoadNavigator& n) { return n.direction(); });
    c.property("distance", [](const RoadNavigator& n) { return n.distance(); });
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

Vector3 RoadNavigator::directionFrom(const Vector3& from) const {
    if (!hasTarget_) return Vector3{0.0f};
    const Vector3 offset = groundOffset(from, target_);
    const float length = glm::length(offset);
    return length < kUnderfoot ? Vector3{0.0f} : offset / length;
}

float RoadNavigator::distanceFrom(const Vector3& from) const {
    return hasTarget_ ? glm::length(groundOffset(from, target_)) : 0.0f;
}

void RoadNavigator::update() {
    const Transform* from = followed_.get();
    if (!hasTarget_ || !from) return;
    const double now = engine().gameClock();
    if (!routeStale_ && now - routeTime_ < kRouteInterval) return;
    const RoadNetwork* roads = RoadNetwork::find(engine());
    if (!roads) return;
    route_ = roads->route(from->position(), from->forward(), target_);
    routeStale_ = false;
    routeTime_ = now;
    if (Minimap* map = engine().findObjectOfType<Minimap>(true)) map->setRoute(route_);
}

Vector3 RoadNavigator::origin() const {
    if (const Transform* f = followed_.get()) return f->position();
    return transform().position();
}

}  // namespace corvel
