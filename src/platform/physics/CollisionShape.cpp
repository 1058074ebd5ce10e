#include "platform/physics/CollisionShape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvel {

namespace {

// Axes closer to parallel than this give no usable cross product.
constexpr float kMinAxisLength2 = 1e-6f;
// A push along an axis this close to vertical would have to be huge to clear the obstacle
// sideways; such axes are left to the others.
constexpr float kMinGroundComponent = 0.25f;

// Calls visit with each axis along which two volumes may be told apart, as a unit vector, each
// worked out only as it is reached: for two boxes the fifteen of the separating axis test (those
// of a, those of b, their cross products), for a sphere and a box the box's faces and the line to
// the sphere's nearest point, for two spheres the line between them. Stops early once visit
// returns false.
template <class Visit>
void forEachSeparatingAxis(const CollisionShape& a, const CollisionShape& b, Visit visit) {
    using Kind = CollisionShape::Kind;
    int count = 0;
    bool going = true;
    auto add = [&](const Vector3& candidate) {
        if (!going) return;
        const float length2 = glm::dot(candidate, candidate);
        if (length2 < kMinAxisLength2 || count >= 15) return;
        ++count;
        going = visit(candidate / std::sqrt(length2));
    };
    if (a.kind == Kind::Box)
        for (const Vector3& axis : a.axes) add(axis);
    if (b.kind == Kind::Box)
        for (const Vector3& axis : b.axes) add(axis);
    if (a.kind == Kind::Box && b.kind == Kind::Box) {
        for (const Vector3& u : a.axes)
            for (const Vector3& v : b.axes) add(glm::cross(u, v));
    } else if (a.kind == Kind::Sphere && b.kind == Kind::Box) {
        add(a.center - b.closestPoint(a.center));
    } else if (a.kind == Kind::Box && b.kind == Kind::Sphere) {
        add(b.center - a.closestPoint(b.center));
    } else {
        add(a.center - b.center);
        if (count == 0) add(math::right());  // concentric spheres
    }
}

// Four floats worked on side by side (the compiler's own vectors: SSE on a desktop, scalar or
// SIMD128 code in the browser). Each lane does exactly what the one float did, in the same order.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = std::uint32_t __attribute__((vector_size(16)));

Lanes absolute(Lanes v) {
    return std::bit_cast<Lanes>(std::bit_cast<LaneBits>(v) & 0x7fffffffu);
}

// contactOf for two boxes, the common case of a step: each axis of forEachSeparatingAxis worked
// out with the very operations of the general path below (the same products and sums in the same
// order, so the same bits), but the seven dot products an axis needs (three axes of each box and
// the line between the centres) taken four at a time.
ShapeContact boxContact(const CollisionShape& a, const CollisionShape& b, float rejectBelow) {
    const Vector3 between = a.center - b.center;
    const Lanes x1{a.axes[0].x, a.axes[1].x, a.axes[2].x, b.axes[0].x};
    const Lanes y1{a.axes[0].y, a.axes[1].y, a.axes[2].y, b.axes[0].y};
    const Lanes z1{a.axes[0].z, a.axes[1].z, a.axes[2].z, b.axes[0].z};
    const Lanes x2{b.axes[1].x, b.axes[2].x, between.x, 0.0f};
    const Lanes y2{b.axes[1].y, b.axes[2].y, between.y, 0.0f};
    const Lanes z2{b.axes[1].z, b.axes[2].z, between.z, 0.0f};
    const Lanes h1{a.half[0], a.half[1], a.half[2], b.half[0]};
    const Lanes h2{b.half[1], b.half[2], 0.0f, 0.0f};
    ShapeContact contact;
    contact.depth = std::numeric_limits<float>::max();
    // False once an axis shows the two further apart than rejectBelow.
    forEachSeparatingAxis(a, b, [&](const Vector3& axis) {
        const Lanes d1 = (x1 * axis.x + y1 * axis.y) + z1 * axis.z;
        const Lanes d2 = (x2 * axis.x + y2 * axis.y) + z2 * axis.z;
        const Lanes p1 = h1 * absolute(d1);
        const Lanes p2 = h2 * absolute(d2);
        // CollisionShape::extent's sums, from 0 as it starts.
        float reachA = 0.0f;
        reachA += p1[0];
        reachA += p1[1];
        reachA += p1[2];
        float reachB = 0.0f;
        reachB += p1[3];
        reachB += p2[0];
        reachB += p2[1];
        const float along = d2[2];
        const float depth = reachA + reachB - std::abs(along);
        if (depth < contact.depth) {
            contact.depth = depth;
            contact.normal = along >= 0.0f ? axis : -axis;
        }
        return !(depth < rejectBelow);
    });
    return contact;
}

}  // namespace

