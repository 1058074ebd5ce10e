#pragma once

// Vector and rotation arithmetic of the game world: y up, +z forward, x right; Euler angles in
// degrees, applied z, then x, then y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace corvel {

using Vector3 = glm::vec3;
using Quaternion = glm::quat;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;

inline Vector3 forward() {
    return {0.0f, 0.0f, 1.0f};
}
inline Vector3 up() {
    return {0.0f, 1.0f, 0.0f};
}
inline Vector3 right() {
    return {1.0f, 0.0f, 0.0f};
}
inline Quaternion identity() {
    return {1.0f, 0.0f, 0.0f, 0.0f};
}

// Rotation from Euler angles in degrees (z, then x, then y).
Quaternion euler(const Vector3& degrees);
// Euler angles in degrees, each in [0, 360), of a rotation.
Vector3 eulerAngles(const Quaternion& rotation);
// Rotation whose forward axis points along direction, with the given up as near as it can be.
Quaternion lookRotation(const Vector3& direction, const Vector3& upward = up());
// Spherical interpolation between two rotations, fraction clamped to 0..1.
Quaternion slerp(const Quaternion& from, const Quaternion& to, float fraction);
// current moved towards target by at most maxDistance, never past it.
Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistance);
float distance(const Vector3& a, const Vector3& b);
float clamp01(float value);

}  // namespace math
}  // namespace corvel
