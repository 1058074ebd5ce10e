#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace corvel {

// A world-aligned box around a volume: the cheap first test between two colliders.
struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};

    // True when the two boxes overlap or lie within margin of each other.
    bool overlaps(const Bounds& other, float margin = 0.0f) const {
        return min.x <= other.max.x + margin && other.min.x <= max.x + margin &&
               min.y <= other.max.y + margin && other.min.y <= max.y + margin &&
               min.z <= other.max.z + margin && other.min.z <= max.z + margin;
    }
};

// A collider's volume in world space, as the physics world tests it: an oriented box (centre,
// three unit axes, half extents along them) or a sphere (centre, radius).
struct CollisionShape {
    enum class Kind { Box, Sphere };

    Kind kind = Kind::Box;
    Vector3 center{0.0f};
    Vector3 axes[3] = {math::right(), math::up(), math::forward()};
    Vector3 half{0.5f};
    float radius = 0.5f;

    // The world-aligned box around the volume.
    Bounds bounds() const;
    // The point of the volume nearest to point (point itself when it lies inside).
    Vector3 closestPoint(const Vector3& point) const;
    // How far the volume reaches from its centre along a unit direction.
    float extent(const Vector3& direction) const;
};

// How two volumes touch: the depth of their overlap along the axis where it is smallest (negative
// when they are apart), and that axis, pointing from the second volume towards the first.
struct ShapeContact {
    float depth = 0.0f;
    Vector3 normal{0.0f, 0.0f, 1.0f};
};

// The overlap of a and b (boxes by their separating axes, spheres exactly).
ShapeContact contactOf(const CollisionShape& a, const CollisionShape& b);
// The same for a caller that only wants a contact at least rejectBelow deep: as soon as one axis
// shows the two further apart, the depth returned is below rejectBelow (not the least over every
// axis, nor its normal the final one); otherwise the very result of contactOf.
ShapeContact contactOf(const CollisionShape& a, const CollisionShape& b, float rejectBelow);

// The shortest move along the ground plane that takes body out of obstacle, or nothing when they
// do not overlap. Bodies roll on the ground, so they are never pushed up or down.
std::optional<Vector3> groundPushOut(const CollisionShape& body, const CollisionShape& obstacle);

// Where a line from origin along the unit direction enters the volume within maxDistance: the
// distance to the entry, or nothing. A line that starts inside the volume does not hit it.
std::optional<float> lineEntry(const CollisionShape& shape, const Vector3& origin,
                               const Vector3& direction, float maxDistance);

}  // namespace corvel
