#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace corvel {

class Rigidbody;
class VehicleSettings;

// The simulation of one bus: engine, gearbox, fuel tank, speed and steering. It drives its
// object's Rigidbody every fixed step (velocity along the bus's heading and a yaw rate from a
// bicycle model of its two axles); the physics world moves the body and stops it at solid
// colliders, and the controller reads the body's velocity back at the next step, so a bus held by
// a barrier, or one whose velocity the game zeroes, really stands still.
//
// The driving inputs (throttle, brake, steer, handbrake) come from any source through
// setDriverInput: the on-screen dashboard, the automation runner, an autopilot. How the raw steer
// becomes the wheels' angle depends on the run's mobile control mode (VehicleSettings).
class VehicleController : public Component {
    CORVEL_COMPONENT(VehicleController)

  public:
    static void reflect(ClassBuilder<VehicleController>& c);

    VehicleController() = default;
    // A copy takes the settings and the tank, not the motion or the running gear change.
    VehicleController(const VehicleController& other);
    VehicleController& operator=(const VehicleController&) = delete;

    // ---- what the game reads and switches
    // The engine turns: without it the bus has no drive (brakes still work).
    bool engineRunning = false;
    // A bus-sized tank (litres), for a vehicle whose scene sets no tank of its own.
    static constexpr float kDefaultTank = 62.0f;
    // Fuel in the tank, in litres; never below 0.
    float fuelTank = kDefaultTank;
    // While on, a running engine burns fuel (more under throttle); an empty tank stops it.
    bool useFuelConsumption = false;
    // While on, the gearbox changes between the forward gears by itself.
    bool semiAutomaticGear = true;
    // False: the bus ignores the driver's inputs and coasts to a stop.
    bool canControl = true;
    // Neutral: no drive whatever the gear.
    bool NGear = false;
    // -1 reverse, 0 the first forward gear, 1 the second...
    int currentGear = 0;
    // Top speed in km/h.
    float maxSpeed = 80.0f;
    // The bus the player drives; the active player vehicle is the last one shown and enabled.
    bool isPlayer = true;

    // ---- tuning, set by scenes from the bus's data
    // Tank size in litres.
    float fuelCapacity = kDefaultTank;
    // Mass of the loaded bus in kg.
    float mass = 12000.0f;
    // Drive power at the wheels in watts, and the most force the tyres pass on at low speed (N).
    float enginePower = 240000.0f;
    float maxDriveForce = 26000.0f;
    // Rolling resistance as a share of the weight, and air drag in N per (m/s)^2.
    float rollingResistance = 0.01f;
    float dragFactor = 3.2f;
    // Drag of the engine in gear with the throttle released (N).
    float engineBrakeForce = 2400.0f;
    // Deceleration of full brake and of the handbrake (m/s^2).
    float brakeDeceleration = 4.5f;
    float handbrakeDeceleration = 2.5f;
    // Top speed in reverse (km/h).
    float maxReverseSpeed = 20.0f;
    // The top speed of each forward gear as a share of maxSpeed, lowest first.
    std::vector<float> gearSpeedShares{0.3f, 0.55f, 0.8f, 1.0f};
    // How long a gear change takes (s); no drive meanwhile.
    float gearChangeTime = 0.4f;
    // Distance between the axles (m) and the front wheels' largest angle (degrees): together they
    // give the turning circle, 2 * wheelbase / tan(maxSteerAngle), about 12 m.
    float wheelbase = 5.9f;
    float maxSteerAngle = 44.5f;
    // The steering is eased at speed so that the bus never corners harder than this (m/s^2).
    float maxLateralAcceleration = 4.0f;
    // Fuel burnt by the running engine at idle and at full throttle (litres per second). Tuned for
    // the game, not for a real bus: with normal driving (about 40% throttle on average) a full
    // 62-litre tank lasts about 15 minutes, three levels of four to six minutes.
    float idleFuelBurn = 0.03f;
    float fullThrottleFuelBurn = 0.12f;
    // Steering feel: touch buttons take this long to reach full lock (s); the on-screen wheel
    // follows the hand at wheelFollowRate and drifts back to centre at wheelReturnRate when let
    // go (full locks per second).
    float touchSteerTime = 0.3f;
    float wheelFollowRate = 4.0f;
    float wheelReturnRate = 1.0f;
    // The tilt and the stick turn the wheels at most this fast (full locks per second), so that a
    // flick of the phone or of the stick does not swerve the bus.
    float tiltSteerRate = 2.5f;

    // ---- driving
    // The driver's inputs, held until changed: throttle 0..1, brake 0..1, steer -1 (left) .. 1
    // (right), handbrake on or off.
    void setDriverInput(float throttle, float brake, float steer, bool handbrake);
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steerRaw_; }
    bool handbrakeInput() const { return handbrake_; }
    // The steering after the control mode, -1..1 of full lock.
    float steering() const { return steer_; }

    // Starts the timed gear change to gear (0 first forward gear, -1 reverse); it takes
    // gearChangeTime, without drive, and ends in that gear.
    void startGearChange(int gear);
    bool gearChanging() const { return gearChanging_; }
    // Switches the engine on or off; it does not start with an empty tank while fuel is consumed.
    void toggleEngine();

    // Speed along the heading in m/s (negative backwards), and its size in km/h.
    float forwardSpeed() const;
    float speedKmh() const;
    // The bus's physics body, added when the object has none.
    Rigidbody& rigidbody();

    // Manual reset: upright, back where it last stood upright if it has tipped over (otherwise
    // where it is), at rest.
    void resetVehicle();
    // Puts the bus at a position and rotation, at rest.
    void teleport(const Vector3& position, const Quaternion& rotation);

    // The active player vehicle of the current engine: the last shown, enabled controller marked
    // as player, or nullptr.
    static VehicleController* activePlayer();
    // The vehicle system's engine on/off toggle: toggles the active player vehicle's engine.
    // Returns false when there is none.
    static bool toggleActivePlayerEngine();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

  private:
    Routine gearChange(int gear, std::uint32_t serial);
    void finishGearChangeNow();
    void updateSteering(float raw, float dt);
    void autoShift(float forward, float throttle);
    float gearTopSpeed(int gear) const;  // m/s
    Vector3 heading() const;
    // The bus's world rotation.
    Quaternion worldRotation() const;
    // The turn's largest tangent, for the angle it was worked out from.
    float steerTangent();

    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float steerRaw_ = 0.0f;
    bool handbrake_ = false;
    float steer_ = 0.0f;
    bool gearChanging_ = false;
    int targetGear_ = 0;
    std::uint32_t gearSerial_ = 0;
    Vector3 lastUprightPosition_{0.0f};
    bool hasUprightPosition_ = false;
    Ref<Rigidbody> body_;
    VehicleSettings* settings_ = nullptr;
    // The heading worked out for the transform's matrix of version keptHeadingVersion_, while
    // headingKept_.
    mutable Vector3 keptHeading_{0.0f, 0.0f, 1.0f};
    mutable std::uint32_t keptHeadingVersion_ = 0;
    mutable bool headingKept_ = false;
    float tangentAngle_ = 0.0f;
    float tangent_ = 0.0f;
    bool tangentKept_ = false;
};

}  // namespace corvel
