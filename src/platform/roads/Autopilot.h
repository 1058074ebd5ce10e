#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace corvel {

class Collider;
class RoadNetwork;
class RouteSignals;
class VehicleController;

// Drives a bus along the roads to a target with the driver's own inputs (setDriverInput: throttle,
// brake, steer, handbrake; the engine key and the drive gear when it needs them), the way a
// careful driver would: on its lane, slowing for the crossings and the turning loops, stopping
// for a solid obstacle ahead (following a moving one at a safe gap), at the stop line of a
// signalled junction on red (and on amber when it can stop), and stopping at the target. A target
// with a trigger volume is reached when the bus stands with its centre inside the volume; a solid
// target (a box across the lane) is reached by creeping into it until the two touch. It gives up
// when the bus makes no progress for a while (a lowered barrier) or when its time runs out.
//
// The route comes from the scene's RoadNetwork, planned from the bus's position and heading; a
// scene without roads gets the straight line to the target. The signals come from a component on
// the network's object that answers RouteSignals (none: no junction has signals). Waiting at a
// red light never counts as making no progress, and waiting behind a moving vehicle counts only
// after vehicleWaitFactor times stuckSeconds. The autopilot works in fixed steps,
// so it sees every step of the bus it drives whatever the frame length.
class Autopilot : public Component {
    CORVEL_COMPONENT(Autopilot)

  public:
    static void reflect(ClassBuilder<Autopilot>& c);

    // How the drive is going.
    enum class Status { Idle, Driving, Arrived, Failed };

    // ---- tuning
    // Top speed on the straight in km/h; 0 means the bus's own top speed. Never above the bus's.
    float cruiseSpeed = 0.0f;
    // Sideways acceleration allowed in bends (m/s^2): about 18 km/h through a right-angled turn at
    // a crossing and slower round the tighter loop at a dead end.
    float cornerAcceleration = 1.8f;
    // Never slower than this through a bend (km/h), nor faster than turnSpeed.
    float minimumCornerSpeed = 8.0f;
    float turnSpeed = 20.0f;
    // Deceleration planned for bends, stops and obstacles (m/s^2); the bus brakes at up to 4.5.
    float deceleration = 2.0f;
    // Speed for the last metres into a solid target (km/h).
    float creepSpeed = 5.0f;
    // Metres kept free in front of the bus when a solid obstacle that is not the target blocks the
    // lane.
    float obstacleGap = 2.5f;
    // Without this many metres of progress in stuckSeconds of game time the drive has failed.
    float stuckDistance = 0.5f;
    float stuckSeconds = 10.0f;
    // How many times stuckSeconds the bus may wait behind a vehicle (a body that moves) before
    // the drive has failed: traffic queueing at a light moves on.
    float vehicleWaitFactor = 8.0f;
    // Seconds of game time the whole drive may take; 0 for no limit.
    float timeLimit = 0.0f;

    // ---- driving
    // Starts driving vehicle to target. volume, when given, is the target's own collider: a
    // trigger to stop inside, or a solid box to run into at creep speed. roads, when given, is the
    // network to plan on; otherwise the scene's own (or a straight line when it has none).
    void drive(VehicleController& vehicle, const Vector3& target, Collider* volume = nullptr,
               const RoadNetwork* roads = nullptr);
    // Lets go of the bus (inputs released) and goes idle.
    void cancel();
    // Gives the drive up as failed for the reason given (a time limit kept from outside); the bus
    // is left braking.
    void abandon(const std::string& why);

    Status status() const { return status_; }
    bool arrived() const { return status_ == Status::Arrived; }
    bool failed() const { return status_ == Status::Failed; }
    // Why the drive failed, for the script's FAIL line; empty otherwise.
    const std::string& failure() const { return failure_; }

    // The planned lane points, start first.
    const std::vector<Vector3>& route() const { return points_; }
    // Metres along the route still to go (0 once past its end).
    float remaining() const;
    // Game seconds since the drive started.
    float elapsed() const { return elapsed_; }
    // The speed the autopilot aims for now, in km/h.
    float targetSpeedKmh() const { return targetSpeed_ * 3.6f; }
    // Whether the bus is held at a signal's stop line now.
    bool heldAtSignal() const { return heldAtSignal_; }
    // The stop lines of signalled junctions on the route: metres along it, the junction's node and
    // the road the route arrives on.
    struct SignalStop {
        float at = 0.0f;
        int node = -1;
        int road = -1;
        bool passed = false;
        bool committed = false;  // went on through amber: the line is crossed whatever follows
    };
    const std::vector<SignalStop>& signalStops() const { return signalStops_; }

