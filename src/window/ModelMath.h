#pragma once

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "window/DrawList.h"

// The little geometry every model and dressing builder of the renderer places its boxes with.
namespace corvel::window {

// A part of a model: a unit solid moved to centre in the model's frame and scaled to size.
inline glm::mat4 part(const glm::mat4& frame, const glm::vec3& centre, const glm::vec3& size) {
    return glm::scale(glm::translate(frame, centre), size);
}

// A plain lit surface of a colour.
inline glm::vec4 plain(const glm::vec3& colour) {
    return {colour, material::kPlain};
}

// A box of size standing at centre whose local z runs along `along` on the ground plane.
inline glm::mat4 placed(const glm::vec3& centre, const glm::vec3& along, const glm::vec3& size) {
    const glm::vec3 z = glm::normalize(glm::vec3(along.x, 0.0f, along.z));
    const glm::vec3 x{z.z, 0.0f, -z.x};
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x * size.x, 0.0f);
    m[1] = glm::vec4(0.0f, size.y, 0.0f, 0.0f);
    m[2] = glm::vec4(z * size.z, 0.0f);
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

// How far a point of the ground lies from the segment a-b.
inline float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

}  // namespace corvel::window
