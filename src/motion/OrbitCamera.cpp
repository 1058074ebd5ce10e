#include "motion/OrbitCamera.h"

#include <algorithm>

#include "motion/rotateArea.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace corvel;

namespace {

// value clamped to min..max; a lower bound above the upper one wins, as a hand-set pair may have
// it.
float within(float value, float min, float max) {
    return std::max(min, std::min(value, max));
}

}  // namespace

void OrbitCamera::reflect(ClassBuilder<OrbitCamera>& c) {
    c.field("target", &OrbitCamera::target)
        .field("autoRotateOn", &OrbitCamera::autoRotateOn)
        .field("autoRotateReverse", &OrbitCamera::autoRotateReverse)
        .field("autoRotateSpeed", &OrbitCamera::autoRotateSpeed)
        .field("originalAutoRotateSpeed", &OrbitCamera::originalAutoRotateSpeed)
        .field("autoRotateSpeedFast", &OrbitCamera::autoRotateSpeedFast)
        .field("autoRotateValue", &OrbitCamera::autoRotateValue)
        .field("distance", &OrbitCamera::distance)
        .field("xSpeed", &OrbitCamera::xSpeed)
        .field("ySpeed", &OrbitCamera::ySpeed)
        .field("yMinLimit", &OrbitCamera::yMinLimit)
        .field("yMaxLimit", &OrbitCamera::yMaxLimit)
        .field("distanceMin", &OrbitCamera::distanceMin)
        .field("distanceMax", &OrbitCamera::distanceMax)
        .field("smoothTime", &OrbitCamera::smoothTime)
        .field("autoTimer", &OrbitCamera::autoTimer)
        .field("rotationYAxis", &OrbitCamera::rotationYAxis)
        .field("rotationXAxis", &OrbitCamera::rotationXAxis)
        .field("velocityX", &OrbitCamera::velocityX)
        .field("velocityY", &OrbitCamera::velocityY)
        .field("faster", &OrbitCamera::faster)
        .field("rkeyActive", &OrbitCamera::rkeyActive)
        .field("startingAngleY", &OrbitCamera::startingAngleY);
}

void OrbitCamera::start() {
    autoRotateValue = 1.0f;
    rkeyActive = autoRotateOn;
    const Vector3 angles = transform().eulerAngles();
    startingAngleY = angles.y;
    rotationYAxis = angles.y;
    rotationXAxis = angles.x;
    originalAutoRotateSpeed = autoRotateSpeed;
    // The camera is placed by hand; a body on it must not spin it.
    if (Rigidbody* body = gameObject().getComponent<Rigidbody>()) body->freezeRotation = true;
}

void OrbitCamera::update() {
    if (autoRotateOn)
        velocityX += autoRotateSpeed * autoRotateValue * static_cast<float>(Time::deltaTime());
    autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

void OrbitCamera::lateUpdate() {
    Transform* around = target.get();
    if (!around) {
        Log::info("Orbit Camera - No Target Set");
        return;
    }
    const Input& input = engine().service<Input>();
    float dx = input.axis("Mouse X");
    float dy = input.axis("Mouse Y");
    // A finger on the screen is the primary pointer of a phone. Its movement is read with y up,
    // as the "Mouse Y" axis is.
    const bool fingerDown =
        std::any_of(input.touches().begin(), input.touches().end(),
                    [](const Touch& t) { return t.phase != TouchPhase::Ended; });
    if (fingerDown && rotateArea::isRotating) {
        const CanvasPoint moved = input.firstTouchDelta();
        dx = moved.x;
        dy = -moved.y;
    }
    if ((input.pointerHeld() || fingerDown) && rotateArea::isRotating) {
        velocityX += dx * xSpeed * kDragGainX;
        velocityY += dy * ySpeed * kDragGainY;
    }
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    const Quaternion rotation = math::euler({rotationXAxis, rotationYAxis, 0.0f});

    distance =
        within(distance - input.axis("Mouse ScrollWheel") * kScrollGain, distanceMin, distanceMax);
    // Something between the target and the camera: the camera comes in to its near face, and
    // stays that close until the player zooms out.
    const Vector3 centre = around->position();
    if (const auto hit = obstacle(centre, transform().position())) distance = *hit;

    transform().setRotation(rotation);
    transform().setPosition(centre + rotation * Vector3(0.0f, 0.0f, -distance));

    const float fade = math::clamp01(static_cast<float>(Time::deltaTime()) * smoothTime);
    velocityX += (0.0f - velocityX) * fade;
    velocityY += (0.0f - velocityY) * fade;
}

float OrbitCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return within(angle, min, max);
}

std::optional<float> OrbitCamera::obstacle(const Vector3& from, const Vector3& to) const {
    const PhysicsWorld* world = engine().findService<PhysicsWorld>();
    if (!world) return std::nullopt;
    // The camera's own colliders are not in the way; look on past them towards the target.
    Vector3 end = to;
    for (int tries = 0; tries < 4; ++tries) {
        const auto hit = world->linecast(from, end);
        if (!hit) return std::nullopt;
        if (!hit->collider || !hit->collider->gameObject().transform().isChildOf(transform()))
            return hit->distance;
        const float length = glm::length(hit->point - from);
        if (length < 1e-4f) return std::nullopt;
        end = from + (hit->point - from) * ((length - 1e-3f) / length);
    }
    return std::nullopt;
}