    void fixedUpdate() override;

  private:
    enum class Goal { Point, Inside, Touch };
    struct Corner {
        float at = 0.0f;     // metres along the route
        float speed = 0.0f;  // m/s
    };

    // Where the bus stands at a fixed step: on the ground, its unit heading, its forward speed.
    struct Pose {
        Vector3 position{0.0f};
        Vector3 heading{0.0f, 0.0f, 1.0f};
        float speed = 0.0f;
    };

    // The steps of fixedUpdate(), in the order it takes them.
    VehicleController* drivenBus();
    static Pose poseOf(const VehicleController& vehicle);
    bool followRoute(const Pose& pose);
    bool reachedOrMissed(VehicleController& vehicle, const Pose& pose);
    bool stuckOrLate(const VehicleController& vehicle);
    void steerAndPedal(VehicleController& vehicle, const Pose& pose);

    void plan();
    void findCorners();
    void findSignalStops();
    const RouteSignals* signals() const;
    float signalLimit(const VehicleController& vehicle, const Pose& pose);
    float contactPoint(const VehicleController& vehicle, const Vector3& heading) const;
    void fail(const std::string& why);
    void finish();
    bool prepare(VehicleController& vehicle);
    void track(const Vector3& position);
    Vector3 pointAt(float s) const;
    float speedLimitAt(float s) const;
    float obstacleDistance(const VehicleController& vehicle, const Vector3& position,
                           const Vector3& heading);
    float steerFor(const VehicleController& vehicle, const Vector3& position,
                   const Vector3& heading, float speed) const;
    float steerInput(const VehicleController& vehicle, float wanted) const;
    void pedals(VehicleController& vehicle, float speed, float wantedSpeed, float& throttle,
                float& brake) const;
    bool insideVolume(const Vector3& position) const;
    bool touchingTarget(const VehicleController& vehicle) const;
    float halfLength(const VehicleController& vehicle, const Vector3& heading) const;
    // The vehicle's colliders, found among its components once while nothing comes or goes (a
    // bus carries many components, and the checks of every step ask for its colliders).
    const std::vector<const Collider*>& collidersOf(const VehicleController& vehicle) const;
    float halfWidth(const VehicleController& vehicle, const Vector3& heading) const;
    float distanceFromRoute(const Vector3& point, float reach) const;
    float cruise(const VehicleController& vehicle) const;

    Ref<VehicleController> vehicle_;
    Ref<Collider> volume_;
    Ref<const RoadNetwork> roads_;
    Vector3 target_{0.0f};
    Goal goal_ = Goal::Point;
    Status status_ = Status::Idle;
    std::string failure_;
    std::string blocker_;        // the solid obstacle ahead, by its object's name
    bool blockerMoves_ = false;  // the obstacle ahead is carried by a body (a vehicle)
    float blockerSpeed_ = 0.0f;  // its speed along the bus's heading (m/s)
    Ref<Component> signalsOwner_;
    const RouteSignals* signals_ = nullptr;  // the owner seen as signals, while it lives
    std::vector<SignalStop> signalStops_;
    bool heldAtSignal_ = false;

    std::vector<Vector3> points_;
    std::vector<float> along_;  // metres along the route at each point
    std::vector<Corner> corners_;
    float length_ = 0.0f;
    float contactAt_ = 0.0f;  // metres along the route where the bus's front meets a solid target
    std::size_t segment_ = 0;
    float progress_ = 0.0f;
    float offRoute_ = 0.0f;

    float elapsed_ = 0.0f;
    float bestProgress_ = 0.0f;
    float lastProgressTime_ = 0.0f;
    float targetSpeed_ = 0.0f;
    int replans_ = 0;
    mutable std::vector<const Collider*> colliders_;
    mutable const VehicleController* collidersVehicle_ = nullptr;
    mutable std::uint64_t collidersChanges_ = 0;  // the engine's count of changes, plus one
};

}  // namespace corvel
