#pragma once

#include <string_view>

#include "platform/core/Math.h"

namespace corvel {

class Collider;
class GameObject;
class Rigidbody;

// What a component hears when its object starts touching a solid collider of another object:
// the other side, and roughly where and how hard they met. Valid during the callback only.
struct Collision {
    // The other side's collider.
    Collider* collider = nullptr;
    // The other side's physics body, or nullptr when it has none.
    Rigidbody* rigidbody = nullptr;
    // The other side's object: the object of its body when it has one, otherwise of its collider.
    GameObject* gameObject = nullptr;
    // A point of the other volume near where they touch.
    Vector3 point{0.0f};
    // Unit direction from the other side towards the receiver.
    Vector3 normal{0.0f, 0.0f, 1.0f};
    // The receiver's velocity minus the other side's, in metres per second.
    Vector3 relativeVelocity{0.0f};

    // The tag of the other side's object, compared exactly.
    bool compareTag(std::string_view tag) const;
};

}  // namespace corvel
