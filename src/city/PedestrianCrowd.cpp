#include "city/PedestrianCrowd.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "city/CityLife.h"
#include "city/Ground.h"
#include "city/TrafficLights.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/core/Shape.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

namespace {

using ground::flat;
using ground::rightOf;

// Clothes: tops in many colours, so a street of people does not look like one uniform.
const Vector3 kClothes[] = {{0.80f, 0.22f, 0.22f}, {0.20f, 0.40f, 0.80f}, {0.92f, 0.78f, 0.22f},
                            {0.30f, 0.65f, 0.35f}, {0.60f, 0.35f, 0.70f}, {0.95f, 0.55f, 0.20f},
                            {0.90f, 0.90f, 0.88f}, {0.18f, 0.18f, 0.20f}, {0.25f, 0.65f, 0.70f},
                            {0.85f, 0.45f, 0.60f}, {0.55f, 0.40f, 0.25f}, {0.45f, 0.50f, 0.55f}};

// Vehicles are re-read from the scene this often (frames): buses are made with the scene, but a
// test or a later part may add one.
constexpr int kRefreshFrames = 120;
// People appear no nearer than this to a vehicle's body, and the crowd tries this many places a
// frame while it is short of people.
constexpr float kSpawnClearOfVehicles = 8.0f;  // metres
constexpr int kSpawnTries = 48;

}  // namespace

void PedestrianCrowd::reflect(ClassBuilder<PedestrianCrowd>& c) {
    c.field("people", &PedestrianCrowd::people)
        .field("minSpeed", &PedestrianCrowd::minSpeed)
        .field("maxSpeed", &PedestrianCrowd::maxSpeed)
        .field("liveRadius", &PedestrianCrowd::liveRadius)
        .property("live", [](const PedestrianCrowd& p) { return p.live(); })
        .property("wanted", [](const PedestrianCrowd& p) { return p.wanted(); })
        .property("crossings", [](const PedestrianCrowd& p) {
            int n = 0;
            for (const auto& leg : p.paths().legs())
                if (leg.kind == PedestrianPaths::Kind::Crossing) ++n;
            return n;
        });
}

void PedestrianCrowd::setPaths(PedestrianPaths paths) {
    paths_ = std::move(paths);
    nearFocus_ = Vector3{1e9f};
}

float PedestrianCrowd::density() const {
    const CityLife* life = engine().findService<CityLife>();
    return life ? life->density : 1.0f;
}

int PedestrianCrowd::wanted() const {
    const float d = density();
    if (!(d > 0.0f) || (paths_.empty() && !makePaths_)) return 0;
    return static_cast<int>(
        std::lround(static_cast<double>(std::max(0, people)) * std::min(d, 4.0f)));
}

float PedestrianCrowd::uniform(float low, float high) {
    if (!seeded_) {
        random_.seed(seed);
        seeded_ = true;
    }
    return std::uniform_real_distribution<float>(low, high)(random_);
}

void PedestrianCrowd::start() {
    findSceneParts();
}

void PedestrianCrowd::findSceneParts() {
    buses_.clear();
    for (Component* c : engine().liveComponents(classInfoOf<VehicleController>()))
        buses_.emplace_back(static_cast<VehicleController*>(c));
    cameras_.clear();
    for (Component* c : engine().liveComponents(classInfoOf<Camera>()))
        cameras_.emplace_back(static_cast<Camera*>(c));
    lights_ = engine().findObjectOfType<TrafficLights>(true);
    framesToRefresh_ = kRefreshFrames;
}

