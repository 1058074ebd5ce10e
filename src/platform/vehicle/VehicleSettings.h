#pragma once

#include <optional>

#include "platform/core/Service.h"

namespace corvel {

// How the driver's raw steering input becomes the steering of the bus.
enum class MobileControlMode : int {
    TouchScreen = 0,    // left/right buttons: the steer ramps to full lock and back
    Gyro = 1,           // tilting the device: the tilt is the steer
    SteeringWheel = 2,  // an on-screen wheel: it follows the hand and drifts back when let go
    Joystick = 3,       // a stick: its position is the steer
};

// The control schemes a player picks from, as the game stores them: 0 the steering wheel, 1 tilt,
// 2 the left and right buttons. The one mapping from a stored scheme to the mode the bus steers
// by; a number that names no scheme has no mode.
std::optional<MobileControlMode> modeOfControlScheme(int scheme);
// The scheme whose mode this is; none for a mode that no scheme picks (the joystick).
std::optional<int> controlSchemeOfMode(MobileControlMode mode);

// The vehicle system's settings, one per run: the mobile control mode every vehicle controller
// steers by. Reached as engine.service<VehicleSettings>().
class VehicleSettings : public Service {
  public:
    explicit VehicleSettings(Engine& engine) : Service(engine) {}

    // The mode number (touch screen 0, gyro 1, steering wheel 2, joystick 3).
    int mobileControlMode = static_cast<int>(MobileControlMode::TouchScreen);

    // Sets the mode; numbers outside 0-3 leave it unchanged. Returns whether it was taken.
    bool setMobileControlMode(int mode);
    MobileControlMode mode() const;

    // How strongly the driver's steer turns the wheels: 1 as made, below 1 gentler, above 1
    // sharper (the tilt, the wheel and the stick are scaled; the touch buttons ramp faster).
    static constexpr float kMinSteerSensitivity = 0.5f;
    static constexpr float kMaxSteerSensitivity = 2.0f;
    float steerSensitivity() const { return steerSensitivity_; }
    // Sets it, kept within the bounds above (a value that is not a number leaves it as it was).
    void setSteerSensitivity(float sensitivity);

    // The settings of the current engine (made on first use).
    static VehicleSettings& current();

  private:
    float steerSensitivity_ = 1.0f;
};

}  // namespace corvel
