#include "platform/roads/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/roads/RouteSignals.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

namespace corvel {

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kGravity = 9.81f;
// Below this the bus has all but stopped (m/s): where it must stop, it brakes to a standstill.
constexpr float kAtRest = 0.05f;
// At most this the bus stands still (m/s).
constexpr float kStill = 1e-4f;
// Pure pursuit: the point aimed at lies this far ahead along the route, more at speed.
constexpr float kLookaheadBase = 4.0f;
constexpr float kLookaheadPerSpeed = 0.6f;  // metres per m/s
constexpr float kLookaheadMin = 5.0f;
constexpr float kLookaheadMax = 16.0f;
// A bend's sharpness is the turn of the route within this many metres either side of a corner.
constexpr float kBendWindow = 10.0f;
// Kinks of the route smaller than this are not bends (radians, about 3 degrees).
constexpr float kMinBendAngle = 0.05f;
// The bend speed holds from this far before a corner to this far after it (metres).
constexpr float kBendEntry = 6.0f;
constexpr float kBendExit = 6.0f;
// The pedals aim for the speed wanted where the bus will be this long from now (s).
constexpr float kPedalHorizon = 0.5f;
// Harder braking allowed for an obstacle that comes into view (m/s^2).
constexpr float kObstacleDeceleration = 3.0f;
// The line looking for obstacles runs at this height above the bus's base (metres).
constexpr float kObstacleLineHeight = 0.8f;
// The projection onto the route searches this far ahead of the last one, so a lane that comes
// back close by (the loop at a dead end) is not taken for the one being driven.
constexpr float kTrackWindow = 20.0f;
// Farther than this from the route the bus plans again from where it is, at most kMaxReplans times.
constexpr float kReplanDistance = 15.0f;
constexpr int kMaxReplans = 5;
// A solid target is touched when their gap is at most this (the world's contact skin and a bit).
constexpr float kTouchGap = 0.05f;
// The creep into a solid target starts this far before the contact point (metres).
constexpr float kCreepRun = 4.0f;
// Driving this far past a solid target's contact point without touching it is a miss.
constexpr float kMissDistance = 6.0f;
// A point target is reached when the bus stands within this distance of it along the route.
constexpr float kPointTolerance = 2.5f;
// A route passes a junction when it comes this close to the junction's centre (metres).
constexpr float kJunctionReach = 9.0f;
// The road a route arrives on is the one under it this far before the junction's centre.
constexpr float kApproachProbe = 12.0f;
// The bus stops this far short of a stop line (metres), and counts as past it once its front is
// this far over it.
constexpr float kStopLineMargin = 0.5f;
// A vehicle ahead is on the route when it stands within this of the bus's sides (metres); the
// second look for vehicles runs along the route's chord this far ahead.
constexpr float kRouteCorridor = 1.2f;
constexpr float kRouteChord = 12.0f;
// Braking on amber is only asked for when it takes no more than this (m/s^2).
constexpr float kAmberDeceleration = 2.5f;

Vector3 flat(const Vector3& v) {
    return {v.x, 0.0f, v.z};
}

// The right-hand side of a unit ground direction (x right, z forward).
Vector3 rightOf(const Vector3& d) {
    return {d.z, 0.0f, -d.x};
}

std::string metres(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

}  // namespace

void Autopilot::reflect(ClassBuilder<Autopilot>& c) {
    c.field("cruiseSpeed", &Autopilot::cruiseSpeed)
        .field("cornerAcceleration", &Autopilot::cornerAcceleration)
        .field("minimumCornerSpeed", &Autopilot::minimumCornerSpeed)
        .field("turnSpeed", &Autopilot::turnSpeed)
        .field("deceleration", &Autopilot::deceleration)
        .field("creepSpeed", &Autopilot::creepSpeed)
        .field("obstacleGap", &Autopilot::obstacleGap)
        .field("stuckDistance", &Autopilot::stuckDistance)
        .field("stuckSeconds", &Autopilot::stuckSeconds)
        .field("timeLimit", &Autopilot::timeLimit)
        .field("vehicleWaitFactor", &Autopilot::vehicleWaitFactor)
        .property("heldAtSignal", [](const Autopilot& a) { return a.heldAtSignal(); })
        .property("arrived", [](const Autopilot& a) { return a.arrived(); })
        .property("failed", [](const Autopilot& a) { return a.failed(); })
        .property("failure", [](const Autopilot& a) { return a.failure(); })
        .property("remaining", [](const Autopilot& a) { return a.remaining(); })
        .property("targetSpeed", [](const Autopilot& a) { return a.targetSpeedKmh(); })
        .op("cancel", &Autopilot::cancel);
}

// ---------------------------------------------------------------- starting and ending

void Autopilot::drive(VehicleController& vehicle, const Vector3& target, Collider* volume,
                      const RoadNetwork* roads) {
    vehicle_ = &vehicle;
    volume_ = volume;
    roads_ = roads ? roads : RoadNetwork::find(engine());
    target_ = target;
    goal_ = !volume ? Goal::Point : (volume->isTrigger ? Goal::Inside : Goal::Touch);
    status_ = Status::Driving;
    failure_.clear();
    elapsed_ = 0.0f;
    targetSpeed_ = 0.0f;
    replans_ = 0;
    plan();
}

void Autopilot::cancel() {
    if (VehicleController* vehicle = vehicle_.get(); vehicle && status_ == Status::Driving)
        vehicle->setDriverInput(0.0f, 0.0f, 0.0f, false);
    status_ = Status::Idle;
}

void Autopilot::abandon(const std::string& why) {
    if (status_ == Status::Driving) fail(why);
}

void Autopilot::fail(const std::string& why) {
    status_ = Status::Failed;
    failure_ = why;
    if (VehicleController* vehicle = vehicle_.get())
        vehicle->setDriverInput(0.0f, 1.0f, 0.0f, false);
}

// Arrived: the foot stays on the brake, and stays there after the autopilot is gone (the inputs
// hold until someone changes them).
void Autopilot::finish() {
    status_ = Status::Arrived;
    if (VehicleController* vehicle = vehicle_.get())
        vehicle->setDriverInput(0.0f, 1.0f, 0.0f, false);
}

// ---------------------------------------------------------------- the route

void Autopilot::plan() {
    VehicleController& vehicle = vehicle_.require("Autopilot.vehicle");
    const Vector3 position = flat(vehicle.transform().position());
    Vector3 heading = flat(vehicle.transform().forward());
    heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : math::forward();

    auto routeTo = [&](const Vector3& aim) -> std::vector<Vector3> {
        if (const RoadNetwork* roads = roads_.get()) return roads->route(position, heading, aim);
        return {position, flat(aim)};
    };
    points_ = routeTo(target_);
    // A volume that does not reach the lane beside the target's own point is aimed at by its
    // centre instead.
    if (goal_ == Goal::Inside && !points_.empty() && !insideVolume(points_.back())) {
        if (const Collider* volume = volume_.get()) {
            std::vector<Vector3> toCentre = routeTo(volume->worldShape().center);
            if (!toCentre.empty() && insideVolume(toCentre.back())) points_ = std::move(toCentre);
        }
    }
    if (points_.empty()) {
        fail("no road leads from the bus to the target");
        return;
    }
    for (Vector3& p : points_) p = flat(p);
    if (points_.size() == 1) points_.push_back(points_.front());

    along_.assign(points_.size(), 0.0f);
    for (std::size_t i = 1; i < points_.size(); ++i)
        along_[i] = along_[i - 1] + glm::length(points_[i] - points_[i - 1]);
    length_ = along_.back();

    findCorners();
    contactAt_ = goal_ == Goal::Touch ? contactPoint(vehicle, heading) : length_;

    segment_ = 0;
    progress_ = 0.0f;
    track(position);
    bestProgress_ = progress_;
    lastProgressTime_ = elapsed_;
    findSignalStops();
}

// The component on the network's object that says what its signals show, or nothing.
const RouteSignals* Autopilot::signals() const {
    return signalsOwner_.get() ? signals_ : nullptr;
}

// The signalled junctions the route passes, each with the stop line before it on the road the
// route arrives by. A junction whose stop line the bus's front has passed already is left out.
void Autopilot::findSignalStops() {
    signalStops_.clear();
    signalsOwner_ = nullptr;
    signals_ = nullptr;
    heldAtSignal_ = false;
    const RoadNetwork* roads = roads_.get();
    if (!roads || points_.size() < 2) return;
    for (const auto& component : roads->gameObject().components())
        if (const auto* found = dynamic_cast<const RouteSignals*>(component.get())) {
            signalsOwner_ = component.get();
            signals_ = found;
            break;
        }
    const RouteSignals* source = signals();
    if (!source) return;
    const RoadGraph& graph = roads->graph;
    const VehicleController& vehicle = vehicle_.require("Autopilot.vehicle");
    const float front = progress_ + halfLength(vehicle, flat(vehicle.transform().forward()));
    for (std::size_t n = 0; n < graph.nodeCount(); ++n) {
        const int node = static_cast<int>(n);
        if (!source->signalled(node)) continue;
        const Vector3 centre = flat(graph.nodePosition(node));
        // The route's closest approach to the junction's centre.
        float bestDistance = 1e30f;
        float bestAlong = 0.0f;
        for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
            const Vector3 ab = points_[i + 1] - points_[i];
            const float span2 = glm::dot(ab, ab);
            const float t = span2 > 1e-9f
                                ? std::clamp(glm::dot(centre - points_[i], ab) / span2, 0.0f, 1.0f)
                                : 0.0f;
            const float distance = glm::length(centre - (points_[i] + ab * t));
            if (distance < bestDistance) {
                bestDistance = distance;
                bestAlong = along_[i] + std::sqrt(span2) * t;
            }
        }
        if (bestDistance > kJunctionReach) continue;
        const RoadGraph::Spot spot = graph.nearest(pointAt(bestAlong - kApproachProbe));
        if (spot.road < 0) continue;
        const RoadGraph::Road& road = graph.roads()[static_cast<std::size_t>(spot.road)];
        if (road.a != node && road.b != node) continue;
        SignalStop stop;
        stop.at = bestAlong - junctionClearance(graph, node);
        stop.node = node;
        stop.road = spot.road;
        stop.passed = front > stop.at + kStopLineMargin;
        if (!stop.passed) signalStops_.push_back(stop);
    }
    std::sort(signalStops_.begin(), signalStops_.end(),
              [](const SignalStop& a, const SignalStop& b) { return a.at < b.at; });
}

