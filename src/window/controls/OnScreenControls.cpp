#include "window/controls/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/view/SceneView.h"
#include "window/UiCanvas.h"

namespace corvel::window {

namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

// Where a point lies round the wheel's centre, in degrees clockwise from straight up (a turn to
// the right is clockwise on a screen whose y runs down).
float angleAround(CanvasPoint centre, CanvasPoint at) {
    return std::atan2(at.x - centre.x, centre.y - at.y) * kDegrees;
}

float wrapDegrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

float distanceFromWheel(CanvasPoint at) {
    const float dx = at.x - OnScreenControls::kWheelCentre.x;
    const float dy = at.y - OnScreenControls::kWheelCentre.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

float OnScreenControls::applyDeadZone(float tilt, float deadZone) {
    if (std::isnan(tilt) || deadZone >= 1.0f) return 0.0f;
    const float t = std::clamp(tilt, -1.0f, 1.0f);
    const float size = std::abs(t);
    if (size <= deadZone) return 0.0f;
    return std::copysign((size - deadZone) / (1.0f - deadZone), t);
}

CanvasPoint OnScreenControls::onScreen(CanvasPoint layout, const ScreenCanvas& screen) {
    const float spareX = screen.width - ReferenceCanvas::kWidth;
    const float third = ReferenceCanvas::kWidth / 3.0f;
    const float dx = layout.x < third ? 0.0f : layout.x > 2.0f * third ? spareX : spareX * 0.5f;
    return {layout.x + dx, layout.y + screen.height - ReferenceCanvas::kHeight};
}

CanvasPoint OnScreenControls::toLayout(CanvasPoint at, const ScreenCanvas& screen) {
    const float spareX = screen.width - ReferenceCanvas::kWidth;
    return {at.x < screen.width * 0.5f ? at.x : at.x - spareX,
            at.y - (screen.height - ReferenceCanvas::kHeight)};
}

std::optional<OnScreenControls::Part> OnScreenControls::partAt(int scheme, CanvasPoint at) {
    if (kThrottle.contains(at)) return Part::Throttle;
    if (kBrake.contains(at)) return Part::Brake;
    if (scheme == 0 && distanceFromWheel(at) <= kWheelRadius) return Part::Wheel;
    if (scheme == 2) {
        if (kLeftArrow.contains(at)) return Part::Left;
        if (kRightArrow.contains(at)) return Part::Right;
    }
    return std::nullopt;
}

bool OnScreenControls::press(const Engine& engine, int pointer, CanvasPoint at) {
    release(pointer);
    if (pointer == kMouse) mouseAt_ = at;
    // The scheme chosen and the panels shown since the last frame count already.
    refresh(engine);
    if (!shown_ || SceneView(engine).widgetAt(at)) return false;
    const CanvasPoint laid = toLayout(at, screen_);
    const std::optional<Part> part = partAt(scheme_, laid);
    if (!part) return false;
    holds_.push_back({pointer, *part, angleAround(kWheelCentre, laid)});
    return true;
}

void OnScreenControls::move(int pointer, CanvasPoint onScreenAt) {
    if (pointer == kMouse) mouseAt_ = onScreenAt;
    // The wheel keeps to the bottom-left corner: a hand turning it stays in its frame wherever
    // on the screen it wanders.
    const CanvasPoint at{onScreenAt.x, onScreenAt.y - (screen_.height - ReferenceCanvas::kHeight)};
    for (Hold& h : holds_) {
        if (h.pointer != pointer || h.part != Part::Wheel) continue;
        // Near the centre the angle means nothing: the wheel waits for the hand to move out.
        if (distanceFromWheel(at) < kWheelRadius * kWheelHub) continue;
        // The wheel turns with the hand round its centre, as far as its lock.
        const float angle = angleAround(kWheelCentre, at);
        wheelAngle_ =
            std::clamp(wheelAngle_ + wrapDegrees(angle - h.lastAngle), -kWheelLock, kWheelLock);
        h.lastAngle = angle;
    }
}

bool OnScreenControls::release(int pointer) {
    return std::erase_if(holds_, [pointer](const Hold& h) { return h.pointer == pointer; }) > 0;
}

void OnScreenControls::pointerLeft() {
    mouseAt_.reset();
}

void OnScreenControls::setDeviceTilt(float tilt) {
    if (std::isnan(tilt)) return;
    deviceTilt_ = std::clamp(tilt, -1.0f, 1.0f);
}

bool OnScreenControls::held(Part part) const {
    return std::any_of(holds_.begin(), holds_.end(),
                       [part](const Hold& h) { return h.part == part; });
}

void OnScreenControls::releaseAll() {
    holds_.clear();
    wheelAngle_ = 0.0f;
    steer_ = 0.0f;
}

void OnScreenControls::refresh(const Engine& engine) {
    const VehicleSettings* settings = engine.findService<VehicleSettings>();
    // A mode no scheme picks (the joystick, a pad's stick) shows the pedals alone.
    const int scheme =
        controlSchemeOfMode(settings ? settings->mode() : MobileControlMode::TouchScreen)
            .value_or(kNoScheme);
    const bool shown = drivingControlsShown(engine);
    if (const Screen* screen = engine.findService<Screen>()) screen_ = screen->canvas();
    // A panel, a pause, a cutscene or another scheme lets go of everything held, so that nothing
    // stays pressed behind it.
    if (!shown || scheme != scheme_) releaseAll();
    shown_ = shown;
    scheme_ = scheme;
}

void OnScreenControls::update(const Engine& engine, float dt) {
    refresh(engine);
    if (!shown_) return;

    switch (scheme_) {
        case 0:
            if (!held(Part::Wheel)) {
                const float back = kWheelReturn * std::max(dt, 0.0f);
                wheelAngle_ = std::abs(wheelAngle_) <= back
                                  ? 0.0f
                                  : wheelAngle_ - std::copysign(back, wheelAngle_);
            }
            steer_ = wheelAngle_ / kWheelLock;
            break;
        case 1:
            // The tilt is where the device (or the pointer) is now, never a sum of movements:
            // held level again, the bus straightens. A pointer on a pedal or on one of the
            // game's buttons leaves the tilt as it was, so that reaching for them does not swing
            // the bus.
            if (deviceTilt_) {
                rawTilt_ = *deviceTilt_;
            } else if (!mouseAt_) {
                rawTilt_ = 0.0f;
            } else if (std::none_of(holds_.begin(), holds_.end(),
                                    [](const Hold& h) { return h.pointer == kMouse; }) &&
                       !partAt(scheme_, toLayout(*mouseAt_, screen_)) &&
                       !SceneView(engine).widgetAt(*mouseAt_)) {
                rawTilt_ = std::clamp((mouseAt_->x - screen_.width * 0.5f) / kPointerFullTilt,
                                      -1.0f, 1.0f);
            }
            steer_ = applyDeadZone(rawTilt_, kTiltDeadZone);
            break;
        default:
            steer_ = (held(Part::Right) ? 1.0f : 0.0f) - (held(Part::Left) ? 1.0f : 0.0f);
            break;
    }
}

bool playerDriving(const Engine& engine) {
    if (engine.timeScale() <= 0.0) return false;
    if (!engine.findObjectOfType<DashboardInputs>()) return false;
    if (!VehicleController::activePlayer()) return false;
    for (const SceneView::WidgetView& w : SceneView(engine).widgets())
        if (isPanel(*w.widget)) return false;
    return true;
}

bool drivingControlsShown(const Engine& engine) {
    if (!playerDriving(engine)) return false;
    // A cutscene's camera (boarding, the arrival) shows the scene, not the driving controls.
    const Camera* camera = SceneView(engine).activeCamera();
    return camera && camera->gameObject().getComponent<FollowCamera>();
}

}  // namespace corvel::window