void PedestrianCrowd::readVehicles() {
    vehicles_.clear();
    for (const Ref<VehicleController>& ref : buses_) {
        const VehicleController* bus = ref.get();
        if (!bus || !bus->isActiveAndEnabled()) continue;
        const GameObject& o = bus->gameObject();
        Vehicle v;
        const Transform& t = o.transform();
        v.forward = flat(t.forward());
        const float length = glm::length(v.forward);
        v.forward = length > 1e-4f ? v.forward / length : Vector3{0.0f, 0.0f, 1.0f};
        v.right = rightOf(v.forward);
        v.centre = flat(t.position());
        // Its body: the first solid box on it.
        for (const auto& component : o.components())
            if (const auto* box = dynamic_cast<const BoxCollider*>(component.get());
                box && !box->isTrigger) {
                v.halfWidth = 0.5f * box->size.value().x;
                v.halfLength = 0.5f * box->size.value().z;
                v.centre = flat(t.position() + t.rotation() * box->center.value());
                break;
            }
        v.speed = bus->forwardSpeed();
        vehicles_.push_back(v);
    }
}

void PedestrianCrowd::readCamera() {
    const Camera* best = nullptr;
    for (const Ref<Camera>& ref : cameras_) {
        const Camera* camera = ref.get();
        if (!camera || !camera->isActiveAndEnabled()) continue;
        if (!best || camera->depth > best->depth ||
            (camera->depth == best->depth && camera->shownOrder() > best->shownOrder()))
            best = camera;
    }
    haveCamera_ = best != nullptr;
    if (!best) return;
    cameraAt_ = best->transform().position();
    cameraLooks_ = best->transform().forward();
    // The widest screens show about 2.4 times as far to the side as up; a margin on top, so a
    // person never pops up at the edge of the picture.
    const float halfVertical =
        0.5f * std::clamp(best->fieldOfView, 10.0f, 150.0f) * math::kPi / 180.0f;
    const float halfWide = std::atan(std::tan(halfVertical) * 2.4f) + 0.2f;
    cosViewHalf_ = std::cos(std::min(halfWide, 1.55f));
}

bool PedestrianCrowd::inView(const Vector3& point) const {
    if (!haveCamera_) return false;
    const Vector3 d = point + Vector3{0.0f, 1.0f, 0.0f} - cameraAt_;
    const float distance = glm::length(d);
    if (distance > sightRange) return false;
    if (distance < 3.0f) return true;
    return glm::dot(d / distance, cameraLooks_) > cosViewHalf_;
}

Vector3 PedestrianCrowd::focus() const {
    for (const Ref<VehicleController>& ref : buses_)
        if (const VehicleController* bus = ref.get(); bus && bus->isActiveAndEnabled())
            return flat(bus->transform().position());
    if (haveCamera_) return flat(cameraAt_);
    return Vector3{0.0f};
}

// ------------------------------------------------------------ appearing and vanishing

