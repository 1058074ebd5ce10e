#pragma once

#include "platform/core/Math.h"

namespace corvel {

class Collider;

// The first collider a line test meets.
struct RaycastHit {
    // The collider that was hit.
    Collider* collider = nullptr;
    // Where the line enters it, in world space.
    Vector3 point{0.0f};
    // Distance from the start of the line to that point.
    float distance = 0.0f;
};

}  // namespace corvel
