#pragma once

#include <glm/glm.hpp>

#include "platform/core/Math.h"

// The ground-plane arithmetic the city's movers share: traffic, its signals and the people on the
// pavements all steer on the ground (x right, z forward) and ignore height.
namespace corvel::ground {

// A point or direction dropped onto the ground.
inline Vector3 flat(const Vector3& v) {
    return {v.x, 0.0f, v.z};
}

// The direction of v, or fallback where v has no length to speak of.
inline Vector3 unitOr(const Vector3& v, const Vector3& fallback) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : fallback;
}

// The right-hand side of a ground direction, as long as the direction.
inline Vector3 rightOf(const Vector3& d) {
    return {d.z, 0.0f, -d.x};
}

}  // namespace corvel::ground