// The fastest the bus may go for the next signal on its way: a stop at the line on red, and on
// amber unless it is too close to stop comfortably (then it goes on, and keeps going).
float Autopilot::signalLimit(const VehicleController& vehicle, const Pose& pose) {
    heldAtSignal_ = false;
    const RouteSignals* source = signals();
    if (!source) return 1e9f;
    const float front = progress_ + halfLength(vehicle, pose.heading);
    const float speed = std::max(pose.speed, 0.0f);
    for (SignalStop& stop : signalStops_) {
        if (stop.passed) continue;
        if (front > stop.at + kStopLineMargin) {
            stop.passed = true;
            continue;
        }
        if (stop.committed) continue;
        const RouteSignals::Show show = source->showing(stop.node, stop.road);
        if (show == RouteSignals::Show::Go) continue;
        const float distance = stop.at - front;
        if (show == RouteSignals::Show::StopIfAble &&
            (distance <= kStopLineMargin ||
             speed * speed / (2.0f * distance) > kAmberDeceleration)) {
            stop.committed = true;
            continue;
        }
        heldAtSignal_ = true;
        // Planned like a stop at the target: where the bus will be shortly, braking as for a
        // bend, so the pedals keep up and it stands at the line.
        const float horizon = speed * kPedalHorizon;
        return std::sqrt(2.0f * std::max(deceleration, 0.1f) *
                         std::max(0.0f, distance - kStopLineMargin - horizon));
    }
    return 1e9f;
}

