#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

// Points the driver at a target position: the direction to it on the ground plane and how far it
// is, from the transform it follows (its own when it follows none). While it has a target and a
// followed transform, it finds the route there along the scene's RoadNetwork (again each second,
// and at once for a new target), keeps it and hands it to the minimap to draw.
class RoadNavigator : public Component {
    CORVEL_COMPONENT(RoadNavigator)

  public:
    static void reflect(ClassBuilder<RoadNavigator>& c);

    // The point to lead to; a new target drops the route to the old one.
    void setTarget(const Vector3& point);
    const Vector3& target() const { return target_; }
    bool hasTarget() const { return hasTarget_; }
    void clearTarget();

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

    // The way to the target along the roads, for drawing; empty when only the straight line is
    // known.
    void setRoute(std::vector<Vector3> points) { route_ = std::move(points); }
    const std::vector<Vector3>& route() const { return route_; }

    void update() override;

  private:
    Vector3 origin() const;

    Vector3 target_{0.0f};
    bool hasTarget_ = false;
    Ref<Transform> followed_;
    std::vector<Vector3> route_;
    bool routeStale_ = true;
    double routeTime_ = 0.0;
};

}  // namespace corvel
