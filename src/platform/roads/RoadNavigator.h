#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

class Minimap;
class RoadNetwork;

// Points the driver at a target position: the direction to it on the ground plane and how far it
// is, from the transform it follows (its own when it follows none). While it has a target and a
// followed transform, it finds the route there along the scene's RoadNetwork (again each second,
// and at once for a new target), keeps it and hands it to the minimap to draw.
//
// A waypoint, when set, is where the route leads first instead (the next thing to do on the way
// to the target: a stop, the toll, a pump); the target itself stays as it was set.
class RoadNavigator : public Component {
    CORVEL_COMPONENT(RoadNavigator)

  public:
    static void reflect(ClassBuilder<RoadNavigator>& c);

    // The point to lead to; a new target drops the route to the old one.
    void setTarget(const Vector3& point);
    const Vector3& target() const { return target_; }
    bool hasTarget() const { return hasTarget_; }
    void clearTarget();

    // The point the route leads to before the target; a new waypoint drops the route too.
    void setWaypoint(const Vector3& point);
    void clearWaypoint();
    bool hasWaypoint() const { return hasWaypoint_; }
    const Vector3& waypoint() const { return waypoint_; }
    // Where the route leads now: the waypoint, or else the target.
    const Vector3& goal() const { return hasWaypoint_ ? waypoint_ : target_; }

    // The transform whose position the directions start from (the bus in play).
    void follow(Ref<Transform> followed) {
        followed_ = std::move(followed);
        routeStale_ = true;
    }
    void setPlayer(Transform* player) { follow(player); }
    Transform* followed() const { return followed_.get(); }

    // Unit vector on the ground plane (y = 0) from a point towards the target; zero without a
    // target or when the point stands right over it.
    Vector3 directionFrom(const Vector3& from) const;
    // Distance on the ground plane from a point to the target; 0 without a target.
    float distanceFrom(const Vector3& from) const;
    // The same from the followed transform (or the navigator's own).
    Vector3 direction() const { return directionFrom(origin()); }
    float distance() const { return distanceFrom(origin()); }

    // The way to the goal along the roads, for drawing; empty when only the straight line is
    // known.
    void setRoute(std::vector<Vector3> points) { route_ = std::move(points); }
    const std::vector<Vector3>& route() const { return route_; }

    // How far the goal is from a point along the route (from the route's nearest point on), or
    // as the crow flies while there is no route; 0 without a target.
    float routeDistanceFrom(const Vector3& from) const;
    // The way to go from a point: towards the route a few metres further along it, or straight
    // at the goal while there is no route; zero without a target.
    Vector3 routeDirectionFrom(const Vector3& from) const;
    float routeDistance() const { return routeDistanceFrom(origin()); }
    Vector3 routeDirection() const { return routeDirectionFrom(origin()); }

    // How far a point is along the roads from the followed transform (heading its way), or as
    // the crow flies when the scene has no roads or no way there.
    float roadDistanceTo(const Vector3& point) const;

    void update() override;

  private:
    Vector3 origin() const;
    // The scene's roads, found once and kept.
    const RoadNetwork* roads() const;
    // Where a point comes nearest the route: the segment's index and the point on it.
    struct OnRoute {
        std::size_t segment = 0;
        Vector3 point{0.0f};
        float offRoute = 0.0f;
    };
    OnRoute nearestOnRoute(const Vector3& from) const;

    Vector3 target_{0.0f};
    bool hasTarget_ = false;
    Vector3 waypoint_{0.0f};
    bool hasWaypoint_ = false;
    Ref<Transform> followed_;
    std::vector<Vector3> route_;
    bool routeStale_ = true;
    double routeTime_ = 0.0;
    mutable Ref<RoadNetwork> roads_;
    Ref<Minimap> minimap_;
};

}  // namespace corvel