// The bends: each corner's turn, summed with its neighbours' within the window, gives the radius
// of the arc the bus drives round it, and from that the speed through it.
void Autopilot::findCorners() {
    std::vector<std::pair<float, float>> turns;  // (metres along, angle)
    for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
        const Vector3 in = points_[i] - points_[i - 1];
        const Vector3 out = points_[i + 1] - points_[i];
        if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
        const float cosine =
            std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f);
        const float angle = std::acos(cosine);
        if (angle >= kMinBendAngle) turns.emplace_back(along_[i], angle);
    }
    corners_.clear();
    const float fastest = std::max(turnSpeed, minimumCornerSpeed) / kKmhPerMs;
    const float slowest = minimumCornerSpeed / kKmhPerMs;
    for (const auto& [at, angle] : turns) {
        float total = 0.0f;
        for (const auto& [other, otherAngle] : turns)
            if (std::abs(other - at) <= kBendWindow) total += otherAngle;
        const float radius = 2.0f * kBendWindow / std::max(total, 1e-3f);
        const float speed = std::sqrt(std::max(cornerAcceleration, 0.1f) * radius);
        corners_.push_back({at, std::clamp(speed, slowest, fastest)});
    }
}

// Metres along the route where the bus's front meets a solid target's near face.
float Autopilot::contactPoint(const VehicleController& vehicle, const Vector3& heading) const {
    const Vector3 last =
        points_.size() >= 2 ? points_.back() - points_[points_.size() - 2] : heading;
    const Vector3 direction = glm::length(last) > 1e-3f ? glm::normalize(last) : heading;
    float reach = 0.0f;
    if (const Collider* volume = volume_.get()) {
        const CollisionShape& shape = volume->currentShape();
        // How far before the route's end the target's near face stands.
        reach = shape.extent(direction) - glm::dot(flat(shape.center) - points_.back(), direction);
    }
    return length_ - std::max(reach, 0.0f) - halfLength(vehicle, heading);
}

