/*
 * Held keys are eased into pedal and steering values, and the rows of the help overlay are put
 * together. The easing works on values kept between updates, so each call moves them on from where
 * the last one left them, by a share of the travel that grows with dt.
 */
#include "window/KeyboardControls.h"

#include <algorithm>

namespace corvel::window {

namespace {
// Lands exactly on target from either side instead of passing it; step must not be negative.
float towards(float value, float target, float step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}
}  // namespace

void KeyboardDriving::update(const DrivingKeys& keys, float dt) {
    if (keys.throttle || keys.brake || keys.left || keys.right || keys.handbrake) engaged_ = true;
    // The pedals ease in only: letting go drops them to 0 in the same update.
    throttle_ = keys.throttle ? towards(throttle_, 1.0f, dt / kThrottleTime) : 0.0f;
    brake_ = keys.brake ? towards(brake_, 1.0f, dt / 0.15f) : 0.0f;
    // Left and right held together cancel to 0, so the wheel returns to centre.
    const float target = (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
    if (target != 0.0f) {
        // Winding against the current lock first brings the wheel back at the return rate.
        const bool against = steer_ * target < 0.0f;
        // With steer_ at 0.5, left held and dt 0.03, the step is 0.03 / 0.3 = 0.1, giving 0.4.
        steer_ = towards(steer_, target, dt / (against ? kReturnTime : kSteerTime));
    } else {
        steer_ = towards(steer_, 0.0f, dt / kReturnTime);
    }
    handbrake_ = keys.handbrake;
}

std::vector<std::pair<std::string, std::string>> helpLines() {
    std::vector<std::pair<std::string, std::string>> lines = {
        {"W / Up", "throttle"},
        {"S / Down", "brake"},
        {"A D / Left Right", "steer"},
        {"Space", "handbrake"},
        {"C", "camera: follow, cab, high"},
    };
    for (const KeyBinding& k : buttonKeys()) lines.emplace_back(k.key, k.description);
    lines.emplace_back("Enter", "confirm (the first button of the panel on top)");
    lines.emplace_back("Mouse", "press the buttons, drag the sliders");
    lines.emplace_back("On screen", "wheel, tilt or arrows; the pedals (mouse or fingers)");
    lines.emplace_back("Pad triggers, stick", "throttle and brake, steer");
    lines.emplace_back("Pad A B X Y", "engine, horn, doors, camera");
    lines.emplace_back("Pad LB RB", "reverse, drive gear");
    lines.emplace_back("Pad Back, Start", "reset the bus, pause");
    lines.emplace_back("Pad on a panel", "d-pad: choose (a slider: move), A: press, B: back");
    lines.emplace_back("F11", "full screen");
    lines.emplace_back("F1", "this help");
    return lines;
}

}  // namespace corvel::window
