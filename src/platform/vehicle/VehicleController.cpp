#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/LaneFinder.h"
#include "platform/vehicle/VehicleSettings.h"

namespace corvel {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kKmhPerMs = 3.6f;
// Below this the drive force is taken as at this speed: power over speed would be unbounded.
constexpr float kMinPowerSpeed = 0.5f;
// The governor eases the drive off over the last share of a gear's top speed.
constexpr float kGovernorBand = 0.02f;
// Upshift near the top of a gear, downshift once well inside the gear below.
constexpr float kUpshiftShare = 0.95f;
constexpr float kDownshiftShare = 0.7f;
// A bus tipped further than about 25 degrees is no longer upright.
constexpr float kUprightCosine = 0.9f;

// Every shown, enabled player vehicle, in the order they were enabled; the last alive one of the
// current engine is the active player vehicle.
std::vector<Ref<VehicleController>>& players() {
    static std::vector<Ref<VehicleController>> list;
    return list;
}

float moveTowards(float current, float target, float maxStep) {
    if (std::abs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

}  // namespace

void VehicleController::reflect(ClassBuilder<VehicleController>& c) {
    c.field("engineRunning", &VehicleController::engineRunning)
        .field("fuelTank", &VehicleController::fuelTank)
        .field("useFuelConsumption", &VehicleController::useFuelConsumption)
        .field("semiAutomaticGear", &VehicleController::semiAutomaticGear)
        .field("canControl", &VehicleController::canControl)
        .field("NGear", &VehicleController::NGear)
        .field("currentGear", &VehicleController::currentGear)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .property("speed", [](const VehicleController& v) { return v.speedKmh(); })
        .field("isPlayer", &VehicleController::isPlayer)
        .field("fuelCapacity", &VehicleController::fuelCapacity)
        .property("gearChanging", [](const VehicleController& v) { return v.gearChanging(); })
        .property("steering", [](const VehicleController& v) { return v.steering(); })
        .op("startGearChange", &VehicleController::startGearChange)
        .op("toggleEngine", &VehicleController::toggleEngine)
        .op("resetVehicle", &VehicleController::resetVehicle);
}

VehicleController::VehicleController(const VehicleController& other)
    : Component(other),
      engineRunning(other.engineRunning),
      fuelTank(other.fuelTank),
      useFuelConsumption(other.useFuelConsumption),
      semiAutomaticGear(other.semiAutomaticGear),
      canControl(other.canControl),
      NGear(other.NGear),
      currentGear(other.currentGear),
      maxSpeed(other.maxSpeed),
      isPlayer(other.isPlayer),
      fuelCapacity(other.fuelCapacity),
      mass(other.mass),
      enginePower(other.enginePower),
      maxDriveForce(other.maxDriveForce),
      rollingResistance(other.rollingResistance),
      dragFactor(other.dragFactor),
      engineBrakeForce(other.engineBrakeForce),
      brakeDeceleration(other.brakeDeceleration),
      handbrakeDeceleration(other.handbrakeDeceleration),
      maxReverseSpeed(other.maxReverseSpeed),
      gearSpeedShares(other.gearSpeedShares),
      gearChangeTime(other.gearChangeTime),
      wheelbase(other.wheelbase),
      maxSteerAngle(other.maxSteerAngle),
      maxLateralAcceleration(other.maxLateralAcceleration),
      idleFuelBurn(other.idleFuelBurn),
      fullThrottleFuelBurn(other.fullThrottleFuelBurn),
      touchSteerTime(other.touchSteerTime),
      wheelFollowRate(other.wheelFollowRate),
      wheelReturnRate(other.wheelReturnRate) {}

// ---------------------------------------------------------------- lifecycle

void VehicleController::awake() {
    settings_ = &engine().service<VehicleSettings>();
    (void)rigidbody();
    lastUprightPosition_ = transform().position();
    hasUprightPosition_ = true;
}

void VehicleController::onEnable() {
    auto& list = players();
    std::erase_if(list,
                  [this](const Ref<VehicleController>& r) { return !r.alive() || r == this; });
    list.emplace_back(this);
}

void VehicleController::onDisable() {
    std::erase_if(players(),
                  [this](const Ref<VehicleController>& r) { return !r.alive() || r == this; });
    // A hidden bus's routines stop; the gear it was changing to is in place when it comes back.
    finishGearChangeNow();
}

VehicleController* VehicleController::activePlayer() {
    const Engine* engine = Engine::current();
    if (!engine) return nullptr;
    const auto& list = players();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        VehicleController* v = it->get();
        if (v && v->isPlayer && &v->engine() == engine && v->isActiveAndEnabled()) return v;
    }
    return nullptr;
}

bool VehicleController::toggleActivePlayerEngine() {
    VehicleController* vehicle = activePlayer();
    if (!vehicle) return false;
    vehicle->toggleEngine();
    return true;
}

Rigidbody& VehicleController::rigidbody() {
    if (Rigidbody* body = body_.get()) return *body;
    Rigidbody* found = gameObject().getComponent<Rigidbody>();
    if (!found) found = gameObject().addComponent<Rigidbody>();
    body_ = found;
    return *found;
}

// ---------------------------------------------------------------- inputs and switches

void VehicleController::setDriverInput(float throttle, float brake, float steer, bool handbrake) {
    throttle_ = std::clamp(throttle, 0.0f, 1.0f);
    brake_ = std::clamp(brake, 0.0f, 1.0f);
    steerRaw_ = std::clamp(steer, -1.0f, 1.0f);
    handbrake_ = handbrake;
}

void VehicleController::toggleEngine() {
    if (engineRunning) {
        engineRunning = false;
    } else if (!useFuelConsumption || fuelTank > 0.0f) {
        engineRunning = true;
    }
}

void VehicleController::startGearChange(int gear) {
    const int forwardGears = std::max(1, static_cast<int>(gearSpeedShares.size()));
    targetGear_ = gear < 0 ? -1 : std::min(gear, forwardGears - 1);
    ++gearSerial_;
    if (gearChangeTime <= 0.0f || !gameObject().activeInHierarchy()) {
        currentGear = targetGear_;
        gearChanging_ = false;
        return;
    }
    gearChanging_ = true;
    startCoroutine(gearChange(targetGear_, gearSerial_), "gearChange");
}

Routine VehicleController::gearChange(int gear, std::uint32_t serial) {
    co_await WaitForSeconds{gearChangeTime};
    if (serial != gearSerial_) co_return;  // a later change took over
    currentGear = gear;
    gearChanging_ = false;
}

void VehicleController::finishGearChangeNow() {
    if (!gearChanging_) return;
    ++gearSerial_;
    currentGear = targetGear_;
    gearChanging_ = false;
}

// ---------------------------------------------------------------- reading the motion

Quaternion VehicleController::worldRotation() const {
    // The transform keeps a child's world rotation while its matrix is current; a root's is its
    // own.
    return transform().rotation();
}

float VehicleController::steerTangent() {
    if (!tangentKept_ || tangentAngle_ != maxSteerAngle) {
        tangentAngle_ = maxSteerAngle;
        tangent_ = std::tan(glm::radians(std::clamp(maxSteerAngle, 0.0f, 80.0f)));
        tangentKept_ = true;
    }
    return tangent_;
}

Vector3 VehicleController::heading() const {
    // Worked out once per matrix of the bus: the controller, the HUD, the hints and the autopilot
    // ask many times a step between the moves of the physics step. Kept only while the matrix is
    // current: a move or turn of the bus or a parent makes it stale, and working it out again
    // changes its version.
    const Transform& t = transform();
    if (headingKept_ && !t.worldStale() && t.worldVersion() == keptHeadingVersion_)
        return keptHeading_;
    Vector3 forward = worldRotation() * math::forward();
    forward.y = 0.0f;
    const float length = glm::length(forward);
    const Vector3 heading = length > 1e-4f ? forward / length : math::forward();
    keptHeading_ = heading;
    headingKept_ = !t.worldStale();
    keptHeadingVersion_ = t.worldVersion();
    return heading;
}

float VehicleController::forwardSpeed() const {
    const Rigidbody* body = body_.get();
    return body ? glm::dot(body->velocity, heading()) : 0.0f;
}

float VehicleController::speedKmh() const {
    return std::abs(forwardSpeed()) * kKmhPerMs;
}

float VehicleController::gearTopSpeed(int gear) const {
    if (gear < 0) return maxReverseSpeed / kKmhPerMs;
    float share = 1.0f;
    if (!gearSpeedShares.empty()) {
        const auto last = static_cast<int>(gearSpeedShares.size()) - 1;
        share = gearSpeedShares[static_cast<std::size_t>(std::min(gear, last))];
    }
    return maxSpeed / kKmhPerMs * share;
}

// ---------------------------------------------------------------- the fixed step

void VehicleController::fixedUpdate() {
    Rigidbody& body = rigidbody();
    const auto dt = static_cast<float>(Engine::kFixedStep);
    const Vector3 forward = heading();
    // What the world left of the last step's velocity: zero against a barrier.
    float v = glm::dot(body.velocity, forward);

    const float throttle = canControl ? throttle_ : 0.0f;
    const float brake = canControl ? brake_ : 0.0f;
    const bool handbrake = canControl && handbrake_;
    updateSteering(canControl ? steerRaw_ : 0.0f, dt);

    if (engineRunning && useFuelConsumption) {
        fuelTank -= (idleFuelBurn + (fullThrottleFuelBurn - idleFuelBurn) * throttle) * dt;
        if (fuelTank <= 0.0f) {
            fuelTank = 0.0f;
            engineRunning = false;  // the bus loses its drive and rolls to a stop
        }
    }

    const bool inGear = engineRunning && !NGear && !gearChanging_;
    float drive = 0.0f;  // m/s^2 along the heading
    if (inGear && throttle > 0.0f && mass > 0.0f) {
        const float direction = currentGear < 0 ? -1.0f : 1.0f;
        const float top = gearTopSpeed(currentGear);
        const float along = v * direction;
        const float force =
            std::min(maxDriveForce, enginePower / std::max(std::abs(along), kMinPowerSpeed));
        const float governor =
            top > 0.0f ? std::clamp((top - along) / (kGovernorBand * top), 0.0f, 1.0f) : 0.0f;
        drive = direction * throttle * force * governor / mass;
    }
    float resistance = rollingResistance * kGravity + brake * brakeDeceleration;
    if (mass > 0.0f) resistance += dragFactor * v * v / mass;
    if (handbrake) resistance += handbrakeDeceleration;
    if (inGear && throttle <= 0.0f && mass > 0.0f) resistance += engineBrakeForce / mass;

    v += drive * dt;
    // Resistances slow the bus down to rest, never past it.
    if (std::abs(v) <= resistance * dt) {
        v = 0.0f;
    } else {
        v -= (v > 0.0f ? 1.0f : -1.0f) * resistance * dt;
    }
    v = std::clamp(v, -maxReverseSpeed / kKmhPerMs, maxSpeed / kKmhPerMs);

    // Kinematic bicycle: the turn radius is wheelbase / tan(angle), eased at speed so that the
    // sideways acceleration v^2 / radius stays within grip.
    float tangent = steerTangent();
    if (std::abs(v) > 0.1f)
        tangent = std::min(tangent, wheelbase * maxLateralAcceleration / (v * v));
    body.velocity = forward * v;
    body.yawRate = wheelbase > 0.0f ? v * steer_ * tangent / wheelbase : 0.0f;

    if ((worldRotation() * math::up()).y >= kUprightCosine) {
        lastUprightPosition_ = transform().position();
        hasUprightPosition_ = true;
    }
    autoShift(v, throttle);
}

void VehicleController::updateSteering(float raw, float dt) {
    const MobileControlMode mode = settings_ ? settings_->mode() : MobileControlMode::TouchScreen;
    const float sensitivity = settings_ ? settings_->steerSensitivity() : 1.0f;
    const float scaled = std::clamp(raw * sensitivity, -1.0f, 1.0f);
    switch (mode) {
        case MobileControlMode::TouchScreen: {
            // Left and right buttons: held, the steer ramps to full lock; released, back to centre.
            const float target = raw > 0.1f ? 1.0f : (raw < -0.1f ? -1.0f : 0.0f);
            const float rate = (touchSteerTime > 0.0f ? dt / touchSteerTime : 2.0f) * sensitivity;
            steer_ = moveTowards(steer_, target, rate);
            break;
        }
        case MobileControlMode::SteeringWheel:
            // The wheel follows the hand; let go, it drifts back to centre.
            if (std::abs(raw) > 0.01f) {
                steer_ = moveTowards(steer_, scaled, wheelFollowRate * dt);
            } else {
                steer_ = moveTowards(steer_, 0.0f, wheelReturnRate * dt);
            }
            break;
        case MobileControlMode::Gyro:
        case MobileControlMode::Joystick:
            // The tilt or the stick's position is the steer, reached at a limited rate.
            steer_ = moveTowards(steer_, scaled, tiltSteerRate * dt);
            break;
    }
}

// The semi-automatic gearbox: up near the top of a forward gear while the driver accelerates (a
// timed change, without drive), down as the bus slows (at once while the throttle is released).
void VehicleController::autoShift(float forward, float throttle) {
    if (!semiAutomaticGear || gearChanging_ || NGear || currentGear < 0) return;
    const int top = std::max(1, static_cast<int>(gearSpeedShares.size())) - 1;
    if (currentGear > top) currentGear = top;
    if (currentGear < top && throttle > 0.0f &&
        forward >= gearTopSpeed(currentGear) * kUpshiftShare) {
        startGearChange(currentGear + 1);
    } else if (currentGear > 0 && forward < gearTopSpeed(currentGear - 1) * kDownshiftShare) {
        if (throttle > 0.0f) {
            startGearChange(currentGear - 1);
        } else {
            currentGear -= 1;
        }
    }
}

// ---------------------------------------------------------------- placing the bus

void VehicleController::resetVehicle() {
    Transform& t = transform();
    const Vector3 forward = heading();
    const bool tipped = t.up().y < kUprightCosine;
    Vector3 position = t.position();
    if (hasUprightPosition_) {
        position =
            tipped ? lastUprightPosition_ : Vector3{position.x, lastUprightPosition_.y, position.z};
    }
    // Where the scene has roads, the bus goes back onto the nearest lane, facing the way its
    // traffic runs: out of the grass, off a kerb, out from between houses.
    const LaneFinder* lanes = nullptr;
    engine().forEachObject([&](const GameObject& o) {
        for (const auto& c : o.components())
            if (!lanes) lanes = dynamic_cast<const LaneFinder*>(c.get());
    });
    if (lanes) {
        if (const std::optional<LaneFinder::Placement> lane = lanes->nearestLane(position)) {
            teleport(lane->position, math::lookRotation(lane->forward));
            return;
        }
    }
    teleport(position, math::lookRotation(forward));
}

void VehicleController::teleport(const Vector3& position, const Quaternion& rotation) {
    transform().setPositionAndRotation(position, rotation);
    Rigidbody& body = rigidbody();
    body.velocity = Vector3{0.0f};
    body.yawRate = 0.0f;
    steer_ = 0.0f;
    if (transform().up().y >= kUprightCosine) {
        lastUprightPosition_ = position;
        hasUprightPosition_ = true;
    }
}

}  // namespace corvel