float Autopilot::remaining() const {
    return std::max(0.0f, length_ - progress_);
}

// The point s metres along the route; past its end the route runs on straight.
Vector3 Autopilot::pointAt(float s) const {
    if (points_.empty()) return target_;
    if (s <= 0.0f) return points_.front();
    if (s >= length_) {
        Vector3 direction =
            points_.size() >= 2 ? points_.back() - points_[points_.size() - 2] : Vector3{0.0f};
        if (glm::length(direction) < 1e-3f) {
            const VehicleController* vehicle = vehicle_.get();
            direction = vehicle ? flat(vehicle->transform().forward()) : math::forward();
        }
        return points_.back() + glm::normalize(direction) * (s - length_);
    }
    const auto it = std::upper_bound(along_.begin(), along_.end(), s);
    const auto i = static_cast<std::size_t>(it - along_.begin());  // along_[i - 1] <= s < along_[i]
    const float span = along_[i] - along_[i - 1];
    const float t = span > 1e-6f ? (s - along_[i - 1]) / span : 0.0f;
    return points_[i - 1] + (points_[i] - points_[i - 1]) * t;
}

// Where the bus is along the route: the nearest point of the segments a little ahead of the last
// projection, never going back.
void Autopilot::track(const Vector3& position) {
    if (points_.size() < 2 || along_.size() != points_.size()) return;
    float bestDistance = 1e30f;
    std::size_t bestSegment = segment_;
    float bestAlong = progress_;
    const std::size_t last = points_.size() - 1;
    for (std::size_t i = segment_; i < last; ++i) {
        if (along_[i] > progress_ + kTrackWindow) break;
        const Vector3 a = points_[i];
        const Vector3 ab = points_[i + 1] - a;
        const float span2 = glm::dot(ab, ab);
        float t = span2 > 1e-9f ? glm::dot(position - a, ab) / span2 : 0.0f;
        // The last segment runs on past the route's end.
        t = std::max(t, 0.0f);
        if (i + 1 < last) t = std::min(t, 1.0f);
        const float distance = glm::length(position - (a + ab * t));
        if (distance < bestDistance) {
            bestDistance = distance;
            bestSegment = i;
            bestAlong = along_[i] + std::sqrt(span2) * t;
        }
    }
    segment_ = bestSegment;
    progress_ = std::max(progress_, bestAlong);
    offRoute_ = bestDistance;
}

// ---------------------------------------------------------------- speed

float Autopilot::cruise(const VehicleController& vehicle) const {
    const float top = vehicle.maxSpeed;
    const float wanted = cruiseSpeed > 0.0f ? std::min(cruiseSpeed, top) : top;
    return std::max(wanted, 0.0f) / kKmhPerMs;
}