Bounds CollisionShape::bounds() const {
    Vector3 reach{radius};
    if (kind == Kind::Box) {
        // The sum of each axis's reach, x, y and z side by side, from 0 as a Vector3 starts.
        Lanes sum{0.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i)
            sum += absolute(Lanes{axes[i].x, axes[i].y, axes[i].z, 0.0f}) * half[i];
        reach = Vector3{sum[0], sum[1], sum[2]};
    }
    return {center - reach, center + reach};
}

Vector3 CollisionShape::closestPoint(const Vector3& point) const {
    const Vector3 offset = point - center;
    if (kind == Kind::Sphere) {
        const float length = glm::length(offset);
        return length <= radius ? point : center + offset * (radius / length);
    }
    Vector3 result = center;
    for (int i = 0; i < 3; ++i)
        result += axes[i] * std::clamp(glm::dot(offset, axes[i]), -half[i], half[i]);
    return result;
}

float CollisionShape::extent(const Vector3& direction) const {
    if (kind == Kind::Sphere) return radius;
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i) reach += half[i] * std::abs(glm::dot(axes[i], direction));
    return reach;
}

ShapeContact contactOf(const CollisionShape& a, const CollisionShape& b) {
    return contactOf(a, b, -std::numeric_limits<float>::infinity());
}

ShapeContact contactOf(const CollisionShape& a, const CollisionShape& b, float rejectBelow) {
    using Kind = CollisionShape::Kind;
    if (a.kind == Kind::Box && b.kind == Kind::Box) return boxContact(a, b, rejectBelow);
    const Vector3 between = a.center - b.center;
    ShapeContact contact;
    contact.depth = std::numeric_limits<float>::max();
    forEachSeparatingAxis(a, b, [&](const Vector3& axis) {
        const float along = glm::dot(between, axis);
        const float depth = a.extent(axis) + b.extent(axis) - std::abs(along);
        if (depth < contact.depth) {
            contact.depth = depth;
            contact.normal = along >= 0.0f ? axis : -axis;
        }
        // The depth is the least over every axis: one this far apart settles it.
        return !(depth < rejectBelow);
    });
    return contact;
}

std::optional<Vector3> groundPushOut(const CollisionShape& body, const CollisionShape& obstacle) {
    const Vector3 between = body.center - obstacle.center;
    std::optional<Vector3> best;
    float bestLength = std::numeric_limits<float>::max();
    bool apart = false;
    forEachSeparatingAxis(body, obstacle, [&](const Vector3& axis) {
        const float along = glm::dot(between, axis);
        const float depth = body.extent(axis) + obstacle.extent(axis) - std::abs(along);
        if (depth <= 0.0f) {  // this axis separates them
            apart = true;
            return false;
        }
        const float ground = std::sqrt(axis.x * axis.x + axis.z * axis.z);
        if (ground < kMinGroundComponent) return true;
        // Moving by s along the axis's ground direction changes the separation along it by
        // s*ground.
        const float length = depth / ground;
        if (length < bestLength) {
            bestLength = length;
            const float side = along >= 0.0f ? 1.0f : -1.0f;
            best = Vector3{axis.x, 0.0f, axis.z} * (side * length / ground);
        }
        return true;
    });
    if (apart) return std::nullopt;
    return best;
}

std::optional<float> lineEntry(const CollisionShape& shape, const Vector3& origin,
                               const Vector3& direction, float maxDistance) {
    const Vector3 offset = origin - shape.center;
    if (shape.kind == CollisionShape::Kind::Sphere) {
        const float c = glm::dot(offset, offset) - shape.radius * shape.radius;
        if (c <= 0.0f) return std::nullopt;  // starts inside
        const float b = glm::dot(offset, direction);
        const float discriminant = b * b - c;
        if (b > 0.0f || discriminant < 0.0f) return std::nullopt;
        const float entry = -b - std::sqrt(discriminant);
        if (entry > maxDistance) return std::nullopt;
        return std::max(entry, 0.0f);
    }
    float enter = -std::numeric_limits<float>::max();
    float leave = std::numeric_limits<float>::max();
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float p = glm::dot(offset, shape.axes[i]);
        const float d = glm::dot(direction, shape.axes[i]);
        const float h = shape.half[i];
        if (std::abs(p) > h) inside = false;
        if (std::abs(d) < 1e-9f) {
            if (std::abs(p) > h) return std::nullopt;  // parallel to this slab and outside it
            continue;
        }
        float t1 = (-h - p) / d;
        float t2 = (h - p) / d;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) return std::nullopt;
    }
    if (inside || enter < 0.0f || enter > maxDistance) return std::nullopt;
    return enter;
}

}  // namespace corvel