Pedestrian* PedestrianCrowd::place(int leg, float distance, int direction) {
    if (leg < 0 || static_cast<std::size_t>(leg) >= paths_.legs().size()) return nullptr;
    const float height = uniform(1.58f, 1.90f);
    const Vector3 clothes = kClothes[static_cast<std::size_t>(uniform(0.0f, 11.999f))];
    // One who went earlier comes back as someone new: hiding and showing people costs the frame
    // nothing, where making and destroying them would have the whole scene taken stock of anew.
    Pedestrian* person = nullptr;
    while (!person && !spare_.empty()) {
        person = spare_.back().get();
        spare_.pop_back();
    }
    GameObject* o = nullptr;
    if (person) {
        o = &person->gameObject();
        // What the walk below does not set afresh.
        person->aside = Vector3{0.0f};
        person->waited = 0.0f;
        person->resume = Pedestrian::State::Walking;
        Shape* shape = o->getComponent<Shape>();
        shape->size = {0.5f, height, 0.5f};
        shape->colour = clothes;
        shape->offset = {0.0f, 0.5f * height, 0.0f};
        o->setActive(true);
    } else {
        std::size_t slot = 0;
        while (slot < numbers_.size() && numbers_[slot]) ++slot;
        if (slot == numbers_.size()) numbers_.push_back(false);
        numbers_[slot] = true;
        const int number = static_cast<int>(slot) + 1;
        o = engine().createObject("Pedestrian " + intText(number), &gameObject());
        o->addComponent<Shape>(Shape::Kind::Cylinder, Vector3{0.5f, height, 0.5f}, clothes,
                               Shape::Look::Pedestrian)
            ->offset = {0.0f, 0.5f * height, 0.0f};
        // Solid for the bus, moved by the crowd: a body the bus stops against and never pushes.
        o->addComponent<Rigidbody>()->isKinematic = true;
        BoxCollider* body = o->addComponent<BoxCollider>();
        body->size = {0.7f, 1.8f, 0.7f};
        body->center = {0.0f, 0.9f, 0.0f};
        person = o->addComponent<Pedestrian>();
        person->number = number;
    }
    person->placed = true;
    person->speed = uniform(std::min(minSpeed, maxSpeed), std::max(minSpeed, maxSpeed) + 1e-3f);
    person->sideOffset = uniform(0.15f, 0.65f);
    person->leg = leg;
    person->direction = direction >= 0 ? 1 : -1;
    const PedestrianPaths::Leg& l = paths_.legs()[static_cast<std::size_t>(leg)];
    person->distance = std::clamp(distance, 0.0f, l.length());
    person->segment = PedestrianPaths::segmentAt(l, person->distance, 0);
    person->state = l.kind == PedestrianPaths::Kind::Crossing ? Pedestrian::State::Crossing
                                                              : Pedestrian::State::Walking;
    Vector3 heading{0.0f, 0.0f, 1.0f};
    const Vector3 at = lineTarget(*person, &heading);
    o->transform().setPositionAndRotation(at, math::lookRotation(heading));
    person->facing = heading;
    crowd_.emplace_back(person);
    return person;
}

void PedestrianCrowd::remove(std::size_t index) {
    if (index >= crowd_.size()) return;
    // Hidden and kept (its name and number with it) for the next who comes.
    if (Pedestrian* person = crowd_[index].get()) {
        person->gameObject().setActive(false);
        spare_.emplace_back(person);
    }
    crowd_.erase(crowd_.begin() + static_cast<std::ptrdiff_t>(index));
}