// The fastest the bus may go s metres along the route: slow enough to make the next bend and to
// stop where it must.
float Autopilot::speedLimitAt(float s) const {
    const float a = std::max(deceleration, 0.1f);
    const VehicleController& vehicle = vehicle_.require("Autopilot.vehicle");
    float limit = cruise(vehicle);
    for (const Corner& corner : corners_) {
        if (s > corner.at + kBendExit) continue;
        const float before = std::max(0.0f, corner.at - kBendEntry - s);
        limit = std::min(limit, std::sqrt(corner.speed * corner.speed + 2.0f * a * before));
    }
    if (goal_ == Goal::Touch) {
        const float creep = std::max(creepSpeed, 0.5f) / kKmhPerMs;
        const float before = std::max(0.0f, contactAt_ - kCreepRun - s);
        limit = std::min(limit, std::sqrt(creep * creep + 2.0f * a * before));
    } else {
        limit = std::min(limit, std::sqrt(2.0f * a * std::max(0.0f, length_ - s)));
    }
    return limit;
}

// How far ahead of the bus's front a solid obstacle stands on its line (a lowered barrier, a
// vehicle across the lane), within braking range; the target itself is no obstacle.
float Autopilot::obstacleDistance(const VehicleController& vehicle, const Vector3& position,
                                  const Vector3& heading) {
    const float speed = std::max(vehicle.forwardSpeed(), 0.0f);
    const float range = speed * speed / (2.0f * kObstacleDeceleration) + obstacleGap + 10.0f;
    const Vector3 front =
        position + heading * (halfLength(vehicle, heading) + 0.05f) +
        Vector3{0.0f, vehicle.transform().position().y + kObstacleLineHeight, 0.0f};
    PhysicsWorld& world = PhysicsWorld::of(engine());
    std::optional<RaycastHit> hit = world.raycast(front, heading, range);
    // A vehicle the line meets off the route (waiting on the other lane of the road the bus
    // turns into) is not in the way; the line along the route's next metres looks past it.
    if (hit && hit->collider->attachedRigidbody() &&
        distanceFromRoute(hit->point, range) > halfWidth(vehicle, heading) + kRouteCorridor) {
        const float from = progress_ + halfLength(vehicle, heading);
        Vector3 chord = pointAt(from + kRouteChord) - pointAt(from);
        chord = glm::length(chord) > 1e-3f ? glm::normalize(chord) : heading;
        hit = world.raycast(front, chord, range);
        if (hit &&
            (!hit->collider->attachedRigidbody() ||
             distanceFromRoute(hit->point, range) > halfWidth(vehicle, heading) + kRouteCorridor))
            hit.reset();
    }
    if (!hit || hit->collider == volume_.get()) {
        blocker_.clear();
        blockerMoves_ = false;
        blockerSpeed_ = 0.0f;
        return 1e9f;
    }
    blocker_ = hit->collider->gameObject().name();
    const Rigidbody* body = hit->collider->attachedRigidbody();
    blockerMoves_ = body != nullptr;
    blockerSpeed_ = body ? std::max(0.0f, glm::dot(flat(body->velocity), heading)) : 0.0f;
    return hit->distance;
}

// Throttle and brake that bring the bus to the wanted speed within the pedal horizon, from what
// the bus's own figures say its drive, brakes and resistances do.
void Autopilot::pedals(VehicleController& vehicle, float speed, float wantedSpeed, float& throttle,
                       float& brake) const {
    throttle = 0.0f;
    brake = 0.0f;
    const float mass = std::max(vehicle.mass, 1.0f);
    const float wantedAcceleration = (wantedSpeed - speed) / kPedalHorizon;
    const float resistance =
        vehicle.rollingResistance * kGravity + vehicle.dragFactor * speed * speed / mass;
    if (speed < -kAtRest) {
        brake = 1.0f;  // rolling backwards: stop first
        return;
    }
    if (wantedSpeed <= 0.0f && speed <= kAtRest) {
        brake = 1.0f;  // hold still
        return;
    }
    const float coasting = resistance + vehicle.engineBrakeForce / mass;
    if (wantedAcceleration > -coasting) {
        const float force =
            std::min(vehicle.maxDriveForce, vehicle.enginePower / std::max(speed, 0.5f));
        const float drive = force / mass;
        if (drive > 0.0f)
            throttle = std::clamp((wantedAcceleration + resistance) / drive, 0.0f, 1.0f);
    } else if (vehicle.brakeDeceleration > 0.0f) {
        brake =
            std::clamp((-wantedAcceleration - coasting) / vehicle.brakeDeceleration, 0.0f, 1.0f);
    }
}

