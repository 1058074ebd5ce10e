#pragma once

#include <optional>
#include <vector>

#include "platform/ui/CanvasPoint.h"
#include "platform/ui/ScreenLayout.h"

namespace corvel {
class Engine;
}

namespace corvel::window {

// The phone's driving controls on screen, for the control scheme the level has chosen: a
// steering wheel turned by dragging it round (scheme 0), tilting the device (scheme 1; on a
// desktop the pointer's place across the screen stands in for the tilt), or left and right arrow
// buttons (scheme 2); the brake and accelerator pedals in every scheme. Fingers and the mouse
// work alike and at once: one finger steers while another holds a pedal. They are there only
// while the player drives (the dashboard up, no panel over it, the game not paused); a press
// where one of the game's widgets lies goes to the widget. What they give is read by the front
// end and passed to the dashboard's inputs.
class OnScreenControls {
  public:
    // The parts a pointer can hold.
    enum class Part { Wheel, Throttle, Brake, Left, Right };
    // The pointer id of the mouse; fingers use their own ids (0 and up).
    static constexpr int kMouse = -1;

    // Where the controls lie on the reference canvas: the wheel and the arrows under the left
    // thumb, clear of the buttons below them; the pedals under the right thumb, between the
    // dashboard and the minimap; the tilt gauge above the dashboard.
    static constexpr CanvasPoint kWheelCentre{300.0f, 330.0f};
    static constexpr float kWheelRadius = 160.0f;
    static constexpr CanvasRect kLeftArrow{60.0f, 245.0f, 170.0f, 170.0f};
    static constexpr CanvasRect kRightArrow{260.0f, 245.0f, 170.0f, 170.0f};
    static constexpr CanvasRect kBrake{1352.0f, 820.0f, 88.0f, 230.0f};
    static constexpr CanvasRect kThrottle{1446.0f, 770.0f, 84.0f, 280.0f};
    static constexpr CanvasRect kTiltGauge{660.0f, 776.0f, 600.0f, 48.0f};

    // The wheel turns this far either way to full lock (degrees), and back to the centre at this
    // rate once let go (degrees a second).
    static constexpr float kWheelLock = 135.0f;
    static constexpr float kWheelReturn = 300.0f;
    // A hand this near the wheel's centre does not turn it: its angle would jump about.
    static constexpr float kWheelHub = 0.2f;  // of the radius
    // A tilt of this share of full tilt or less steers straight, so that a phone held a little
    // askew does not pull the bus.
    static constexpr float kTiltDeadZone = 0.08f;
    // On a desktop the pointer this far from the middle of the screen is full tilt (canvas
    // pixels).
    static constexpr float kPointerFullTilt = 0.4f * ReferenceCanvas::kWidth;

    // The scheme shown while the vehicle steers by a mode no scheme picks: pedals only.
    static constexpr int kNoScheme = -1;
    // The positions above are laid out on the 16:9 reference canvas. On a screen of another
    // shape the controls keep to the bottom corners under the thumbs: those of the left half of
    // the canvas to the bottom-left corner, those of the right half to the bottom-right one, and
    // the tilt gauge to the bottom edge's middle. A point of the layout where it is shown, and
    // a point of the screen back in the layout (by the half of the screen it lies in).
    static CanvasPoint onScreen(CanvasPoint layout, const ScreenCanvas& screen);
    static CanvasPoint toLayout(CanvasPoint onScreen, const ScreenCanvas& screen);

    // A tilt after the dead zone, scaled back to reach 1 at full tilt.
    static float applyDeadZone(float tilt, float deadZone);
    // Which part lies at a point in a scheme, if any.
    static std::optional<Part> partAt(int scheme, CanvasPoint at);

    // ---- what the front end feeds
    // A pointer goes down at a canvas point. Returns true when a control took it (shown, a
    // control there and no widget of the game over it); otherwise it belongs to the game's UI.
    bool press(const Engine& engine, int pointer, CanvasPoint at);
    // A pointer is now at a canvas point (the mouse also when no button is held: the tilt).
    void move(int pointer, CanvasPoint at);
    // A pointer lifts. Returns true when it was holding a control.
    bool release(int pointer);
    // The mouse left the window: its stand-in tilt goes back to level.
    void pointerLeft();
    // The device's sideways tilt, -1 (left) .. 1 (right) of full tilt, from an accelerometer.
    // Once one reports, the pointer no longer stands in.
    void setDeviceTilt(float tilt);

    // Once a frame before the engine's: reads the scheme and whether the player drives now, turns
    // the wheel back when let go, and works out the pedals and the steer. dt in seconds of real
    // time.
    void update(const Engine& engine, float dt);

    // ---- what it gives, for the dashboard and for drawing
    bool shown() const { return shown_; }
    int scheme() const { return scheme_; }
    float throttle() const { return held(Part::Throttle) ? 1.0f : 0.0f; }
    float brake() const { return held(Part::Brake) ? 1.0f : 0.0f; }
    // -1 (left) .. 1 (right): the wheel's angle of its lock, the tilt after the dead zone, or
    // the arrow held.
    float steer() const { return steer_; }
    float wheelAngle() const { return wheelAngle_; }
    // The tilt before the dead zone, and whether the pointer stands in for it.
    float rawTilt() const { return rawTilt_; }
    bool pointerTilt() const { return !deviceTilt_.has_value(); }
    bool held(Part part) const;

  private:
    struct Hold {
        int pointer;
        Part part;
        float lastAngle;  // the wheel: where the hand was, in degrees round its centre
    };

    // Reads the scheme and whether the player drives now.
    void refresh(const Engine& engine);
    void releaseAll();

    std::vector<Hold> holds_;
    std::optional<float> deviceTilt_;
    std::optional<CanvasPoint> mouseAt_;
    // The shape of the screen the controls are shown on, as last read from the engine.
    ScreenCanvas screen_;
    bool shown_ = false;
    int scheme_ = 0;
    float wheelAngle_ = 0.0f;
    float rawTilt_ = 0.0f;
    float steer_ = 0.0f;
};

// Whether the player drives now, so that the driving keys of a pad work: a scene with the
// dashboard up and a bus in play, the game running, and no panel (a sprite "panel" or "manual")
// shown over it. The doors' camera at a stop counts: the doors must close from the pad there.
bool playerDriving(const Engine& engine);
// Whether the on-screen driving controls show: the player drives and looks through the driving
// camera (not a cutscene's, as at a stop with the doors open or at the arrival).
bool drivingControlsShown(const Engine& engine);

}  // namespace corvel::window
