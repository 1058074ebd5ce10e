#include "city/Traffic.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "city/CityLife.h"
#include "city/Ground.h"
#include "city/TrafficLights.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/RouteSignals.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/view/SceneView.h"

namespace corvel {

namespace {

using ground::flat;
using ground::rightOf;
using ground::unitOr;

constexpr float kKmh = 3.6f;
// Speeds through a junction (m/s): straight on, turning, turning round at a dead end.
constexpr float kStraightSpeed = 9.0f;
constexpr float kTurnSpeed = 5.5f;
constexpr float kTurnRoundSpeed = 3.0f;
// A car decides whether to take the coming junction this far (metres) beyond its braking
// distance before the stop line, and holds its way through from then on.
constexpr float kDecideAhead = 6.0f;
// The indicator goes on this far before the junction.
constexpr float kSignalAhead = 35.0f;
// Cars wait this much farther back than the junction's edge, clear of a turning bus's sweep.
constexpr float kStopLineBack = 7.0f;
// A car the bus presses against backs away this fast (m/s), while there is room behind it.
constexpr float kBackingSpeed = 1.0f;
// A dead end leaves this much room for turning round (metres from its end).
constexpr float kDeadEndRoom = 7.0f;
// The bus is looked for this far ahead of a car (metres), in steps of kBusProbeStep.
constexpr float kBusLookahead = 45.0f;
constexpr float kBusProbeStep = 1.0f;
// Room kept beside the bus, and the lane it claims when it moves off beside a car's lane.
constexpr float kBusSideRoom = 0.3f;
constexpr float kBusPullingOut = 3.0f;
// Cars keep out of a junction while the bus is within this of its edge (metres), or will be
// within kBusArrivalSeconds at its speed.
constexpr float kBusInJunction = 7.0f;
constexpr float kBusArrivalSeconds = 4.0f;
// A car the bus touches stands this long (s).
constexpr float kStunSeconds = 4.0f;
// Seconds behind the standing bus before a car passes it on a free lane; how long the move takes.
constexpr float kPassAfter = 5.0f;
constexpr float kLaneChangeSeconds = 3.0f;
// Spawning: attempts per step, and how close (metres along the lane) another car may be.
constexpr int kSpawnAttempts = 4;
constexpr float kSpawnClearance = 18.0f;
constexpr float kSpawnClearOfBus = 40.0f;
// The most cars the pool ever makes.
constexpr int kMostCars = 400;
// Indicators blink at this period (s).
constexpr float kBlinkPeriod = 0.8f;

std::vector<float> cumulative(const std::vector<Vector3>& points) {
    std::vector<float> along(points.size(), 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i)
        along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
    return along;
}

// The point s metres along a polyline (clamped to its ends), and the direction there.
Vector3 pointAlong(const std::vector<Vector3>& points, const std::vector<float>& along, float s,
                   Vector3* direction) {
    if (points.empty()) return Vector3{0.0f};
    if (points.size() == 1 || along.size() != points.size()) {
        if (direction) *direction = {0.0f, 0.0f, 1.0f};
        return points.front();
    }
    const auto it = std::upper_bound(along.begin(), along.end(), s);
    std::size_t i = static_cast<std::size_t>(it - along.begin());
    i = std::clamp<std::size_t>(i, 1, points.size() - 1);
    const Vector3 a = points[i - 1];
    const Vector3 b = points[i];
    const float span = along[i] - along[i - 1];
    const float t = span > 1e-6f ? std::clamp((s - along[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
    if (direction) *direction = unitOr(flat(b - a), {0.0f, 0.0f, 1.0f});
    return a + (b - a) * t;
}

// The part of a polyline from `from` metres to `to` metres along it.
std::vector<Vector3> slice(const std::vector<Vector3>& points, float from, float to) {
    const std::vector<float> along = cumulative(points);
    std::vector<Vector3> out;
    out.push_back(pointAlong(points, along, from, nullptr));
    for (std::size_t i = 0; i < points.size(); ++i)
        if (along[i] > from && along[i] < to) out.push_back(points[i]);
    out.push_back(pointAlong(points, along, to, nullptr));
    return out;
}

std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

std::uint32_t stepRandom(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return mix(state);
}

// The car bodies of the city: length, width, height and colours.
struct Model {
    Vector3 size;
};
constexpr Model kModels[] = {
    {{1.8f, 1.45f, 4.5f}},  // saloon
    {{1.75f, 1.5f, 3.9f}},  // hatchback
    {{1.9f, 1.95f, 4.9f}},  // van
    {{1.85f, 1.6f, 4.7f}},  // estate
};
const Vector3 kColours[] = {
    {0.80f, 0.12f, 0.10f}, {0.12f, 0.25f, 0.60f}, {0.92f, 0.92f, 0.90f}, {0.15f, 0.15f, 0.17f},
    {0.55f, 0.57f, 0.60f}, {0.85f, 0.65f, 0.10f}, {0.20f, 0.45f, 0.25f}, {0.45f, 0.10f, 0.30f},
};

}  // namespace

// ---------------------------------------------------------------- the car

void TrafficCar::reflect(ClassBuilder<TrafficCar>& c) {
    c.property("speed", [](const TrafficCar& car) { return car.speedKmh(); })
        .property("state", [](const TrafficCar& car) { return car.stateText(); })
        .property("indicator", [](const TrafficCar& car) { return car.indicatorText(); })
        .property("braking", [](const TrafficCar& car) { return car.braking; })
        .property("lane", [](const TrafficCar& car) { return car.lane; })
        .property("junction", [](const TrafficCar& car) { return car.junction; });
}

std::string TrafficCar::stateText() const {
    switch (state) {
        case State::Driving:
            return "driving";
        case State::Waiting:
            return "waiting";
        case State::Stopped:
            return "stopped";
    }
    return "driving";
}

std::string TrafficCar::indicatorText() const {
    switch (indicator) {
        case Indicator::Left:
            return "left";
        case Indicator::Right:
            return "right";
        case Indicator::None:
            return "none";
    }
    return "none";
}

// ---------------------------------------------------------------- the traffic

// A footprint on the ground: centre, unit forward, half length and half width, and the speed
// along forward.
struct Traffic::Body {
    Vector3 centre{0.0f};
    Vector3 forward{0.0f, 0.0f, 1.0f};
    float halfLength = 0.0f;
    float halfWidth = 0.0f;
    float speed = 0.0f;
    CollisionShape shape;
    // Whether a ground point lies within the footprint grown by margin sideways and ahead.
    bool holds(const Vector3& p, float sideMargin, float endMargin) const {
        const Vector3 d = flat(p - centre);
        return std::abs(glm::dot(d, forward)) <= halfLength + endMargin &&
               std::abs(glm::dot(d, rightOf(forward))) <= halfWidth + sideMargin;
    }
};

// Who is where at the start of a step: the cars of each lane by distance along it, and the cars
// holding or crossing each junction.
struct Traffic::Others {
    std::vector<std::vector<TrafficCar*>> onLane;
    std::vector<std::vector<TrafficCar*>> atNode;
};

void Traffic::reflect(ClassBuilder<Traffic>& c) {
    c.field("cars", &Traffic::cars)
        .field("levelDensity", &Traffic::levelDensity)
        .field("spawnMinDistance", &Traffic::spawnMinDistance)
        .field("spawnRange", &Traffic::spawnRange)
        .field("despawnDistance", &Traffic::despawnDistance)
        .field("streetSpeed", &Traffic::streetSpeed)
        .field("avenueSpeed", &Traffic::avenueSpeed)
        .field("fillAndEmpty", &Traffic::fillAndEmpty)
        .field("maxAcceleration", &Traffic::maxAcceleration)
        .field("comfortableBraking", &Traffic::comfortableBraking)
        .field("minimumGap", &Traffic::minimumGap)
        .field("timeHeadway", &Traffic::timeHeadway)
        .property("active", [](const Traffic& t) { return t.activeCars(); })
        .property("wanted", [](const Traffic& t) { return t.wantedCars(); });
}

void Traffic::setRoads(const RoadGraph& graph, const TrafficLights* lights) {
    graph_ = graph;
    lights_ = lights;
    random_ = mix(seed * 2654435761u + 12345u);
    buildLanes();
}

float Traffic::junctionRadius(int node) const {
    int roads = 0;
    for (const RoadGraph::Road& r : graph_.roads())
        if (r.a == node || r.b == node) ++roads;
    if (roads <= 1) return kDeadEndRoom;
    return junctionClearance(graph_, node);
}

void Traffic::buildLanes() {
    lanes_.clear();
    radius_.assign(graph_.nodeCount(), 0.0f);
    for (std::size_t n = 0; n < graph_.nodeCount(); ++n)
        radius_[n] = junctionRadius(static_cast<int>(n));
    leaving_.assign(graph_.nodeCount(), {});
    const auto& roads = graph_.roads();
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const int road = static_cast<int>(r);
        const std::vector<Vector3> centre = graph_.centreLine(road);
        if (centre.size() < 2) continue;
        const int count = std::max(graph_.lanesEachWay(road), 1);
        const float speed = (count >= 2 ? avenueSpeed : streetSpeed) / kKmh;
        for (bool towardsB : {true, false}) {
            std::vector<Vector3> line = centre;
            if (!towardsB) std::reverse(line.begin(), line.end());
            for (Vector3& p : line) p = flat(p);
            for (int index = 0; index < count; ++index) {
                const float offset = graph_.laneCentre(road, index);
                std::vector<Vector3> points(line.size());
                for (std::size_t i = 0; i < line.size(); ++i) {
                    const Vector3 before = line[i > 0 ? i - 1 : i];
                    const Vector3 after = line[i + 1 < line.size() ? i + 1 : i];
                    points[i] = line[i] + rightOf(unitOr(after - before, {0, 0, 1})) * offset;
                }
                Lane lane;
                lane.road = road;
                lane.towardsB = towardsB;
                lane.index = index;
                lane.from = towardsB ? roads[r].a : roads[r].b;
                lane.to = towardsB ? roads[r].b : roads[r].a;
                lane.speed = speed;
                const float full = RoadGraph::length(points);
                float start = radius_[static_cast<std::size_t>(lane.from)];
                float end =
                    full - radius_[static_cast<std::size_t>(lane.to)] -
                    (radius_[static_cast<std::size_t>(lane.to)] == kDeadEndRoom ? 0.0f
                                                                                : kStopLineBack);
                if (end - start < 2.0f) {  // a stub shorter than its junctions: its middle
                    start = full * 0.5f - 1.0f;
                    end = full * 0.5f + 1.0f;
                }
                lane.points = slice(points, std::max(start, 0.0f), std::min(end, full));
                lane.along = cumulative(lane.points);
                lane.length = lane.along.back();
                leaving_[static_cast<std::size_t>(lane.from)].push_back(
                    static_cast<int>(lanes_.size()));
                lanes_.push_back(std::move(lane));
            }
        }
    }
}

int Traffic::laneOf(int road, bool towardsB, int index) const {
    for (std::size_t i = 0; i < lanes_.size(); ++i)
        if (lanes_[i].road == road && lanes_[i].towardsB == towardsB && lanes_[i].index == index)
            return static_cast<int>(i);
    return -1;
}

float Traffic::districtFactorAt(const Vector3& point) const {
    const District* district = graph_.districtAt(point);
    if (!district) return 1.0f;
    for (const DistrictShare& share : shares_)
        if (share.district == district->name) return std::max(share.factor, 0.0f);
    return 1.0f;
}

bool Traffic::isSpurFrom(int road, int node) const {
    if (road < 0 || static_cast<std::size_t>(road) >= graph_.roads().size()) return false;
    const RoadGraph::Road& r = graph_.roads()[static_cast<std::size_t>(road)];
    const int far = r.a == node ? r.b : r.a;
    if (far < 0 || static_cast<std::size_t>(far) >= leaving_.size()) return false;
    for (int lane : leaving_[static_cast<std::size_t>(far)])
        if (lanes_[static_cast<std::size_t>(lane)].road != road) return false;
    return true;
}

int Traffic::wantedCars() const {
    const float life = engine().service<CityLife>().density;
    const float lifeFactor = std::max(std::isfinite(life) ? life : 0.0f, 0.0f);
    // An empty city (the suite's scripts play it so) wants no cars wherever the bus is: the
    // district, a finite factor, cannot change a product with a zero in it.
    if (lifeFactor == 0.0f || static_cast<float>(cars) * std::max(levelDensity, 0.0f) == 0.0f)
        return 0;
    // The district the player drives in (the bus; the eye when there is none, in tests).
    float here = 1.0f;
    if (const VehicleController* bus = VehicleController::activePlayer())
        here = districtFactorAt(bus->transform().position());
    else if (hasEye_)
        here = districtFactorAt(eye_);
    const float wanted =
        static_cast<float>(cars) * std::max(levelDensity, 0.0f) * here * lifeFactor;
    return std::clamp(static_cast<int>(std::lround(std::min(wanted, 1e6f))), 0, kMostCars);
}

int Traffic::activeCars() const {
    return static_cast<int>(active_.size());
}

std::uint32_t Traffic::nextRandom() {
    return stepRandom(random_);
}

// ---------------------------------------------------------------- the eye

void Traffic::setEye(const Vector3& position, const Vector3& forward, bool fixed) {
    eye_ = position;
    eyeForward_ = unitOr(flat(forward), {0.0f, 0.0f, 1.0f});
    hasEye_ = true;
    eyeFixed_ = fixed;
}

// Where the player looks from: the active camera, else the bus. The camera is looked for anew
// twice a second (it changes with the view), and followed in between.
void Traffic::findEye() {
    if (eyeFixed_) return;
    if (!camera_ || cameraTimer_ <= 0.0f) {
        camera_ = SceneView(engine()).activeCamera();
        cameraTimer_ = 0.5f;
    }
    if (const Camera* camera = camera_.get(); camera && camera->gameObject().activeInHierarchy()) {
        const Transform& t = camera->gameObject().transform();
        setEye(t.position(), t.forward(), false);
        return;
    }
    if (const VehicleController* bus = VehicleController::activePlayer()) {
        const Transform& t = bus->transform();
        setEye(t.position(), t.forward(), false);
        return;
    }
    hasEye_ = false;
}

// Whether the eye is over the city (a junction within spawn range), rather than looking at a
// cutscene's stage far away: only then are the cars kept around it.
bool Traffic::eyeOverCity() const {
    if (!hasEye_) return false;
    for (std::size_t n = 0; n < graph_.nodeCount(); ++n)
        if (glm::length(flat(graph_.nodePosition(static_cast<int>(n)) - eye_)) <= spawnRange)
            return true;
    return false;
}

bool Traffic::inSight(const Vector3& point) const {
    if (!hasEye_) return false;
    const Vector3 v = flat(point - eye_);
    const float distance = glm::length(v);
    if (distance > sightDistance) return false;
    if (distance < 5.0f) return true;
    const float cosine = glm::dot(v / distance, eyeForward_);
    return cosine >= std::cos(glm::radians(std::clamp(sightHalfAngle, 0.0f, 180.0f)));
}

// ---------------------------------------------------------------- cars coming and going

TrafficCar* Traffic::takeFromPool() {
    for (const Ref<TrafficCar>& ref : pool_)
        if (TrafficCar* car = ref.get(); car && !car->gameObject().activeSelf()) return car;
    if (static_cast<int>(pool_.size()) >= kMostCars) return nullptr;
    const int number = static_cast<int>(pool_.size()) + 1;
    GameObject* object = engine().createObject("Car " + std::to_string(number), &gameObject());
    const std::uint32_t pick = stepRandom(random_);
    const Model& model = kModels[pick % std::size(kModels)];
    const Vector3 colour = kColours[(pick >> 8) % std::size(kColours)];
    auto* shape = object->addComponent<Shape>();
    shape->kind = Shape::Kind::Box;
    shape->size = model.size;
    shape->colour = colour;
    shape->look = Shape::Look::Car;
    shape->offset = {0.0f, model.size.y * 0.5f, 0.0f};
    auto* box = object->addComponent<BoxCollider>();
    box->size = model.size;
    box->center = shape->offset;
    auto* body = object->addComponent<Rigidbody>();
    body->isKinematic = true;
    auto* car = object->addComponent<TrafficCar>();
    car->body = body;
    car->width = model.size.x;
    car->length = model.size.z;
    car->random = mix(seed + static_cast<std::uint32_t>(number) * 7919u);
    // The lamps the car shows: the indicators at its four corners and the brake lights.
    const float w = model.size.x * 0.5f - 0.12f;
    const float l = model.size.z * 0.5f;
    auto lamp = [&](const char* name, const Vector3& at, const Vector3& size, const Vector3& lit) {
        GameObject* o = engine().createObject(name, object);
        o->transform().setLocalPosition(at);
        auto* s = o->addComponent<Shape>();
        s->kind = Shape::Kind::Box;
        s->size = size;
        s->colour = lit;
        s->look = Shape::Look::CarLamp;
        o->setActive(false);
    };
    const Vector3 amber{1.0f, 0.55f, 0.05f};
    for (float z : {l, -l}) {
        lamp("Indicator left", {-w, 0.65f, z}, {0.22f, 0.12f, 0.08f}, amber);
        lamp("Indicator right", {w, 0.65f, z}, {0.22f, 0.12f, 0.08f}, amber);
    }
    lamp("Brake lights", {0.0f, 0.8f, -l - 0.02f}, {model.size.x - 0.3f, 0.14f, 0.06f},
         {1.0f, 0.05f, 0.03f});
    object->setActive(false);
    pool_.push_back(car);
    return car;
}

TrafficCar* Traffic::place(int lane, float along, float speed) {
    if (lane < 0 || static_cast<std::size_t>(lane) >= lanes_.size()) return nullptr;
    TrafficCar* car = takeFromPool();
    if (!car) return nullptr;
    const Lane& l = lanes_[static_cast<std::size_t>(lane)];
    car->lane = lane;
    car->along = std::clamp(along, 0.0f, l.length);
    car->speed = std::max(speed, 0.0f);
    car->junction = -1;
    car->reserved = false;
    car->path.clear();
    car->pathAlong.clear();
    car->stunned = 0.0f;
    car->waitedForBus = 0.0f;
    car->shiftLeft = 0.0f;
    car->sideShift = Vector3{0.0f};
    car->indicator = TrafficCar::Indicator::None;
    car->state = TrafficCar::State::Driving;
    chooseNext(*car);
    car->gameObject().setActive(true);
    active_.push_back(car);
    place(*car);
    return car;
}

bool Traffic::trySpawn() {
    float total = 0.0f;
    for (const Lane& l : lanes_) total += l.length;
    if (total <= 0.0f) return false;
    float pick = static_cast<float>(nextRandom() % 1000000u) / 1000000.0f * total;
    int lane = 0;
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        if (pick < lanes_[i].length) {
            lane = static_cast<int>(i);
            break;
        }
        pick -= lanes_[i].length;
        lane = static_cast<int>(i);
    }
    const Lane& l = lanes_[static_cast<std::size_t>(lane)];
    if (l.length < 12.0f || isSpurFrom(l.road, l.from) || isSpurFrom(l.road, l.to)) return false;
    const float along =
        5.0f + static_cast<float>(nextRandom() % 10000u) / 10000.0f * (l.length - 10.0f);
    const Vector3 at = pointAlong(l.points, l.along, along, nullptr);
    if (hasEye_) {
        const float distance = glm::length(flat(at - eye_));
        if (distance < spawnMinDistance || (eyeInCity_ && distance > spawnRange) || inSight(at))
            return false;
    }
    if (const VehicleController* bus = VehicleController::activePlayer())
        if (glm::length(flat(bus->transform().position() - at)) < kSpawnClearOfBus) return false;
    for (const TrafficCar* other : active_) {
        if (other->junction < 0 && other->lane == lane &&
            std::abs(other->along - along) < kSpawnClearance)
            return false;
        if (glm::length(flat(other->transform().position() - at)) < kSpawnClearance * 0.5f)
            return false;
    }
    return place(lane, along, l.speed * 0.7f) != nullptr;
}

void Traffic::despawn(TrafficCar& car) {
    car.gameObject().setActive(false);
    car.reserved = false;
    car.junction = -1;
    active_.erase(std::remove(active_.begin(), active_.end(), &car), active_.end());
}

// Fills the streets up to the cars wanted and empties them down to it, only out of sight; a car
// that has driven far from the eye goes, to come back nearer.
void Traffic::spawnAndDespawn() {
    const int wanted = wantedCars();
    // Taken away: out of sight and far, or one too many.
    for (std::size_t i = active_.size(); i-- > 0;) {
        TrafficCar* car = active_[i];
        const Vector3 at = car->transform().position();
        if (inSight(at)) continue;
        const bool far = hasEye_ && eyeInCity_ && glm::length(flat(at - eye_)) > despawnDistance;
        if (far || static_cast<int>(active_.size()) > wanted) despawn(*car);
    }
    // The first fill of a scene puts every car out at once; later ones come a few a step.
    const int attempts = active_.empty() ? wanted * 20 : kSpawnAttempts;
    for (int i = 0; i < attempts && static_cast<int>(active_.size()) < wanted; ++i) trySpawn();
}

// ---------------------------------------------------------------- the way

// The lane after the coming junction: any road there but the one it came by (turning round only
// at a dead end), in the same lane where the road has as many.
void Traffic::chooseNext(TrafficCar& car) {
    car.nextLane = -1;
    if (car.lane < 0 || static_cast<std::size_t>(car.lane) >= lanes_.size()) return;
    const Lane& here = lanes_[static_cast<std::size_t>(car.lane)];
    const std::vector<int>& out = leaving_[static_cast<std::size_t>(here.to)];
    std::vector<int> roads;
    std::vector<int> spurs;  // only taken when there is no other way
    for (int candidate : out) {
        const int road = lanes_[static_cast<std::size_t>(candidate)].road;
        if (road == here.road) continue;
        std::vector<int>& into = isSpurFrom(road, here.to) ? spurs : roads;
        if (std::find(into.begin(), into.end(), road) == into.end()) into.push_back(road);
    }
    if (roads.empty()) roads = spurs;
    if (roads.empty()) roads.push_back(here.road);  // a dead end: turn round
    const int road = roads[stepRandom(car.random) % roads.size()];
    const bool towardsB = graph_.roads()[static_cast<std::size_t>(road)].a == here.to;
    const int lanes = std::max(graph_.lanesEachWay(road), 1);
    car.nextLane = laneOf(road, towardsB, std::min(here.index, lanes - 1));
    // Where a road meets itself (both ends at one node) the lane may start elsewhere: any lane
    // leaving the node will do.
    if (car.nextLane < 0 && !out.empty()) car.nextLane = out.front();
}

// The smooth way from the end of the car's lane to the start of its next: a curve leaving along
// the one and arriving along the other.
void Traffic::buildJunctionPath(TrafficCar& car) {
    car.path.clear();
    const Lane& in = lanes_[static_cast<std::size_t>(car.lane)];
    const Lane& out = lanes_[static_cast<std::size_t>(car.nextLane)];
    const Vector3 p0 = in.points.back();
    const Vector3 p3 = out.points.front();
    const Vector3 d0 = unitOr(in.points.back() - in.points[in.points.size() - 2], {0, 0, 1});
    const Vector3 d3 = unitOr(out.points[1] - out.points.front(), {0, 0, 1});
    const float chord = glm::length(p3 - p0);
    const bool turningRound = glm::dot(d0, d3) < -0.7f;
    const float reach = turningRound ? std::max(chord, 3.0f) : std::max(chord * 0.45f, 1.0f);
    const Vector3 p1 = p0 + d0 * reach;
    const Vector3 p2 = p3 - d3 * reach;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float u = 1.0f - t;
        car.path.push_back(p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) +
                           p3 * (t * t * t));
    }
    car.pathAlong = cumulative(car.path);
}

