#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "platform/core/Ref.h"
#include "platform/ui/CanvasPoint.h"
#include "window/UiCanvas.h"
#include "window/controls/GamepadControls.h"
#include "window/controls/OnScreenControls.h"

namespace corvel {
class Button;
class Engine;
class Slider;
}  // namespace corvel

namespace corvel::window {

class KeyboardDriving;

// Where the window's events land: the canvas in drawable pixels, the drawable's size, and
// drawable pixels per window point (mouse events come in points, fingers in fractions of the
// window).
struct EventViewport {
    CanvasBox canvas;
    float drawableWidth = 1280.0f;
    float drawableHeight = 720.0f;
    float pixelRatio = 1.0f;
};

// The phone's hands in SDL events: the mouse and fingers on the on-screen controls, fingers on
// the game's widgets (to the input service, as the mouse goes through the canvas), the
// accelerometer as the tilt, and game controllers. Each frame it passes what the keyboard, the
// on-screen controls and the pads give together to the dashboard's inputs: the strongest pedal,
// the steers added up, and only what changed, so that an idle front end never overrides another
// driver.
class SdlControls {
  public:
    // Sideways acceleration (m/s^2) that counts as full tilt: about 30 degrees of roll.
    static constexpr float kFullTilt = 4.9f;

    SdlControls();
    ~SdlControls();
    SdlControls(const SdlControls&) = delete;
    SdlControls& operator=(const SdlControls&) = delete;

    // Starts SDL's game controller and sensor systems (once SDL is up), opens the pads plugged
    // in and the accelerometer if the device has one. Without them the rest still works.
    void start();
    // Closes the pads and the accelerometer and stops those systems (before SDL quits).
    void stop();

    // Takes an event. Returns true when it is used up here (a press on an on-screen control, a
    // finger, the accelerometer, a pad); mouse movements are only looked at and go on to the
    // canvas.
    bool handle(Engine& engine, const SDL_Event& event, const EventViewport& viewport);

    // Once a frame before the engine's: the on-screen controls, then the pedals and the steer of
    // every source to the dashboard. dt in seconds of real time.
    void apply(Engine& engine, float dt, const KeyboardDriving& keyboard);

    // Called with each scene button a finger or a pad pressed, and when a pad asks for the next
    // view.
    std::function<void(const Button*)> onClick;
    std::function<void()> onNextView;

    OnScreenControls& onScreen() { return onScreen_; }
    const OnScreenControls& onScreen() const { return onScreen_; }
    GamepadControls& gamepad() { return gamepad_; }
    const GamepadControls& gamepad() const { return gamepad_; }
    bool hasAccelerometer() const { return accelerometer_ != nullptr; }

  private:
    struct Finger {
        int id;          // the input service's finger id
        bool onControl;  // held by an on-screen control, not the game's UI
        CanvasPoint at;  // where it is now
        Ref<GameObject> pressed;
        Ref<Slider> slider;
    };

    void fingerDown(Engine& engine, const SDL_TouchFingerEvent& f, const EventViewport& viewport);
    void fingerMove(Engine& engine, const SDL_TouchFingerEvent& f, const EventViewport& viewport);
    void fingerUp(Engine& engine, const SDL_TouchFingerEvent& f, const EventViewport& viewport);

    OnScreenControls onScreen_;
    GamepadControls gamepad_;
    std::map<SDL_FingerID, Finger> fingers_;
    bool mouseOnControl_ = false;
    SDL_Sensor* accelerometer_ = nullptr;
    Uint32 subsystems_ = 0;
};

}  // namespace corvel::window