// ---------------------------------------------------------------- steering

// Pure pursuit: the arc from the bus through a point ahead on the route, as a share of the
// steering the bus has at this speed.
float Autopilot::steerFor(const VehicleController& vehicle, const Vector3& position,
                          const Vector3& heading, float speed) const {
    const float lookahead = std::clamp(kLookaheadBase + kLookaheadPerSpeed * std::abs(speed),
                                       kLookaheadMin, kLookaheadMax);
    const Vector3 aim = pointAt(progress_ + lookahead);
    const Vector3 to = aim - position;
    const float distance = glm::length(to);
    if (distance < 0.5f) return 0.0f;
    const Vector3 direction = to / distance;
    const float sine = glm::dot(direction, rightOf(heading));
    float curvature = 2.0f * sine / distance;
    if (glm::dot(direction, heading) < 0.0f)
        curvature = sine >= 0.0f ? 1.0f : -1.0f;  // behind: full lock
    float tangent = std::tan(glm::radians(std::clamp(vehicle.maxSteerAngle, 0.0f, 80.0f)));
    if (std::abs(speed) > 0.1f)
        tangent =
            std::min(tangent, vehicle.wheelbase * vehicle.maxLateralAcceleration / (speed * speed));
    if (tangent <= 1e-6f) return 0.0f;
    return std::clamp(curvature * vehicle.wheelbase / tangent, -1.0f, 1.0f);
}

// The raw steer input that gives the wanted steering under the run's control mode: the stick and
// the tilt are the steer; the wheel follows the hand; the touch buttons only know left, nothing and
// right, so the autopilot taps whichever brings the steering nearest.
float Autopilot::steerInput(const VehicleController& vehicle, float wanted) const {
    const VehicleSettings& settings = engine().service<VehicleSettings>();
    const float sensitivity = settings.steerSensitivity();
    switch (settings.mode()) {
        case MobileControlMode::TouchScreen: {
            const float rate =
                (vehicle.touchSteerTime > 0.0f
                     ? static_cast<float>(Engine::kFixedStep) / vehicle.touchSteerTime
                     : 2.0f) *
                sensitivity;
            const float now = vehicle.steering();
            float best = 0.0f;
            float bestError = 1e9f;
            for (float press : {0.0f, -1.0f, 1.0f}) {
                const float next =
                    std::abs(press - now) <= rate ? press : now + (press > now ? rate : -rate);
                const float error = std::abs(next - wanted);
                if (error < bestError - 1e-6f) {
                    bestError = error;
                    best = press;
                }
            }
            return best;
        }
        case MobileControlMode::SteeringWheel:
            // A hand that holds the wheel almost straight keeps it there; let go it would drift.
            if (std::abs(wanted) <= 0.01f) return wanted >= 0.0f ? 0.011f : -0.011f;
            return std::clamp(wanted / sensitivity, -1.0f, 1.0f);
        case MobileControlMode::Gyro:
        case MobileControlMode::Joystick:
            // The driver's steer is scaled by the sensitivity before it turns the wheels.
            return std::clamp(wanted / sensitivity, -1.0f, 1.0f);
    }
    return wanted;
}

// ---------------------------------------------------------------- the bus and the target

const std::vector<const Collider*>& Autopilot::collidersOf(const VehicleController& vehicle) const {
    const std::uint64_t changes = engine().objectChanges() + 1;
    if (collidersVehicle_ != &vehicle || collidersChanges_ != changes) {
        colliders_.clear();
        for (const auto& component : vehicle.gameObject().components())
            if (const auto* collider = dynamic_cast<const Collider*>(component.get()))
                colliders_.push_back(collider);
        collidersVehicle_ = &vehicle;
        collidersChanges_ = changes;
    }
    return colliders_;
}