// Where the car's front would be `ahead` metres further on its way (past its lane's end, through
// the junction to its next lane), and the direction there.
Vector3 Traffic::pointOn(const TrafficCar& car, float ahead, Vector3* direction) const {
    float s = car.along + ahead;
    if (car.junction >= 0) {
        const float pathLength = car.pathAlong.empty() ? 0.0f : car.pathAlong.back();
        if (s <= pathLength || car.nextLane < 0)
            return pointAlong(car.path, car.pathAlong, s, direction);
        const Lane& next = lanes_[static_cast<std::size_t>(car.nextLane)];
        return pointAlong(next.points, next.along, s - pathLength, direction);
    }
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    if (s <= lane.length || car.nextLane < 0)
        return pointAlong(lane.points, lane.along, s, direction);
    const Lane& next = lanes_[static_cast<std::size_t>(car.nextLane)];
    const Vector3 end = lane.points.back();
    const Vector3 start = next.points.front();
    const float across = glm::length(start - end);
    s -= lane.length;
    if (s < across) {
        if (direction) *direction = unitOr(start - end, {0, 0, 1});
        return end + (start - end) * (s / std::max(across, 1e-3f));
    }
    return pointAlong(next.points, next.along, s - across, direction);
}

Vector3 Traffic::headingOf(const TrafficCar& car) const {
    const Vector3 front = pointOn(car, 1.2f);
    const Vector3 back = pointOn(car, -1.2f);
    Vector3 fallback;
    pointOn(car, 0.0f, &fallback);
    return unitOr(flat(front - back), fallback);
}

