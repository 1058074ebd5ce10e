/*
 * Builds rotations from Euler angles and directions, blends them, and reads Euler angles back out.
 * The two Euler functions rely on the same turn order, so changing one means changing the other.
 * Angles are degrees for callers and radians inside.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace corvel::math {

namespace {
float radians(float degrees) {
    return degrees * kPi / 180.0f;
}
float degrees(float radiansValue) {
    return radiansValue * 180.0f / kPi;
}
float wrap360(float degreesValue) {
    float wrapped = std::fmod(degreesValue, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative angle would otherwise read as almost 360 instead of 0.
    if (wrapped >= 360.0f - 1e-4f) wrapped = 0.0f;
    return wrapped;
}
}  // namespace

Quaternion euler(const Vector3& d) {
    const Quaternion qx = glm::angleAxis(radians(d.x), right());
    const Quaternion qy = glm::angleAxis(radians(d.y), up());
    const Quaternion qz = glm::angleAxis(radians(d.z), forward());
    return qy * qx * qz;
}

Vector3 eulerAngles(const Quaternion& q) {
    const Vector3 f = q * forward();
    const Vector3 u = q * up();
    const Vector3 r = q * right();
    // Rounding can push f.y just past 1, where asin would give NaN.
    const float x = std::asin(std::clamp(-f.y, -1.0f, 1.0f));
    float y = 0.0f;
    float z = 0.0f;
    if (std::cos(x) > 1e-4f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down, y and z turn about one axis, so z stays 0 and y takes the
        // whole turn.
        y = std::atan2(-r.z, r.x);
    }
    return {wrap360(degrees(x)), wrap360(degrees(y)), wrap360(degrees(z))};
}

Quaternion lookRotation(const Vector3& direction, const Vector3& upward) {
    const float length = glm::length(direction);
    if (length < 1e-6f) return identity();
    const Vector3 z = direction / length;
    Vector3 x = glm::cross(upward, z);
    // An upward parallel to the direction gives no sideways axis; world up stands in, or forward
    // when the direction is itself near vertical.
    if (glm::length(x) < 1e-6f) x = glm::cross(std::abs(z.y) < 0.9f ? up() : forward(), z);
    x = glm::normalize(x);
    const Vector3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quaternion slerp(const Quaternion& from, const Quaternion& to, float fraction) {
    return glm::normalize(glm::slerp(from, to, clamp01(fraction)));
}

Vector3 moveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    const Vector3 delta = target - current;
    const float remaining = glm::length(delta);
    if (remaining <= maxDistance || remaining < 1e-9f) return target;
    return current + delta / remaining * maxDistance;
}

float distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace corvel::math