float Autopilot::halfLength(const VehicleController& vehicle, const Vector3& heading) const {
    float reach = 0.0f;
    for (const Collider* collider : collidersOf(vehicle)) {
        if (collider->isTrigger || !collider->enabled()) continue;
        const CollisionShape& shape = collider->currentShape();
        reach = std::max(
            reach,
            shape.extent(heading) +
                glm::dot(flat(shape.center) - flat(vehicle.transform().position()), heading));
    }
    return reach > 0.0f ? reach : 5.0f;
}

float Autopilot::halfWidth(const VehicleController& vehicle, const Vector3& heading) const {
    return std::max(0.0f, halfLength(vehicle, rightOf(heading)));
}

// How far a point lies from the route ahead of the bus (within reach metres of its front).
float Autopilot::distanceFromRoute(const Vector3& point, float reach) const {
    const Vector3 p = flat(point);
    float best = 1e30f;
    if (along_.size() != points_.size()) return best;
    for (std::size_t i = segment_; i + 1 < points_.size(); ++i) {
        if (along_[i] > progress_ + reach + 20.0f) break;
        const Vector3 a = points_[i];
        const Vector3 ab = points_[i + 1] - a;
        const float span2 = glm::dot(ab, ab);
        const float t = span2 > 1e-9f ? std::clamp(glm::dot(p - a, ab) / span2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

bool Autopilot::insideVolume(const Vector3& position) const {
    const Collider* volume = volume_.get();
    if (!volume) return false;
    const CollisionShape& shape = volume->currentShape();
    // Measured on the ground: the bus's centre at the volume's own height.
    const Vector3 probe{position.x, shape.center.y, position.z};
    return glm::length(shape.closestPoint(probe) - probe) < 1e-4f;
}

bool Autopilot::touchingTarget(const VehicleController& vehicle) const {
    const Collider* target = volume_.get();
    if (!target) return false;
    const CollisionShape& shape = target->currentShape();
    for (const Collider* collider : collidersOf(vehicle)) {
        if (collider->isTrigger || !collider->enabled()) continue;
        if (contactOf(collider->currentShape(), shape, -kTouchGap).depth >= -kTouchGap) return true;
    }
    return false;
}

// ---------------------------------------------------------------- the fixed step

// Starts the engine and puts the bus in a forward gear when it needs them, as the driver would.
bool Autopilot::prepare(VehicleController& vehicle) {
    if (!vehicle.engineRunning) {
        vehicle.toggleEngine();
        if (!vehicle.engineRunning) {
            fail("the engine does not start (the tank is empty)");
            return false;
        }
    }
    if (vehicle.currentGear < 0 && !vehicle.gearChanging()) vehicle.startGearChange(0);
    return true;
}

// One fixed step of the drive: where the bus is, whether the drive is over, then the pedals and
// the steering for the next step.
void Autopilot::fixedUpdate() {
    if (status_ != Status::Driving) return;
    VehicleController* vehicle = drivenBus();
    if (!vehicle) return;
    elapsed_ += static_cast<float>(Engine::kFixedStep);
    if (!prepare(*vehicle)) return;

    const Pose pose = poseOf(*vehicle);
    if (!followRoute(pose)) return;
    if (reachedOrMissed(*vehicle, pose)) return;
    if (stuckOrLate(*vehicle)) return;
    steerAndPedal(*vehicle, pose);
}

// The bus being driven, or nothing (and the drive failed) when it or the target is gone.
VehicleController* Autopilot::drivenBus() {
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle || !vehicle->gameObject().activeInHierarchy()) {
        fail("the bus is gone");
        return nullptr;
    }
    if (goal_ != Goal::Point && !volume_.get()) {
        fail("the target is gone");
        return nullptr;
    }
    return vehicle;
}

Autopilot::Pose Autopilot::poseOf(const VehicleController& vehicle) {
    Pose pose;
    pose.position = flat(vehicle.transform().position());
    const Vector3 heading = flat(vehicle.transform().forward());
    pose.heading = glm::length(heading) > 1e-4f ? glm::normalize(heading) : math::forward();
    pose.speed = vehicle.forwardSpeed();
    return pose;
}

// Tracks the bus along the route and plans again when it has strayed far from it; false when the
// drive is over (it strays too often, or no road leads on).
bool Autopilot::followRoute(const Pose& pose) {
    track(pose.position);
    if (offRoute_ <= kReplanDistance) return true;
    if (++replans_ > kMaxReplans) {
        fail("the bus keeps leaving the route (" + metres(offRoute_) + " m off it)");
        return false;
    }
    plan();
    return status_ == Status::Driving;
}

// Arrived? Once there the bus brakes, and the drive ends when it stands quite still. True when
// this step needs no more (arrived, braking to arrive, or failed).
bool Autopilot::reachedOrMissed(VehicleController& vehicle, const Pose& pose) {
    const bool atRest = std::abs(pose.speed) < kAtRest;
    auto arrive = [&] {
        if (std::abs(pose.speed) <= kStill) {
            finish();
        } else {
            vehicle.setDriverInput(0.0f, 1.0f, 0.0f, false);
        }
    };
    switch (goal_) {
        case Goal::Touch:
            // The world has taken away the speed into the target already; what it does on the
            // touch (a level that ends and stops the clock) must not keep the drive from ending.
            if (touchingTarget(vehicle)) {
                finish();
                return true;
            }
            if (progress_ > contactAt_ + kMissDistance) {
                fail("drove past the target without touching it");
                return true;
            }
            return false;
        case Goal::Inside:
            if (atRest && insideVolume(pose.position)) {
                arrive();
                return true;
            }
            if (atRest && progress_ >= length_ - 0.5f) {
                fail("stopped at the end of the route, outside the target's volume");
                return true;
            }
            return false;
        case Goal::Point:
            if (atRest && std::abs(length_ - progress_) <= kPointTolerance) {
                arrive();
                return true;
            }
            return false;
    }
    return false;
}

// Progress, or the lack of it, and the time limit; true when the drive has failed on them.
bool Autopilot::stuckOrLate(const VehicleController& vehicle) {
    if (progress_ > bestProgress_ + stuckDistance) {
        bestProgress_ = progress_;
        lastProgressTime_ = elapsed_;
    } else if (heldAtSignal_) {
        lastProgressTime_ = elapsed_;  // waiting for green is no lack of progress
    } else if (elapsed_ - lastProgressTime_ >
               stuckSeconds * (blockerMoves_ ? std::max(vehicleWaitFactor, 1.0f) : 1.0f)) {
        std::string why = "no progress for " + metres(elapsed_ - lastProgressTime_) + " s, stuck " +
                          metres(remaining()) + " m short of the target";
        if (!vehicle.canControl)
            why += " (the bus does not answer its controls: canControl is off)";
        else if (!blocker_.empty())
            why += " (in front of \"" + blocker_ + "\")";
        fail(why);
        return true;
    }
    if (timeLimit > 0.0f && elapsed_ > timeLimit) {
        fail("not there after " + metres(timeLimit) + " s, " + metres(remaining()) +
             " m short of the target");
        return true;
    }
    return false;
}

// Speed: the limit where the bus will be shortly, and the obstacle ahead from here; then the
// pedals for that speed and the steering along the route.
void Autopilot::steerAndPedal(VehicleController& vehicle, const Pose& pose) {
    const float horizon = std::max(pose.speed, 0.0f) * kPedalHorizon;
    targetSpeed_ = std::min(speedLimitAt(progress_ + horizon), speedLimitAt(progress_));
    const float obstacle = obstacleDistance(vehicle, pose.position, pose.heading);
    // Behind a moving vehicle the bus may go as fast as still lets it stop behind it should the
    // vehicle brake as hard: its speed, plus what the free gap allows.
    const float free = std::max(0.0f, obstacle - obstacleGap - horizon);
    targetSpeed_ = std::min(targetSpeed_, std::sqrt(blockerSpeed_ * blockerSpeed_ +
                                                    2.0f * kObstacleDeceleration * free));
    targetSpeed_ = std::min(targetSpeed_, signalLimit(vehicle, pose));
    float throttle = 0.0f;
    float brake = 0.0f;
    pedals(vehicle, pose.speed, targetSpeed_, throttle, brake);

    const float steer =
        steerInput(vehicle, steerFor(vehicle, pose.position, pose.heading, pose.speed));
    vehicle.setDriverInput(throttle, brake, steer, false);
}

}  // namespace corvel