// Whether the car may go on into the coming junction: its signal lets it (green, or amber too
// close to stop), no car from another lane holds the junction or is crossing it, the bus is not
// in it, and the lane beyond has room for it.
bool Traffic::mayEnter(const TrafficCar& car, float toEnd) const {
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    if (const TrafficLights* lights = lights_.get(); lights && lights->isSignalled(lane.to)) {
        const TrafficLights::Aspect aspect = lights->aspect(lane.to, lane.road);
        if (aspect == TrafficLights::Aspect::Red) return false;
        if (aspect == TrafficLights::Aspect::Amber && toEnd > 0.5f &&
            car.speed * car.speed / (2.0f * toEnd) <= comfortableBraking)
            return false;
    }
    for (const TrafficCar* other : active_) {
        if (other == &car) continue;
        const bool holds = (other->junction == lane.to) ||
                           (other->reserved && other->junction < 0 &&
                            lanes_[static_cast<std::size_t>(other->lane)].to == lane.to);
        if (holds && other->lane != car.lane) return false;
        if (car.nextLane >= 0 && other->junction < 0 && other->lane == car.nextLane &&
            other->along < car.length + minimumGap + other->length * 0.5f && other->speed < 1.0f)
            return false;
    }
    // The bus in the junction, or driving into it: its driver does not wait for cars there.
    if (const VehicleController* bus = VehicleController::activePlayer()) {
        const Vector3 centre = flat(graph_.nodePosition(lane.to));
        const Vector3 at = flat(bus->transform().position());
        const float distance = glm::length(at - centre);
        const float radius = radius_[static_cast<std::size_t>(lane.to)];
        if (distance < radius + kBusInJunction) return false;
        const float speed = std::max(bus->forwardSpeed(), 0.0f);
        const bool towards = glm::dot(unitOr(flat(bus->transform().forward()), {0, 0, 1}),
                                      centre - at) > 0.5f * distance;
        if (towards && distance < radius + kBusInJunction + speed * kBusArrivalSeconds)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the step

void Traffic::fixedUpdate() {
    step(static_cast<float>(Engine::kFixedStep));
}

void Traffic::step(float dt) {
    if (lanes_.empty() || dt <= 0.0f) return;
    clock_ += dt;
    cameraTimer_ -= dt;
    // The empty city costs nothing: no eye to look for, no one to move.
    if (active_.empty() && (!fillAndEmpty || wantedCars() == 0)) return;
    findEye();
    eyeInCity_ = eyeOverCity();
    if (fillAndEmpty) spawnAndDespawn();
    if (active_.empty()) return;

    // The bus, as a footprint of its largest solid box.
    std::optional<Body> bus;
    if (const VehicleController* vehicle = VehicleController::activePlayer()) {
        float best = -1.0f;
        for (const auto& component : vehicle->gameObject().components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || collider->isTrigger || !collider->enabled()) continue;
            const CollisionShape& shape = collider->currentShape();
            if (shape.kind != CollisionShape::Kind::Box) continue;
            const float size = shape.half.x * shape.half.z;
            if (size <= best) continue;
            best = size;
            Body b;
            b.shape = shape;
            b.centre = flat(shape.center);
            b.forward = unitOr(flat(shape.axes[2]), {0, 0, 1});
            b.halfLength = shape.half.z;
            b.halfWidth = shape.half.x;
            b.speed = vehicle->forwardSpeed();
            bus = b;
        }
    }

    Others others;
    others.onLane.assign(lanes_.size(), {});
    for (TrafficCar* car : active_)
        if (car->junction < 0) others.onLane[static_cast<std::size_t>(car->lane)].push_back(car);
    for (auto& list : others.onLane)
        std::sort(list.begin(), list.end(),
                  [](const TrafficCar* a, const TrafficCar* b) { return a->along < b->along; });

    // Everyone decides on the positions of the step's start, then everyone moves.
    accelerations_.assign(active_.size(), 0.0f);
    room_.assign(active_.size(), 1e9f);
    for (std::size_t i = 0; i < active_.size(); ++i) {
        TrafficCar& car = *active_[i];
        // Touching the bus stops a car where it is.
        if (bus) {
            const CollisionShape& carShape =
                car.gameObject().getComponent<BoxCollider>()
                    ? car.gameObject().getComponent<BoxCollider>()->currentShape()
                    : bus->shape;
            const bool touching = glm::length(flat(carShape.center) - bus->centre) < 20.0f &&
                                  contactOf(carShape, bus->shape, -0.05f).depth >= -0.05f;
            // Stunned by the touch itself: a car still touching afterwards may drive off, away
            // from the bus, when its way is free.
            if (touching && !car.touchingBus) car.stunned = kStunSeconds;
            car.touchingBus = touching;
        }
        gap_ = 1e9f;
        accelerations_[i] = accelerationOf(car, others, bus ? &*bus : nullptr);
        room_[i] = gap_;
        tryPassingBus(car, others);
    }
    for (std::size_t i = 0; i < active_.size(); ++i) {
        TrafficCar& car = *active_[i];
        if (car.touchingBus && car.junction < 0 && car.speed < 0.1f) {
            car.stunned = std::max(0.0f, car.stunned - dt);
            backAway(car, others, dt);
            continue;
        }
        car.speed = std::max(0.0f, car.speed + accelerations_[i] * dt);
        // Never closer than a hand's width to what is ahead, whatever the model says.
        float move = car.speed * dt;
        const float room = std::max(0.0f, room_[i] - 0.25f);
        if (move > room) {
            move = room;
            car.speed = room / dt * 0.5f;
        }
        if (car.stunned > 0.0f) {
            car.stunned = std::max(0.0f, car.stunned - dt);
            car.speed = 0.0f;
            move = 0.0f;
        }
        car.braking = accelerations_[i] < -0.5f || (car.speed < 0.3f && move <= 0.0f);
        car.along += move;
        advance(car, dt);
        place(car);
        showLamps(car, clock_);
    }
}

// The Intelligent Driver Model's acceleration for the car, from the nearest thing ahead on its
// way: a car on its lane or beyond the junction, the stop line when it may not go on, the bus.
// Leaves the free gap ahead in gap_ (metres from the car's front).
float Traffic::accelerationOf(TrafficCar& car, const Others& others, const Body* bus) {
    float gap = 1e9f;
    float leaderSpeed = 0.0f;
    auto consider = [&](float g, float v) {
        if (g < gap) {
            gap = g;
            leaderSpeed = v;
        }
    };
    const float half = car.length * 0.5f;
    float desired = 10.0f;
    TrafficCar::Indicator indicator = TrafficCar::Indicator::None;
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    // Which way the coming junction takes it.
    float junctionSpeed = kStraightSpeed;
    if (car.nextLane >= 0) {
        const Lane& next = lanes_[static_cast<std::size_t>(car.nextLane)];
        const Vector3 d0 =
            unitOr(lane.points.back() - lane.points[lane.points.size() - 2], {0, 0, 1});
        const Vector3 d3 = unitOr(next.points[1] - next.points.front(), {0, 0, 1});
        const float side = glm::dot(d3, rightOf(d0));
        if (glm::dot(d0, d3) < -0.7f) {
            indicator = TrafficCar::Indicator::Left;
            junctionSpeed = kTurnRoundSpeed;
        } else if (side > 0.35f) {
            indicator = TrafficCar::Indicator::Right;
            junctionSpeed = kTurnSpeed;
        } else if (side < -0.35f) {
            indicator = TrafficCar::Indicator::Left;
            junctionSpeed = kTurnSpeed;
        }
    }
    const float pathLength = car.pathAlong.empty() ? 0.0f : car.pathAlong.back();
    auto firstOnNext = [&](float before) {
        if (car.nextLane < 0) return;
        const auto& list = others.onLane[static_cast<std::size_t>(car.nextLane)];
        for (const TrafficCar* other : list)
            if (other != &car) {
                consider(before + other->along - other->length * 0.5f, other->speed);
                break;
            }
    };
    auto crossingFrom = [&](int node, float before) {
        for (const TrafficCar* other : active_)
            if (other != &car && other->junction == node && other->lane == car.lane &&
                (car.junction < 0 || other->along > car.along))
                consider(before + other->along - other->length * 0.5f, other->speed);
    };

    if (car.junction < 0) {
        desired = lane.speed;
        const auto& list = others.onLane[static_cast<std::size_t>(car.lane)];
        const auto me = std::find(list.begin(), list.end(), &car);
        if (me != list.end() && me + 1 != list.end())
            consider((*(me + 1))->along - car.along - ((*(me + 1))->length * 0.5f + half),
                     (*(me + 1))->speed);
        const float toEnd = lane.length - car.along - half;
        desired = std::min(desired, std::sqrt(junctionSpeed * junctionSpeed +
                                              2.0f * comfortableBraking * std::max(0.0f, toEnd)));
        if (toEnd > kSignalAhead) indicator = TrafficCar::Indicator::None;
        // A car holding its way lets it go again when the light turns against it in time.
        if (car.reserved) {
            if (const TrafficLights* lights = lights_.get(); lights && lights->isSignalled(lane.to))
                if (lights->aspect(lane.to, lane.road) != TrafficLights::Aspect::Green &&
                    toEnd > car.speed * car.speed / (2.0f * comfortableBraking) + 1.0f)
                    car.reserved = false;
        }
        const float decideAt =
            car.speed * car.speed / (2.0f * comfortableBraking) + kDecideAhead + minimumGap;
        if (!car.reserved && car.nextLane >= 0 && toEnd <= decideAt && gap > toEnd - 1.0f)
            car.reserved = mayEnter(car, toEnd);
        if (car.reserved || car.nextLane < 0) {
            crossingFrom(lane.to, toEnd);
            float across = glm::length(
                lanes_[static_cast<std::size_t>(std::max(car.nextLane, 0))].points.front() -
                lane.points.back());
            if (car.nextLane < 0) across = 0.0f;
            firstOnNext(toEnd + across * 1.1f);
        } else {
            consider(toEnd - 0.3f, 0.0f);  // the stop line
        }
    } else {
        desired = junctionSpeed;
        crossingFrom(car.junction, -car.along - half);
        firstOnNext(pathLength - car.along - half);
    }
    if (car.shiftLeft > 0.0f)
        indicator = glm::dot(car.sideShift, rightOf(headingOf(car))) > 0.0f
                        ? TrafficCar::Indicator::Left
                        : TrafficCar::Indicator::Right;
    car.indicator = indicator;

    // The bus ahead on its way: standing in the lane, driving along it, or moving off beside it.
    bool behindBus = false;
    if (bus && glm::length(flat(car.transform().position()) - bus->centre) <
                   kBusLookahead + bus->halfLength + car.length) {
        const Vector3 heading = headingOf(car);
        const bool sameWay = glm::dot(bus->forward, heading) > 0.7f;
        const float side = car.width * 0.5f + kBusSideRoom +
                           (sameWay && std::abs(bus->speed) > 0.3f ? kBusPullingOut : 0.0f);
        const float limit = std::min(kBusLookahead, gap);
        for (float x = 0.0f; x <= limit; x += kBusProbeStep) {
            const Vector3 p = pointOn(car, half + x);
            if (bus->holds(p, side, 0.2f)) {
                consider(x - kBusProbeStep * 0.5f,
                         std::max(0.0f, bus->speed * glm::dot(bus->forward, heading)));
                behindBus = gap == x - kBusProbeStep * 0.5f;
                break;
            }
        }
    }
    if (behindBus && std::abs(bus->speed) < 0.5f && car.speed < 0.5f) {
        car.waitedForBus += static_cast<float>(Engine::kFixedStep);
    } else if (!behindBus) {
        car.waitedForBus = 0.0f;
    }
    // Standing behind something (a car, the bus, the stop line) is waiting; touched, stopped.
    car.state = car.stunned > 0.0f                            ? TrafficCar::State::Stopped
                : car.speed < 0.5f && gap < minimumGap + 4.0f ? TrafficCar::State::Waiting
                                                              : TrafficCar::State::Driving;

    gap_ = gap;
    const float v = car.speed;
    const float v0 = std::max(desired, 0.5f);
    // Above the speed wanted (a slower stretch ahead) it slows at a comfortable rate at most.
    const float free =
        std::max(1.0f - std::pow(v / v0, 4.0f), -comfortableBraking / maxAcceleration);
    float interaction = 0.0f;
    if (gap < 1e8f) {
        const float dv = v - leaderSpeed;
        const float wanted =
            minimumGap +
            std::max(0.0f, v * timeHeadway +
                               v * dv / (2.0f * std::sqrt(maxAcceleration * comfortableBraking)));
        const float ratio = wanted / std::max(gap, 0.1f);
        interaction = ratio * ratio;
    }
    return std::clamp(maxAcceleration * (free - interaction), -hardestBraking, maxAcceleration);
}

// A standing car the bus presses against backs away along its lane, as far as the car behind and
// the lane's start let it, so the two are never locked against each other.
void Traffic::backAway(TrafficCar& car, const Others& others, float dt) {
    float room = car.along;
    const auto& list = others.onLane[static_cast<std::size_t>(car.lane)];
    for (const TrafficCar* other : list)
        if (other != &car && other->along < car.along)
            room = std::min(room,
                            car.along - other->along - (other->length + car.length) * 0.5f - 0.5f);
    const float move = std::clamp(room, 0.0f, kBackingSpeed * dt);
    car.along -= move;
    car.speed = 0.0f;
    car.braking = false;
    car.state = TrafficCar::State::Stopped;
    place(car);
    showLamps(car, clock_);
}

// A car that has waited behind the standing bus for a while moves over to a free lane of the same
// way, where its road has one; on a street of a lane each way it waits.
void Traffic::tryPassingBus(TrafficCar& car, const Others& others) {
    if (car.waitedForBus < kPassAfter || car.junction >= 0 || car.shiftLeft > 0.0f) return;
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    const int count = std::max(graph_.lanesEachWay(lane.road), 1);
    for (int index : {lane.index + 1, lane.index - 1}) {
        if (index < 0 || index >= count) continue;
        const int target = laneOf(lane.road, lane.towardsB, index);
        if (target < 0) continue;
        const Lane& to = lanes_[static_cast<std::size_t>(target)];
        const float along = lane.length > 0.0f ? car.along * to.length / lane.length : 0.0f;
        bool free = true;
        for (const TrafficCar* other : others.onLane[static_cast<std::size_t>(target)])
            if (std::abs(other->along - along) < car.length + other->length + 6.0f) free = false;
        if (!free) continue;
        const Vector3 before = pointOn(car, 0.0f);
        car.lane = target;
        car.along = along;
        car.reserved = false;
        chooseNext(car);
        car.sideShift = before - pointOn(car, 0.0f);
        car.shiftLeft = kLaneChangeSeconds;
        car.waitedForBus = 0.0f;
        return;
    }
}

// Past the end of its lane into the junction it holds, past the end of the junction onto its
// next lane.
void Traffic::advance(TrafficCar& car, float dt) {
    if (car.shiftLeft > 0.0f) car.shiftLeft = std::max(0.0f, car.shiftLeft - dt);
    for (int guard = 0; guard < 4; ++guard) {
        if (car.junction < 0) {
            const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
            if (car.along < lane.length) return;
            if (!car.reserved || car.nextLane < 0) {
                car.along = lane.length;
                return;
            }
            const float over = car.along - lane.length;
            car.junction = lane.to;
            buildJunctionPath(car);
            car.along = over;
        } else {
            const float length = car.pathAlong.empty() ? 0.0f : car.pathAlong.back();
            if (car.along < length) return;
            const float over = car.along - length;
            car.lane = car.nextLane;
            car.junction = -1;
            car.reserved = false;
            car.path.clear();
            car.pathAlong.clear();
            car.along = over;
            chooseNext(car);
        }
    }
}

void Traffic::place(TrafficCar& car) {
    Vector3 position = pointOn(car, 0.0f);
    if (car.shiftLeft > 0.0f) position += car.sideShift * (car.shiftLeft / kLaneChangeSeconds);
    const Vector3 heading = headingOf(car);
    const float yaw = std::atan2(heading.x, heading.z);
    car.transform().setPositionAndRotation(position, glm::angleAxis(yaw, math::up()));
    Rigidbody* body = car.body.get();
    if (!body || &body->gameObject() != &car.gameObject()) {
        body = car.gameObject().getComponent<Rigidbody>();
        car.body = body;
    }
    if (body) body->velocity = heading * car.speed;
}

// Indicators blink on the side it turns to; the brake lights show while it brakes or stands.
void Traffic::showLamps(TrafficCar& car, float time) {
    const bool blinkOn = std::fmod(time, kBlinkPeriod) < kBlinkPeriod * 0.5f;
    // The lamps change only when the blink, the indicator or the brakes do.
    const int shown =
        (blinkOn ? 1 : 0) | (car.braking ? 2 : 0) | static_cast<int>(car.indicator) << 2;
    if (shown == car.lampsShown) return;
    car.lampsShown = shown;
    for (const Transform* child : car.transform().children()) {
        GameObject& lamp = child->gameObject();
        bool on = false;
        if (lamp.name() == "Indicator left")
            on = blinkOn && car.indicator == TrafficCar::Indicator::Left;
        else if (lamp.name() == "Indicator right")
            on = blinkOn && car.indicator == TrafficCar::Indicator::Right;
        else if (lamp.name() == "Brake lights")
            on = car.braking;
        if (lamp.activeSelf() != on) lamp.setActive(on);
    }
}

}  // namespace corvel
