#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

// A camera that circles a target: it turns by itself when asked, follows the player's drag while
// the drag started in a touch area (rotateArea), glides on after release, keeps its pitch within
// limits, zooms with the scroll wheel and is pulled in front of anything between it and the
// target.
class OrbitCamera : public corvel::Component {
    CORVEL_COMPONENT(OrbitCamera)

  public:
    static void reflect(corvel::ClassBuilder<OrbitCamera>& c);

    corvel::Ref<corvel::Transform> target;  // what the camera circles
    bool autoRotateOn = false;              // turn around the target by itself
    bool autoRotateReverse = false;         // ... the other way round
    float autoRotateSpeed = 1.0f;           // self-turning, degrees of yaw per second
    float originalAutoRotateSpeed = 0.0f;   // autoRotateSpeed as the camera started
    float autoRotateSpeedFast = 5.0f;
    float autoRotateValue = 1.0f;  // direction of the self-turning, +1 or -1
    float distance = 1.5f;         // from the target, world units
    float xSpeed = 1.0f;           // gain of horizontal drag
    float ySpeed = 1.0f;           // gain of vertical drag
    float yMinLimit = -20.0f;      // lowest pitch, degrees
    float yMaxLimit = 80.0f;       // highest pitch, degrees
    float distanceMin = 1.0f;
    float distanceMax = 3.0f;
    float smoothTime = 2.0f;  // how fast the turning dies away
    float autoTimer = 5.0f;
    float rotationYAxis = 0.0f;  // yaw now, degrees
    float rotationXAxis = 0.0f;  // pitch now, degrees
    float velocityX = 0.0f;      // yaw velocity, degrees per frame
    float velocityY = 0.0f;      // pitch velocity, degrees per frame
    bool faster = false;
    bool rkeyActive = false;      // autoRotateOn as the camera started
    float startingAngleY = 0.0f;  // yaw as the camera started

    // Drag gains, in degrees per canvas pixel before xSpeed and ySpeed.
    static constexpr float kDragGainX = 0.05f;
    static constexpr float kDragGainY = 0.02f;
    // Distance change per unit of scroll.
    static constexpr float kScrollGain = 5.0f;

    void start() override;
    void update() override;
    void lateUpdate() override;

    // An angle brought within one turn either way, then clamped to min..max.
    static float ClampAngle(float angle, float min, float max);

  private:
    // How far from `from` the line to `to` first meets a collider other than the camera's own.
    std::optional<float> obstacle(const corvel::Vector3& from, const corvel::Vector3& to) const;
};
