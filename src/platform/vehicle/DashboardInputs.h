#pragma once

#include "platform/core/Component.h"

namespace corvel {

// The dashboard's side of the vehicle controller, placed on the dashboard canvas: it shows the
// speed of the active player vehicle and passes the driver's on-screen controls to it. A control
// is passed on when it changes, so a bus driven from elsewhere (a script, an autopilot) is not
// overridden by an idle dashboard.
class DashboardInputs : public Component {
    CORVEL_COMPONENT(DashboardInputs)

  public:
    static void reflect(ClassBuilder<DashboardInputs>& c);

    // The speed of the active player vehicle in km/h, 0 without one.
    float currentSpeedKmh() const;

    // The on-screen pedals (0..1), the steer (-1 left .. 1 right; touch buttons send -1, 0 or 1)
    // and the handbrake.
    void setThrottle(float value);
    void setBrake(float value);
    void setSteer(float value);
    void setHandbrake(bool on);

    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float steer() const { return steer_; }
    bool handbrake() const { return handbrake_; }

  private:
    void send() const;

    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float steer_ = 0.0f;
    bool handbrake_ = false;
};

}  // namespace corvel