// People far from the bus go, and so do those over the number wanted; only where nobody sees.
void PedestrianCrowd::thinOut(int wanted) {
    const Vector3 centre = focus();
    for (std::size_t i = crowd_.size(); i-- > 0;) {
        Pedestrian* person = crowd_[i].get();
        if (!person || person->gameObject().destroyRequested()) {
            if (person) {
                const std::size_t slot = static_cast<std::size_t>(person->number - 1);
                if (person->number > 0 && slot < numbers_.size()) numbers_[slot] = false;
            }
            crowd_.erase(crowd_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const Vector3 at = person->transform().position();
        if (inView(at)) continue;
        const bool far = glm::length(flat(at) - centre) > liveRadius * 1.15f;
        if (far || (live() > wanted && !person->placed)) remove(i);
    }
}

void PedestrianCrowd::fillUp(int wanted) {
    if (live() >= wanted) return;
    const Vector3 centre = focus();
    // The pavements that come within reach of the bus, found again once it has moved on.
    if (glm::length(centre - nearFocus_) > 25.0f) {
        nearFocus_ = centre;
        nearLegs_.clear();
        nearLengths_.clear();
        float total = 0.0f;
        const auto& legs = paths_.legs();
        for (std::size_t i = 0; i < legs.size(); ++i) {
            if (legs[i].kind != PedestrianPaths::Kind::Pavement) continue;
            bool near = false;
            for (const Vector3& p : legs[i].points)
                near = near || glm::length(flat(p) - centre) < liveRadius;
            // A long straight pavement may pass near with both ends far away.
            if (!near && legs[i].points.size() >= 2) {
                const Vector3 a = flat(legs[i].points.front());
                const Vector3 b = flat(legs[i].points.back());
                const Vector3 ab = b - a;
                const float t = std::clamp(
                    glm::dot(centre - a, ab) / std::max(glm::dot(ab, ab), 1e-4f), 0.0f, 1.0f);
                near = glm::length(a + ab * t - centre) < liveRadius;
            }
            if (!near) continue;
            total += legs[i].length();
            nearLegs_.push_back(static_cast<int>(i));
            nearLengths_.push_back(total);
        }
    }
    if (nearLegs_.empty()) return;
    for (int tries = 0; tries < kSpawnTries && live() < wanted; ++tries) {
        const float pick = uniform(0.0f, nearLengths_.back());
        const std::size_t k = static_cast<std::size_t>(
            std::lower_bound(nearLengths_.begin(), nearLengths_.end(), pick) -
            nearLengths_.begin());
        const int leg = nearLegs_[std::min(k, nearLegs_.size() - 1)];
        const float start = k == 0 ? 0.0f : nearLengths_[k - 1];
        const float distance = pick - start;
        const Vector3 at = paths_.pointAt(leg, distance);
        if (glm::length(flat(at) - centre) > liveRadius) continue;
        // Never where the player sees it, and never on or beside a vehicle.
        if (inView(at) || inView(at + Vector3{0.0f, 0.8f, 0.0f})) continue;
        if (gapToVehicles(at) < kSpawnClearOfVehicles) continue;
        if (Pedestrian* person = place(leg, distance, uniform(0.0f, 1.0f) < 0.5f ? 1 : -1))
            person->placed = false;
    }
}

// ------------------------------------------------------------ walking

void PedestrianCrowd::update() {
    // Nobody out and nobody wanted: nothing to do until the city fills.
    if (crowd_.empty() && !(density() > 0.0f && people > 0)) return;
    if (paths_.empty() && makePaths_) {
        paths_ = makePaths_();
        makePaths_ = nullptr;
        nearFocus_ = Vector3{1e9f};
    }
    if (--framesToRefresh_ <= 0) findSceneParts();
    readVehicles();
    readCamera();
    const int target = wanted();
    thinOut(target);
    fillUp(target);
    const float dt = static_cast<float>(Time::deltaTime());
    if (dt <= 0.0f) return;
    for (const Ref<Pedestrian>& ref : crowd_)
        if (Pedestrian* person = ref.get()) walk(*person, dt);
}

Vector3 PedestrianCrowd::lineTarget(const Pedestrian& person, Vector3* heading) const {
    Vector3 direction{0.0f, 0.0f, 1.0f};
    const Vector3 on = paths_.pointAt(person.leg, person.distance, &direction);
    const Vector3 facing = direction * static_cast<float>(person.direction);
    if (heading) *heading = facing;
    return on + rightOf(facing) * person.sideOffset;
}

float PedestrianCrowd::gapToVehicles(const Vector3& p) const {
    float gap = 1e9f;
    for (const Vehicle& v : vehicles_) {
        const Vector3 d = flat(p) - v.centre;
        const float x = std::max(std::fabs(glm::dot(d, v.right)) - v.halfWidth, 0.0f);
        const float z = std::max(std::fabs(glm::dot(d, v.forward)) - v.halfLength, 0.0f);
        gap = std::min(gap, std::hypot(x, z));
    }
    return gap;
}

bool PedestrianCrowd::threatened(const Vector3& p, Vector3& away) const {
    for (const Vehicle& v : vehicles_) {
        const Vector3 d = flat(p) - v.centre;
        const float x = glm::dot(d, v.right);
        const float z = glm::dot(d, v.forward);
        const float wide = v.halfWidth + clearance;
        bool inWay = std::fabs(x) < wide && std::fabs(z) < v.halfLength + clearance;
        // The stretch a moving vehicle covers in the next few seconds, ahead of it or, backing,
        // behind it.
        const float reach = std::max(4.0f, std::fabs(v.speed) * lookAhead);
        if (!inWay && std::fabs(x) < wide + 0.2f) {
            if (v.speed > 0.3f) inWay = z > v.halfLength - 0.5f && z < v.halfLength + reach;
            if (v.speed < -0.3f) inWay = z < -v.halfLength + 0.5f && z > -v.halfLength - reach;
        }
        if (!inWay) continue;
        // Out of its path sideways, on the side of its middle the person already is.
        away = v.right * (x >= 0.0f ? 1.0f : -1.0f);
        return true;
    }
    return false;
}

bool PedestrianCrowd::vehicleNearCrossing(const PedestrianPaths::Leg& crossing) const {
    const Vector3 a = flat(crossing.points.front());
    const Vector3 b = flat(crossing.points.back());
    const Vector3 middle = (a + b) * 0.5f;
    for (const Vehicle& v : vehicles_) {
        const Vector3 d = middle - v.centre;
        const float distance = glm::length(d);
        // Standing on or beside the crossing, or coming towards it.
        if (gapToVehicles(middle) < 0.5f * glm::length(b - a) + 2.0f && distance < 12.0f)
            return true;
        if (distance < nearCrossing + std::fabs(v.speed) * 2.0f && std::fabs(v.speed) > 0.5f &&
            glm::dot(d, v.forward) * v.speed > 0.0f)
            return true;
    }
    return false;
}

bool PedestrianCrowd::mayCross(const Pedestrian& person) const {
    const PedestrianPaths::Leg& crossing = paths_.legs()[static_cast<std::size_t>(person.leg)];
    if (vehicleNearCrossing(crossing)) return false;
    const TrafficLights* lights = lights_.get();
    const float walkSeconds = crossing.length() / std::max(person.speed, 0.3f);
    if (lights && lights->isSignalled(crossing.node)) {
        // Only on the walk, and only with time enough left to reach the other side.
        return lights->mayWalkAcross(crossing.node, crossing.road) &&
               lights->secondsToChange(crossing.node, crossing.road) > walkSeconds + 1.0f;
    }
    // No signals: look both ways along the road for anything solid that moves (other traffic).
    const Vector3 a = crossing.points.front();
    const Vector3 b = crossing.points.back();
    const Vector3 across = glm::length(b - a) > 1e-4f ? glm::normalize(b - a) : math::right();
    const Vector3 along{across.z, 0.0f, -across.x};
    const PhysicsWorld& world = PhysicsWorld::of(engine());
    for (float t : {0.3f, 0.5f, 0.7f})
        for (float way : {-1.0f, 1.0f}) {
            const Vector3 from = a + (b - a) * t + along * (way * 2.5f) + Vector3{0, 1.0f, 0};
            if (const auto hit = world.raycast(from, along * way, 30.0f)) {
                const Rigidbody* body = hit->collider->attachedRigidbody();
                // Coming this way, or standing close by.
                if (body && !hit->collider->gameObject().getComponent<Pedestrian>()) {
                    const float coming = -glm::dot(body->velocity, along * way);
                    if (coming > 0.5f ||
                        (glm::length(body->velocity) < 0.5f && hit->distance < 12.0f))
                        return false;
                }
            }
        }
    return true;
}

void PedestrianCrowd::arrive(Pedestrian& person) {
    const PedestrianPaths::Leg& leg = paths_.legs()[static_cast<std::size_t>(person.leg)];
    const int spotIndex = leg.ends[person.direction > 0 ? 1 : 0];
    int next = person.leg;
    if (spotIndex >= 0 && static_cast<std::size_t>(spotIndex) < paths_.spots().size()) {
        const PedestrianPaths::Spot& spot = paths_.spots()[static_cast<std::size_t>(spotIndex)];
        std::vector<int> choices;
        for (int l : spot.legs)
            if (l != person.leg) choices.push_back(l);
        if (!choices.empty())
            next = choices[std::min(
                choices.size() - 1,
                static_cast<std::size_t>(uniform(0.0f, static_cast<float>(choices.size()))))];
    }
    const Vector3 before = person.transform().position();
    const PedestrianPaths::Leg& nextLeg = paths_.legs()[static_cast<std::size_t>(next)];
    if (next == person.leg) {
        person.direction = -person.direction;  // the pavement ends: turn back
    } else {
        person.leg = next;
        person.direction = nextLeg.ends[0] == spotIndex ? 1 : -1;
        person.distance = person.direction > 0 ? 0.0f : nextLeg.length();
        person.segment = PedestrianPaths::segmentAt(nextLeg, person.distance, 0);
    }
    // Turning onto the next leg moves the line it keeps to; it walks over, not jumps.
    person.aside += flat(before) - flat(lineTarget(person, nullptr));
    person.waited = 0.0f;
    person.state = nextLeg.kind == PedestrianPaths::Kind::Crossing ? Pedestrian::State::Waiting
                                                                   : Pedestrian::State::Walking;
}

void PedestrianCrowd::walk(Pedestrian& person, float dt) {
    if (person.leg < 0 || static_cast<std::size_t>(person.leg) >= paths_.legs().size()) return;
    Transform& t = person.transform();
    const Vector3 here = t.position();
    Vector3 away{0.0f};
    if (threatened(here, away)) {
        // Stop, and step out of the vehicle's way.
        if (person.state != Pedestrian::State::SteppingBack) {
            person.resume = person.state;
            person.state = Pedestrian::State::SteppingBack;
        }
        person.aside += away * (stepAsideSpeed * dt);
        const float far = glm::length(person.aside);
        if (far > 10.0f) person.aside *= 10.0f / far;
        t.setPosition(flat(lineTarget(person, nullptr) + person.aside));
        return;
    }
    if (person.state == Pedestrian::State::SteppingBack) person.state = person.resume;

    const PedestrianPaths::Leg& leg = paths_.legs()[static_cast<std::size_t>(person.leg)];
    if (person.state == Pedestrian::State::Waiting) {
        person.waited += dt;
        if (mayCross(person)) {
            person.state = Pedestrian::State::Crossing;
            person.waited = 0.0f;
        } else if (person.waited > giveUpSeconds) {
            // Waited long enough: off along another way (or back).
            person.direction = -person.direction;
            arrive(person);
            if (person.state == Pedestrian::State::Waiting) person.waited = giveUpSeconds * 0.5f;
        }
    }
    const bool moving =
        person.state == Pedestrian::State::Walking || person.state == Pedestrian::State::Crossing;
    if (moving) {
        person.distance += static_cast<float>(person.direction) * person.speed * dt;
        if (person.distance < 0.0f || person.distance > leg.length()) {
            person.distance = std::clamp(person.distance, 0.0f, leg.length());
            arrive(person);
        }
        const PedestrianPaths::Leg& now = paths_.legs()[static_cast<std::size_t>(person.leg)];
        person.segment = PedestrianPaths::segmentAt(now, person.distance, person.segment);
    }
    // Back onto its line, unless that would bring it too close to a vehicle (walking past a bus
    // standing by the kerb, it keeps its distance).
    const float back = glm::length(person.aside);
    Vector3 heading{0.0f, 0.0f, 1.0f};
    const Vector3 line = lineTarget(person, &heading);
    if (back > 1e-4f) {
        const Vector3 closer = person.aside * (std::max(0.0f, back - person.speed * dt) / back);
        if (gapToVehicles(line + closer) > clearance + 0.3f ||
            gapToVehicles(line + closer) >= gapToVehicles(line + person.aside))
            person.aside = closer;
    }
    const Vector3 at = flat(line + person.aside);
    Vector3 facing = heading;
    if (moving && glm::length(at - flat(here)) > 1e-4f) facing = glm::normalize(at - flat(here));
    // Walking on, it turns only when its way turns by more than a twentieth of a degree.
    constexpr float kSameFacing = 0.9999996f;
    if (glm::dot(facing, person.facing) > kSameFacing) {
        t.setPosition(at);
        return;
    }
    t.setPositionAndRotation(at, math::lookRotation(facing));
    person.facing = facing;
}

}  // namespace corvel
