#include "window/controls/SdlControls.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/view/SceneView.h"
#include "window/KeyboardControls.h"

namespace corvel::window {

namespace {

CanvasPoint fingerPoint(const SDL_TouchFingerEvent& f, const EventViewport& v) {
    return v.canvas.toCanvas(f.x * v.drawableWidth, f.y * v.drawableHeight);
}

CanvasPoint mousePoint(float x, float y, const EventViewport& v) {
    return v.canvas.toCanvas(x * v.pixelRatio, y * v.pixelRatio);
}

void dragSlider(Slider& s, CanvasPoint at) {
    const CanvasRect r = s.canvasRect();
    const float share = std::clamp((at.x - r.x) / std::max(r.width, 1.0f), 0.0f, 1.0f);
    s.setValue(s.minValue + (s.maxValue - s.minValue) * share);
}

}  // namespace

SdlControls::SdlControls() {
    gamepad_.onClick = [this](const Button* b) {
        if (onClick) onClick(b);
    };
    gamepad_.onNextView = [this] {
        if (onNextView) onNextView();
    };
}

SdlControls::~SdlControls() {
    stop();
}

void SdlControls::stop() {
    gamepad_.closeAll();
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    accelerometer_ = nullptr;
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
    subsystems_ = 0;
}

void SdlControls::start() {
    // Fingers are fingers here, not a mouse as well: a finger on a pedal must not press what
    // lies under the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    for (Uint32 system : {SDL_INIT_GAMECONTROLLER, SDL_INIT_SENSOR})
        if (SDL_InitSubSystem(system) == 0) subsystems_ |= system;
    if (subsystems_ & SDL_INIT_GAMECONTROLLER) gamepad_.openAttached();
    if (subsystems_ & SDL_INIT_SENSOR)
        for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
}

bool SdlControls::handle(Engine& engine, const SDL_Event& event, const EventViewport& viewport) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            onScreen_.move(OnScreenControls::kMouse,
                           mousePoint(static_cast<float>(event.motion.x),
                                      static_cast<float>(event.motion.y), viewport));
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            mouseOnControl_ =
                onScreen_.press(engine, OnScreenControls::kMouse,
                                mousePoint(static_cast<float>(event.button.x),
                                           static_cast<float>(event.button.y), viewport));
            return mouseOnControl_;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            const bool wasOnControl = mouseOnControl_;
            mouseOnControl_ = false;
            onScreen_.release(OnScreenControls::kMouse);
            return wasOnControl;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) onScreen_.pointerLeft();
            return false;
        case SDL_FINGERDOWN:
            fingerDown(engine, event.tfinger, viewport);
            return true;
        case SDL_FINGERMOTION:
            fingerMove(engine, event.tfinger, viewport);
            return true;
        case SDL_FINGERUP:
            fingerUp(engine, event.tfinger, viewport);
            return true;
        case SDL_SENSORUPDATE: {
            // SDL reports only the sensors opened, and the accelerometer is the one we open.
            // Held in landscape with its top to the left, rolling the device to the right turns
            // gravity's pull towards its top (+y); held the other way round, towards its bottom.
            float sideways = event.sensor.data[1];
            if (SDL_GetDisplayOrientation(0) == SDL_ORIENTATION_LANDSCAPE_FLIPPED)
                sideways = -sideways;
            onScreen_.setDeviceTilt(sideways / kFullTilt);
            return true;
        }
        default:
            return gamepad_.handle(engine, event);
    }
}

void SdlControls::fingerDown(Engine& engine, const SDL_TouchFingerEvent& f,
                             const EventViewport& viewport) {
    if (fingers_.contains(f.fingerId)) fingerUp(engine, f, viewport);
    // The smallest id free, so that the input service's ids stay small.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& entry) { return entry.second.id == id; }))
        ++id;
    const CanvasPoint at = fingerPoint(f, viewport);
    Finger finger{id, false, at, nullptr, nullptr};
    if (onScreen_.press(engine, id, at)) {
        finger.onControl = true;
    } else {
        const SceneView view(engine);
        GameObject* target = view.objectAt(at);
        finger.pressed = target;
        engine.service<Input>().touchDown(id, at, target);
        if (auto* slider = dynamic_cast<Slider*>(const_cast<Widget*>(view.widgetAt(at)))) {
            finger.slider = slider;
            dragSlider(*slider, at);
        }
    }
    fingers_.emplace(f.fingerId, finger);
}

void SdlControls::fingerMove(Engine& engine, const SDL_TouchFingerEvent& f,
                             const EventViewport& viewport) {
    auto it = fingers_.find(f.fingerId);
    if (it == fingers_.end()) return;
    Finger& finger = it->second;
    const CanvasPoint at = fingerPoint(f, viewport);
    if (finger.onControl) {
        onScreen_.move(finger.id, at);
    } else {
        engine.service<Input>().touchMove(finger.id, {at.x - finger.at.x, at.y - finger.at.y});
        if (Slider* slider = finger.slider.get()) dragSlider(*slider, at);
    }
    finger.at = at;
}

void SdlControls::fingerUp(Engine& engine, const SDL_TouchFingerEvent& f,
                           const EventViewport& viewport) {
    auto it = fingers_.find(f.fingerId);
    if (it == fingers_.end()) return;
    const Finger finger = it->second;
    fingers_.erase(it);
    if (finger.onControl) {
        onScreen_.release(finger.id);
        return;
    }
    // The input service clicks a button pressed and released under the finger; the window hears
    // of it too (a view button moves its eye).
    GameObject* pressed = finger.pressed.get();
    GameObject* under = SceneView(engine).objectAt(fingerPoint(f, viewport));
    Button* button = pressed && pressed == under ? pressed->getComponent<Button>() : nullptr;
    const bool clicks = button && button->interactable && button->isActiveAndEnabled();
    engine.service<Input>().touchUp(finger.id);
    if (clicks && onClick) onClick(button);
}

void SdlControls::apply(Engine& engine, float dt, const KeyboardDriving& keyboard) {
    onScreen_.update(engine, dt);
    gamepad_.update(engine);
    DashboardInputs* dash = engine.findObjectOfType<DashboardInputs>();
    if (!dash) return;
    const bool keys = keyboard.engaged();
    // On a panel the pad moves between buttons; its triggers and stick drive only the bus.
    const bool pad = onScreen_.shown();
    const float throttle = std::max({keys ? keyboard.throttle() : 0.0f, onScreen_.throttle(),
                                     pad ? gamepad_.throttle() : 0.0f});
    const float brake = std::max(
        {keys ? keyboard.brake() : 0.0f, onScreen_.brake(), pad ? gamepad_.brake() : 0.0f});
    const float steer = std::clamp(
        (keys ? keyboard.steer() : 0.0f) + onScreen_.steer() + (pad ? gamepad_.steer() : 0.0f),
        -1.0f, 1.0f);
    const bool handbrake = keys && keyboard.handbrake();
    // Only what changed is passed on: a bus driven from elsewhere (a script, the autopilot) is
    // left alone while nobody touches the controls.
    if (throttle != dash->throttle()) dash->setThrottle(throttle);
    if (brake != dash->brake()) dash->setBrake(brake);
    if (steer != dash->steer()) dash->setSteer(steer);
    if (handbrake != dash->handbrake()) dash->setHandbrake(handbrake);
}

}  // namespace corvel::window
