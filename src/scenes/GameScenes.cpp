#include "scenes/GameScenes.h"

#include <cmath>
#include <optional>
#include <set>

#include "accessories/AccessoryCopies.h"
#include "accessories/AcessoriesManager.h"
#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "city/PedestrianCrowd.h"
#include "city/TimeOfDay.h"
#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "city/TrafficSignals.h"
#include "level/CoachingHints.h"
#include "level/CutsceneSkip.h"
#include "level/FuelManager.h"
#include "level/GameManager.h"
#include "level/GamePlay_buttons_control.h"
#include "level/ObjectiveGuide.h"
#include "level/Signal_arm_down.h"
#include "level/SteeringSensitivity.h"
#include "level/TimeLineScript.h"
#include "level/ToolPlaza.h"
#include "motion/MovementScript.h"
#include "motion/Rotate.h"
#include "motion/rotation1.h"
#include "passengers/Boardrd.h"
#include "passengers/DefineDes.h"
#include "passengers/DropOffGate.h"
#include "passengers/DropPassengers.h"
#include "passengers/Passengers_Board.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Timeline.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadGraph.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "progress/GameRules.h"
#include "progress/_Player_Prefs.h"
#include "scenes/AccessoryModels.h"
#include "scenes/CityBlocks.h"
#include "scenes/CoachingUi.h"
#include "scenes/GameServices.h"
#include "scenes/GameplayUi.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneKit.h"

namespace corvel {

namespace {

const Vector3 kRoadGrey{0.28f, 0.28f, 0.30f};
const Vector3 kGrass{0.32f, 0.55f, 0.28f};
const Vector3 kSand{0.80f, 0.72f, 0.50f};
const Vector3 kHighlight{0.20f, 0.90f, 0.35f};
const Vector3 kWhite{0.95f, 0.95f, 0.95f};

Quaternion yawRotation(float degrees) {
    return math::euler({0.0f, degrees, 0.0f});
}

// Everything a gameplay scene is made of, kept while it is wired.
class GameplayBuilder {
  public:
    GameplayBuilder(Engine& engine, const GameData& data, GameplayVariant variant)
        : kit_(engine), engine_(engine), data_(data), variant_(variant) {}

    void build() {
        buildServices();
        level_ = kit_.object("GameManager")->addComponent<GameManager>();
        ui_.emplace(engine_, "gameplay", *level_);
        buildWorld();
        buildUi();
        buildStops();
        buildPumps();
        buildTollPlaza();
        buildLevels();
        buildArrival();
        buildCutscenes();
        buildBuses();
        buildCameras();
        buildCity();
        buildTraffic();
        buildPedestrians();
        buildTimeOfDay();
        wireLevelTables();
    }

  private:
    // ------------------------------------------------------------ services

    void buildServices() { buildGameServices(kit_, "level-music"); }

    // ------------------------------------------------------------ the map

    void buildWorld() {
        const WorldData& w = data_.world;
        GameObject* world = kit_.object("World");
        const Vector3 ground = variant_ == GameplayVariant::Other ? kSand : kGrass;
        open_.insert(kit_.prop("Ground", world, {0.0f, -0.05f, 0.0f}, {2600.0f, 0.1f, 2600.0f},
                               ground, Shape::Look::Ground));
        // Each road is laid along its centre line, a slab per stretch: a straight road is one,
        // a bend a slab for each of its short pieces, each a little longer so that the outside
        // of the bend has no gaps; at a crossing the slab reaches over it by half its width.
        for (std::size_t r = 0; r < graph_.roads().size(); ++r) {
            const int road = static_cast<int>(r);
            const auto& ends = w.segments[r].ends;
            const std::vector<Vector3> line = graph_.centreLine(road);
            const float width = graph_.width(road);
            for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                const Vector3 a = line[i];
                const Vector3 b = line[i + 1];
                const float first = i == 0 ? width * 0.5f : 0.6f;
                const float last = i + 2 == line.size() ? width * 0.5f : 0.6f;
                const Vector3 along = glm::normalize(b - a);
                const Vector3 mid = (a + b) * 0.5f + along * ((last - first) * 0.5f);
                const float length = glm::length(b - a) + first + last;
                const float yaw = std::atan2(b.x - a.x, b.z - a.z) * 180.0f / math::kPi;
                const std::string name = "Road " + ends[0] + "-" + ends[1] +
                                         (i == 0 ? std::string() : " " + intText(int(i) + 1));
                open_.insert(kit_.prop(name, world, mid, {width, 0.02f, length}, kRoadGrey,
                                       Shape::Look::Road, Shape::Kind::Box, yaw));
            }
        }
        // Blocks of buildings between the roads of the old town, each as its district has
        // them; the practice map stays open.
        if (variant_ == GameplayVariant::Practice) return;
        const bool other = variant_ == GameplayVariant::Other;
        int n = 0;
        for (float x : {-200.0f, 200.0f})
            for (float z : {-200.0f, 200.0f})
                for (float dx : {-80.0f, 0.0f, 80.0f})
                    for (float dz : {-80.0f, 80.0f}) {
                        const Vector3 at{x + dx, 0.0f, z + dz};
                        const DistrictKind kind = kindAt(at);
                        float height = 8.0f + static_cast<float>((n * 7) % 5) * 4.0f;
                        Vector3 colour =
                            other ? Vector3(0.90f, 0.85f, 0.70f) : Vector3(0.75f, 0.55f, 0.45f);
                        if (kind == DistrictKind::Centre) {
                            height = 36.0f + static_cast<float>((n * 11) % 7) * 9.0f;
                            colour =
                                other ? Vector3(0.80f, 0.80f, 0.74f) : Vector3(0.58f, 0.64f, 0.72f);
                        } else if (kind == DistrictKind::Industrial) {
                            height = 9.0f + static_cast<float>((n * 7) % 3) * 2.0f;
                            colour = Vector3(0.60f, 0.62f, 0.60f);
                        }
                        solid(kit_.prop("House " + intText(++n), world, {at.x, height * 0.5f, at.z},
                                        {30.0f, height, 30.0f}, colour,
                                        kind == DistrictKind::Industrial ? Shape::Look::Plain
                                                                         : Shape::Look::House));
                    }
    }

    // The kind of district a place lies in; the centre where the map names none.
    DistrictKind kindAt(const Vector3& p) const {
        const District* d = graph_.districtAt(p);
        return d ? d->kind : DistrictKind::Centre;
    }

    // Makes a drawn prop solid for the bus: a box collider over its whole shape.
    BoxCollider* solid(GameObject* prop) {
        const Shape* shape = prop->getComponent<Shape>();
        return kit_.volume(*prop, shape->size, false, shape->offset);
    }

    // The streets' buildings, laid out along every road once everything else stands: none on a
    // stop, a pump, the toll plaza, a level's end or any other volume. Each is solid for the bus,
    // and its roof has a darker edge. The practice map stays open.
    void buildCity() {
        if (variant_ == GameplayVariant::Practice) return;
        std::vector<Clearing> clearings;
        engine_.forEachObject([&](const GameObject& o) {
            if (open_.contains(&o)) return;
            const Shape* shape = o.getComponent<Shape>();
            if (!shape && !o.getComponent<Collider>()) return;
            float radius = 6.0f;
            if (shape) radius = std::max(radius, 0.5f * std::max(shape->size.x, shape->size.z));
            clearings.push_back({o.transform().position(), radius});
        });
        GameObject* city = kit_.object("City");
        const std::uint32_t seed = variant_ == GameplayVariant::Other ? 7919u : 104729u;
        int n = 0;
        for (const BuildingSpot& b : layCityBlocks(graph_, clearings, seed)) {
            const float yaw = std::atan2(b.along.x, b.along.z) * 180.0f / math::kPi;
            // Sheds and containers are metal, without rows of windows.
            const bool metal =
                b.kind == BuildingSpot::Kind::Shed || b.kind == BuildingSpot::Kind::Container;
            const Shape::Look look = metal ? Shape::Look::Plain : Shape::Look::House;
            GameObject* house = kit_.prop("House " + intText(++n) + " street", city, b.centre,
                                          b.size, b.colour, look, Shape::Kind::Box, yaw);
            solid(house);
            // The roof: a darker edge on a flat roof, a ridge on a house's, a lighter band of
            // skylights along a shed's.
            const float top = b.size.y * 0.5f;
            if (b.kind == BuildingSpot::Kind::House) {
                kit_.prop("Roof", house, b.centre + Vector3(0.0f, top + 0.9f, 0.0f),
                          {b.size.x * 0.72f, 1.8f, b.size.z + 0.6f}, b.roof, Shape::Look::Plain,
                          Shape::Kind::Box, yaw);
            } else if (b.kind == BuildingSpot::Kind::Shed) {
                // A shallow roof over the eaves, and its ridge.
                kit_.prop("Roof", house, b.centre + Vector3(0.0f, top + 0.2f, 0.0f),
                          {b.size.x + 0.8f, 0.4f, b.size.z + 0.8f}, b.roof, Shape::Look::Plain,
                          Shape::Kind::Box, yaw);
                kit_.prop("Ridge", house, b.centre + Vector3(0.0f, top + 0.9f, 0.0f),
                          {b.size.x * 0.5f, 1.0f, b.size.z + 0.8f}, b.roof * 0.85f,
                          Shape::Look::Plain, Shape::Kind::Box, yaw);
            } else if (b.kind != BuildingSpot::Kind::Container) {
                kit_.prop("Roof edge", house, b.centre + Vector3(0.0f, top + 0.3f, 0.0f),
                          {b.size.x + 0.4f, 0.6f, b.size.z + 0.4f}, b.roof, Shape::Look::Plain,
                          Shape::Kind::Box, yaw);
            }
        }
    }

    // ------------------------------------------------------------ traffic

    // The traffic lights at the larger junctions (on the roads' object, where the autopilot finds
    // them), their poles, and the city's cars at the level's density (free drive on the practice
    // map at its own).
    void buildTraffic() {
        const bool freeDrive = variant_ == GameplayVariant::Practice;
        RoadNetwork* network = engine_.findObjectOfType<RoadNetwork>(true);
        if (!network) return;
        GameObject* roads = &network->gameObject();
        auto* lights = roads->getComponent<TrafficLights>();
        if (!lights) {
            lights = roads->addComponent<TrafficLights>();
            lights->signalJunctions(graph_);
        }
        roads->addComponent<TrafficSignals>()->build(*lights, graph_, data_.world.roadWidth * 0.5f);
        const TrafficData& t = data_.traffic;
        const int level = PreferenceStore::getInt("CurrentLevel", 0);
        auto* traffic = kit_.object("Traffic")->addComponent<Traffic>();
        traffic->cars = t.cars;
        traffic->levelDensity =
            (freeDrive ? t.freeDrive : t.levelDensity(level)) * t.districtFactor("all");
        traffic->seed = t.seed + static_cast<std::uint32_t>(std::max(level, 0)) * 7919u +
                        (variant_ == GameplayVariant::Other ? 104729u : 0u);
        std::vector<Traffic::DistrictShare> shares;
        for (const auto& [district, factor] : t.districts)
            if (district != "all") shares.push_back({district, factor});
        traffic->setDistrictShares(std::move(shares));
        traffic->setRoads(graph_, lights);
    }

    // ------------------------------------------------------------ people on the pavements

    // The crowd walks the pavements of the roads once everything by the kerb stands: the
    // pavements bend round it (the stops and their waiting passengers, shelters, volumes), so a
    // person never comes near a stop's passengers or into any volume. The crossings follow the
    // junctions' traffic lights, made here unless the roads already carry them.
    void buildPedestrians() {
        GameObject* roads = engine_.findObject("Roads");
        if (!roads) return;
        if (!roads->getComponent<TrafficLights>())
            roads->addComponent<TrafficLights>()->signalJunctions(graph_);
        const PedestrianData& p = data_.people;
        for (const std::string& warning : p.warnings) Log::info(warning);
        GameObject* people = kit_.object("Pedestrians");
        PedestrianCrowd* crowd = people->addComponent<PedestrianCrowd>();
        crowd->people =
            p.countFor(_Player_Prefs::GetCurrentLevel(), variant_ == GameplayVariant::Practice);
        crowd->minSpeed = p.minSpeed;
        crowd->maxSpeed = p.maxSpeed;
        crowd->liveRadius = p.liveRadius;
        crowd->sightRange = p.sightRange;
        crowd->seed = p.seed + static_cast<unsigned>(std::max(0, _Player_Prefs::GetCurrentLevel()));
        PedestrianPaths::Settings settings;
        settings.kerbBeyondLane = data_.world.roadWidth * 0.5f - data_.world.laneOffset;
        // Laid out when people are first wanted; the scene's standing things are all built by
        // then, and nothing that stands is built later.
        Engine& engine = engine_;
        crowd->setPathsMaker([&engine, graph = graph_, people, settings] {
            PedestrianPaths paths;
            paths.build(graph, keepOutsForPeople(engine, people), settings);
            return paths;
        });
    }

    // Everything standing in the scene that people keep out of, as boxes on the ground: every
    // drawn solid but the ground and the roads, and every volume, shown or hidden (a level's end
    // is shown only in its level); not the buses or the cars, which people dodge as they move.
    static std::vector<PedestrianPaths::KeepOut> keepOutsForPeople(const Engine& engine,
                                                                   const GameObject* people) {
        std::vector<PedestrianPaths::KeepOut> out;
        auto add = [&](const GameObject& o, const Vector3& centre, const Vector3& size) {
            PedestrianPaths::KeepOut k;
            const Transform& t = o.transform();
            k.centre = t.position() + t.rotation() * centre;
            Vector3 axis = t.rotation() * Vector3{1.0f, 0.0f, 0.0f};
            axis.y = 0.0f;
            k.axisX = glm::length(axis) > 1e-4f ? glm::normalize(axis) : Vector3{1, 0, 0};
            k.halfX = 0.5f * std::fabs(size.x);
            k.halfZ = 0.5f * std::fabs(size.z);
            out.push_back(k);
        };
        engine.forEachObject([&](const GameObject& o) {
            for (const GameObject* up = &o; up; up = up->parent())
                if (up->compareTag("Player") || up == people || up->getComponent<Traffic>()) return;
            if (const Shape* shape = o.getComponent<Shape>()) {
                const Shape::Look look = shape->look;
                if (look != Shape::Look::Ground && look != Shape::Look::Road &&
                    look != Shape::Look::Paving)
                    add(o, shape->offset, shape->size);
            }
            for (const auto& c : o.components()) {
                if (const auto* box = dynamic_cast<const BoxCollider*>(c.get()))
                    add(o, box->center, box->size);
                else if (const auto* ball = dynamic_cast<const SphereCollider*>(c.get()))
                    add(o, ball->center, Vector3{2.0f * ball->radius.value()});
            }
        });
        return out;
    }

    // ------------------------------------------------------------ boarding stops

    void buildStops() {
        const WorldData& w = data_.world;
        GameObject* stops = kit_.object("BusStops");
        for (const StopData& s : w.stops) {
            GameObject* stopObject = kit_.object(s.name, stops, s.position, s.yaw);
            // The volume reaches over both lanes of the road beside the stop.
            const Vector3 towardsRoad = nearestRoadDirection(s.position);
            const float across = glm::dot(towardsRoad, stopObject->transform().right());
            kit_.volume(
                *stopObject, {w.stopVolumeWidth, 4.0f, w.stopVolumeLength}, true,
                {across * (glm::length(nearestRoadPoint(s.position) - s.position)), 1.0f, 0.0f});
            Passengers_Board* stop = stopObject->addComponent<Passengers_Board>();
            stop->t = w.passengerT;
            stop->speed = w.passengerSpeed;
            stop->leftside = s.leftside;
            // The shelter faces the road, its length along the kerb, and is solid for the bus.
            GameObject* shelter =
                kit_.prop("Shelter", stopObject, s.position - towardsRoad * 2.5f,
                          {6.0f, 3.0f, 1.5f}, kWhite, Shape::Look::Shelter, Shape::Kind::Box,
                          std::atan2(towardsRoad.x, towardsRoad.z) * 180.0f / math::kPi);
            kit_.volume(*shelter, {6.6f, 2.7f, 2.2f}, false, {0.0f, 1.35f, 0.1f});
            // The stop's sign turns on its pole above the shelter, so it catches the eye.
            kit_.prop("SignPole", stopObject, s.position - towardsRoad * 3.8f + Vector3(0, 2.0f, 0),
                      {0.15f, 4.0f, 0.15f}, {0.5f, 0.5f, 0.55f}, Shape::Look::Plain,
                      Shape::Kind::Cylinder);
            kit_.prop("StopSign", stopObject, s.position - towardsRoad * 3.8f + Vector3(0, 4.4f, 0),
                      {1.2f, 0.8f, 0.08f}, {0.15f, 0.35f, 0.85f}, Shape::Look::Sign,
                      Shape::Kind::Box, s.yaw)
                ->addComponent<Rotate>();
            stop->arrow = kit_.prop("Arrow", stopObject, s.position + Vector3(0.0f, 6.0f, 0.0f),
                                    {1.0f, 2.0f, 1.0f}, kHighlight, Shape::Look::StopMarker);
            // The open-door prompt carries the door button.
            ui_->build(stopDoorPrompt(s.name), stop);
            for (int i = 0; i < s.passengers; ++i) {
                // Waiting in a row along the kerb, away from the road.
                const float along =
                    (static_cast<float>(i) - static_cast<float>(s.passengers - 1) * 0.5f) * 1.4f;
                const Vector3 at =
                    s.position + stopObject->transform().forward() * along - towardsRoad * 0.5f;
                GameObject* passenger =
                    kit_.prop("Passenger " + intText(i + 1), stopObject, at, {0.6f, 1.7f, 0.6f},
                              passengerColour(i), Shape::Look::Passenger, Shape::Kind::Cylinder);
                passenger->transform().setRotation(math::lookRotation(towardsRoad));
                passenger->addComponent<Animator>();
                SphereCollider* body = passenger->addComponent<SphereCollider>();
                body->radius = 0.4f;
                body->center = {0.0f, 0.9f, 0.0f};
                body->isTrigger = true;
                passenger->addComponent<Boardrd>();
                stop->passengers.emplace_back(passenger);
            }
            stop->anim.resize(stop->passengers.size());
        }
    }

    static Vector3 passengerColour(int i) {
        static const Vector3 colours[] = {{0.85f, 0.30f, 0.30f},
                                          {0.30f, 0.45f, 0.85f},
                                          {0.90f, 0.75f, 0.25f},
                                          {0.45f, 0.75f, 0.40f},
                                          {0.65f, 0.40f, 0.75f}};
        return colours[i % 5];
    }

    // The point of the nearest road's centre line, and the unit direction from p to it.
    Vector3 nearestRoadPoint(const Vector3& p) const {
        const RoadGraph::Spot spot = graph_.nearest(p);
        return graph_.centreAt(spot.road, spot.along);
    }
    Vector3 nearestRoadDirection(const Vector3& p) const {
        Vector3 d = nearestRoadPoint(p) - Vector3(p.x, 0.0f, p.z);
        d.y = 0.0f;
        return glm::length(d) < 1e-4f ? math::right() : glm::normalize(d);
    }

    // ------------------------------------------------------------ fuel pumps

    void buildPumps() {
        GameObject* pumps = kit_.object("FuelPumps");
        for (const PumpData& p : data_.world.pumps) {
            GameObject* pump = kit_.object(p.name, pumps, p.position, p.yaw);
            pump->setTag("Fuel_Pump");
            kit_.volume(*pump, {12.0f, 4.0f, 14.0f}, true, {0.0f, 1.0f, 0.0f});
            // The forecourt lies round the end of its road (the pump's forward points past the
            // end). A bus turns round there in a loop some 13 m round the end, so the pump, the
            // canopy's posts and everything solid stand clear of it: the pump beside the way in,
            // the posts beside the way in and beyond the loop.
            const Vector3 ahead = pump->transform().forward();
            const Vector3 side = pump->transform().right();
            solid(kit_.prop("Pump", pump,
                            p.position + side * 15.0f - ahead * 6.0f + Vector3(0, 1.2f, 0),
                            {1.2f, 2.4f, 0.8f}, {0.85f, 0.15f, 0.15f}, Shape::Look::Pump,
                            Shape::Kind::Box, p.yaw));
            // Solid too: the bus passes under it, and the camera is kept below it.
            solid(kit_.prop("Canopy", pump, p.position + ahead * 2.5f + Vector3(0, 5.0f, 0),
                            {28.0f, 0.4f, 33.0f}, kWhite, Shape::Look::Canopy, Shape::Kind::Box,
                            p.yaw));
            for (float across : {-13.0f, 13.0f})
                for (float along : {-13.0f, 18.0f})
                    solid(
                        kit_.prop("CanopyPost", pump,
                                  p.position + side * across + ahead * along + Vector3(0, 2.4f, 0),
                                  {0.5f, 4.8f, 0.5f}, {0.85f, 0.85f, 0.85f}, Shape::Look::Plain));
            // A ceiling fan under the canopy.
            rotation1* fan = kit_.prop("Fan", pump, p.position + Vector3(0, 4.6f, 0),
                                       {3.0f, 0.05f, 0.4f}, {0.3f, 0.3f, 0.3f}, Shape::Look::Plain)
                                 ->addComponent<rotation1>();
            fan->y = true;
            fan->speed = 180.0f;
        }
    }

    // ------------------------------------------------------------ toll plaza

    // A barrier arm across the lane, down at start; raised it turns up and lets the bus through.
    GameObject* barrierArm(const std::string& name, GameObject* parent, const Vector3& pivot,
                           float yaw) {
        GameObject* arm = kit_.object(name, parent, pivot, yaw);
        GameObject* beam = kit_.prop(
            name + " beam", arm, pivot + arm->transform().right() * -2.0f + Vector3(0, 1.1f, 0),
            {4.5f, 0.3f, 0.3f}, {0.9f, 0.2f, 0.2f}, Shape::Look::Barrier, Shape::Kind::Box, yaw);
        BoxCollider* solid = kit_.volume(*beam, {4.5f, 2.2f, 0.6f}, false, {0.0f, -0.5f, 0.0f});
        Animator* animator = arm->addComponent<Animator>();
        PoseTrack track;
        track.raiseParameter = "BarierUp";
        track.lowerParameter = "BarierDown";
        track.poseA = {arm->transform().localPosition(), arm->transform().localRotation()};
        track.poseB = {arm->transform().localPosition(),
                       arm->transform().localRotation() * math::euler({0.0f, 0.0f, -80.0f})};
        track.duration = 1.0;
        track.disabledAtB.emplace_back(solid);
        animator->addTrack(track);
        return arm;
    }

    void buildTollPlaza() {
        const WorldData& w = data_.world;
        const Vector3 a = w.nodes.at(w.tollRoad[0]);
        const Vector3 b = w.nodes.at(w.tollRoad[1]);
        const Vector3 along = glm::normalize(b - a);
        const Vector3 right{along.z, 0.0f, -along.x};
        const float yaw = std::atan2(along.x, along.z) * 180.0f / math::kPi;
        // Everything stands on the lane heading from the road's first end to its second.
        const Vector3 lane = right * w.laneOffset;
        // Distances along the road from its first end, on the lane.
        auto spot = [&](float distance) { return a + along * (w.tollEntryAt + distance) + lane; };
        GameObject* plaza = kit_.object("TollPlaza", nullptr, spot(0.0f), yaw);
        solid(kit_.prop("Booth", plaza, spot(8.0f) + right * 5.5f + Vector3(0, 1.5f, 0),
                        {2.5f, 3.0f, 4.0f}, kWhite, Shape::Look::TollBooth, Shape::Kind::Box, yaw));

        // A gate: the volume that asks or raises, its arm just past it, and the volume further on
        // that lowers the arm behind the bus.
        auto gate = [&](const std::string& name, const char* tag, float at) {
            GameObject* volume = kit_.object("Toll" + name, plaza, spot(at), yaw);
            volume->setTag(tag);
            kit_.volume(*volume, {4.0f, 4.0f, 14.0f}, true, {0.0f, 1.0f, 0.0f});
            volume->addComponent<ToolPlaza>();
            GameObject* arm = barrierArm(name + "Arm", volume, spot(at + 8.0f) + right * 2.0f, yaw);
            GameObject* down = kit_.object(name + "ArmDown", plaza, spot(at + 24.0f), yaw);
            kit_.volume(*down, {4.0f, 4.0f, 4.0f}, true, {0.0f, 1.0f, 0.0f});
            down->addComponent<Signal_arm_down>()->signal_Arm = arm;
            return volume;
        };
        GameObject* entry = gate("Entry", "BarrierIn", 0.0f);
        gate("Exit", "BarrierOut", 40.0f);
        level_->toolPlaza = entry->getComponent<ToolPlaza>();
        level_->anim = entry->getComponentInChildren<Animator>();
    }

    // ------------------------------------------------------------ level start and end points

    void buildLevels() {
        GameObject* levels = kit_.object("Levels");
        for (std::size_t i = 0; i < data_.levels.size(); ++i) {
            const LevelData& l = data_.levels[i];
            const std::string n = intText(static_cast<long long>(i) + 1);
            GameObject* levelObject = kit_.object("Level " + n, levels);
            level_->levels.emplace_back(levelObject);
            level_->startingPos.emplace_back(
                kit_.object("Start " + n, levelObject, l.start.position, l.start.yaw));
            level_->DestinationPos.emplace_back(kit_.object(
                "Destination " + n, levelObject, l.destination.position, l.destination.yaw));
            // The destination's highlight carries its arrival: only the current level's is live.
            GameObject* glow = kit_.hidden(kit_.prop(
                "DestinationGlow " + n, levelObject, l.destination.position + Vector3(0, 0.05f, 0),
                {8.0f, 0.1f, 8.0f}, kHighlight, Shape::Look::Destination, Shape::Kind::Box,
                l.destination.yaw));
            level_->desGlow.emplace_back(glow);
            GameObject* arrival =
                kit_.prop("Arrival " + n, glow, l.destination.position + Vector3(0, 0.5f, 0),
                          {3.5f, 1.0f, 0.6f}, kWhite, Shape::Look::Plain, Shape::Kind::Box,
                          l.destination.yaw);
            kit_.volume(*arrival, {3.5f, 1.0f, 0.6f}, false);
            arrivals_.push_back(arrival->addComponent<TimeLineScript>());
        }
    }

    void buildArrival() {
        GameObject* scene = kit_.object("ArrivalScene");
        Timeline* timeline = scene->addComponent<Timeline>();
        timeline->duration = 12.0;
        GameObject* characters = kit_.hidden(kit_.object("ArrivalCharacters", scene));
        for (int i = 0; i < 6; ++i)
            kit_.prop("Waving " + intText(i + 1), characters,
                      {static_cast<float>(i) * 1.2f - 3.0f, 0.85f, 1004.0f}, {0.6f, 1.7f, 0.6f},
                      passengerColour(i), Shape::Look::WavingPassenger, Shape::Kind::Cylinder);
        GameObject* animCamera =
            kit_.hidden(kit_.object("ArrivalCamera", scene, {0.0f, 3.0f, 985.0f}));
        animCamera->addComponent<Camera>(2);
        GameObject* backdrop = kit_.hidden(buildSkyline(*scene));
        TransformTrack path;
        path.target = &animCamera->transform();
        path.keys = {{0.0, {-8.0f, 3.0f, 990.0f}, yawRotation(30.0f)},
                     {12.0, {8.0f, 4.0f, 992.0f}, yawRotation(-30.0f)}};
        timeline->paths.push_back(path);
        std::vector<Ref<GameObject>> buses;
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& bus = data_.buses[i];
            // Standing on its floor, as the driven buses do, so its accessories sit where theirs
            // do.
            GameObject* shown =
                kit_.hidden(kit_.prop("ArrivalBus " + intText(static_cast<long long>(i) + 1), scene,
                                      {0.0f, 0.0f, 1000.0f}, bus.size, bus.colour, Shape::Look::Bus,
                                      Shape::Kind::Box, 90.0f));
            shown->getComponent<Shape>()->offset = {0.0f, bus.size.y * 0.5f, 0.0f};
            arrivalAccessories_.push_back(
                buildAccessoryModels(engine_, *shown, bus.size, data_.accessories));
            buses.emplace_back(shown);
        }
        // A service van shuttles along the far side of the kerb while the passengers get off.
        GameObject* vanFrom = kit_.object("VanFrom", scene, {-25.0f, 0.0f, 1008.0f});
        GameObject* vanTo = kit_.object("VanTo", scene, {25.0f, 0.0f, 1008.0f});
        GameObject* van = kit_.prop("ServiceVan", scene, vanFrom->transform().position(),
                                    {4.0f, 2.0f, 2.0f}, {0.95f, 0.60f, 0.10f}, Shape::Look::Van);
        van->getComponent<Shape>()->offset = {0.0f, 1.0f, 0.0f};
        MovementScript* shuttle = van->addComponent<MovementScript>();
        shuttle->StartPoint = &vanFrom->transform();
        shuttle->EndPoint = &vanTo->transform();
        shuttle->speed = 0.1f;
        buildDropOff(*scene, *timeline);
        for (TimeLineScript* arrival : arrivals_) {
            arrival->timeline = timeline;
            arrival->characters = characters;
            arrival->animCamera = animCamera;
            arrival->Blackground = backdrop;
            arrival->AnimationBuses = buses;
        }
    }

    // The dark backdrop some arrivals are shown against: a row of towers at dusk with lit windows,
    // wide and tall enough to close off the view of the camera's sweep.
    GameObject* buildSkyline(GameObject& scene) {
        GameObject* skyline = kit_.object("Blackground", &scene, {0.0f, 0.0f, 1030.0f});
        const float heights[] = {34.0f, 52.0f, 41.0f, 60.0f, 38.0f, 47.0f, 56.0f,
                                 36.0f, 50.0f, 43.0f, 58.0f, 39.0f, 48.0f, 35.0f};
        const int towers = static_cast<int>(std::size(heights));
        const float width = 22.0f;
        for (int i = 0; i < towers; ++i) {
            const float h = heights[i];
            const float x = (static_cast<float>(i) - static_cast<float>(towers - 1) * 0.5f) * width;
            const float z = 1030.0f + static_cast<float>((i * 5) % 3) * 4.0f;
            const float shade = 0.07f + 0.02f * static_cast<float>(i % 3);
            kit_.prop("Tower " + intText(i + 1), skyline, {x, h * 0.5f, z}, {width - 1.0f, h, 8.0f},
                      {shade, shade, shade + 0.04f}, Shape::Look::Tower);
            // Bands of lit windows on the side facing the kerb, not every floor lit.
            for (int floor = 0; 3.0f + static_cast<float>(floor) * 4.0f < h - 3.0f; ++floor) {
                if ((floor + i) % 3 == 2) continue;
                kit_.prop("Windows " + intText(i + 1) + "-" + intText(floor + 1), skyline,
                          {x, 3.0f + static_cast<float>(floor) * 4.0f, z - 4.05f},
                          {width - 5.0f, 1.2f, 0.1f}, {0.95f, 0.78f, 0.38f},
                          Shape::Look::LitWindows);
            }
        }
        return skyline;
    }

    // The passengers get off at the end of a won level: two seconds into the arrival scene the
    // timeline shows the drop-off, which opens the bus profile's gate and meets the kerb's
    // destination volume, and copies of the alighting figures appear on the kerb by the door.
    void buildDropOff(GameObject& scene, Timeline& timeline) {
        GameObject* kerb = kit_.object("ArrivalKerb", &scene, {0.0f, 0.0f, 996.5f});
        kerb->setTag("Destination");
        kit_.volume(*kerb, {8.0f, 2.0f, 2.0f}, true, {0.0f, 1.0f, 0.0f});
        GameObject* dropOff = kit_.hidden(kit_.object("DropOff", &scene, {0.0f, 0.0f, 996.5f}));
        dropOff->addComponent<DropOffGate>();
        dropOff->addComponent<Rigidbody>()->isKinematic = true;
        kit_.volume(*dropOff, {1.0f, 2.0f, 1.0f}, true, {0.0f, 1.0f, 0.0f});
        DropPassengers* drop = dropOff->addComponent<DropPassengers>();
        drop->instanPos = &kit_.object("DropOffPoint", &scene, {1.0f, 0.0f, 996.0f})->transform();
        for (int i = 0; i < 3; ++i) {
            GameObject* figure = engine_.createTemplate("AlightingPassenger " + intText(i + 1));
            figure
                ->addComponent<Shape>(Shape::Kind::Cylinder, Vector3(0.6f, 1.7f, 0.6f),
                                      passengerColour(i + 3), Shape::Look::Passenger)
                ->offset = {0.0f, 0.85f, 0.0f};
            figure->transform().setLocalPosition(
                {static_cast<float>(i) * 0.9f, 0.0f, -0.4f * static_cast<float>(i)});
            drop->DropedPass.emplace_back(figure);
        }
        timeline.activations.push_back({dropOff, 2.0, timeline.duration});
    }

    // ------------------------------------------------------------ opening cutscenes

    void buildCutscenes() {
        // Each opening circles the chosen bus at its own stage, as long as the level data says.
        const int cutscenes = static_cast<int>(data_.cutsceneSeconds.size());
        for (int k = 0; k < cutscenes; ++k) {
            const double length = data_.cutsceneSeconds[static_cast<std::size_t>(k)];
            const Vector3 stage{-1000.0f + 500.0f * static_cast<float>(k), 0.0f, -1000.0f};
            GameObject* container =
                kit_.hidden(kit_.object("CutScene " + intText(k + 1), nullptr, stage));
            Timeline* timeline = container->addComponent<Timeline>();
            timeline->duration = length;
            GameObject* parent = kit_.object("CutSceneBus " + intText(k + 1), container, stage,
                                             45.0f * static_cast<float>(k));
            kit_.prop("Stage", container, stage + Vector3(0, -0.04f, 0), {40.0f, 0.1f, 40.0f},
                      kRoadGrey, Shape::Look::Paving);
            GameObject* camera = kit_.object("CutSceneCamera " + intText(k + 1), container,
                                             stage + Vector3(0, 3, -15));
            camera->addComponent<Camera>(1);
            TransformTrack path;
            path.target = &camera->transform();
            const int steps = 8;
            for (int s = 0; s <= steps; ++s) {
                const float angle =
                    2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(steps) * 0.75f;
                const float radius = 14.0f + static_cast<float>(k);
                const Vector3 p =
                    stage + Vector3(std::sin(angle) * radius, 2.5f + static_cast<float>(s % 3),
                                    -std::cos(angle) * radius);
                path.keys.push_back(
                    {length * s / steps, p, math::lookRotation(stage + Vector3(0, 1.5f, 0) - p)});
            }
            timeline->paths.push_back(path);
            level_->StartcutScene.emplace_back(timeline);
            level_->TimeLineObjects.emplace_back(container);
            level_->parentOfCutScnBuses.emplace_back(&parent->transform());
        }
    }

    // ------------------------------------------------------------ the buses

    void buildBuses() {
        GameObject* drivable = kit_.object("Buses");
        std::vector<BusAccessories> modelAccessories;
        // The saved accessories are fitted onto the bus in play as the scene wakes.
        AcessoriesManager* accessories =
            kit_.object("AcessoriesManager")->addComponent<AcessoriesManager>();
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& b = data_.buses[i];
            const std::string n = intText(static_cast<long long>(i) + 1);

            GameObject* model = engine_.createTemplate("BusModel " + n);
            model->addComponent<Shape>(Shape::Kind::Box, b.size, b.colour, Shape::Look::Bus)
                ->offset = {0.0f, b.size.y * 0.5f, 0.0f};
            level_->busesModels.emplace_back(model);

            GameObject* bus = kit_.hidden(kit_.object("Bus " + n, drivable));
            bus->setTag("Player");
            bus->addComponent<Shape>(Shape::Kind::Box, b.size, b.colour, Shape::Look::Bus)
                ->offset = {0.0f, b.size.y * 0.5f, 0.0f};
            bus->addComponent<Rigidbody>();
            kit_.volume(*bus, b.size, false, {0.0f, b.size.y * 0.5f, 0.0f});
            VehicleController* vehicle = bus->addComponent<VehicleController>();
            vehicle->maxSpeed = b.maxSpeed;
            vehicle->fuelCapacity = GameRules::kTankLitres;
            vehicle->fuelTank = GameRules::kTankLitres;
            const DrivingModel& d = b.driving;
            vehicle->mass = d.mass;
            vehicle->enginePower = d.enginePower;
            vehicle->maxDriveForce = d.maxDriveForce;
            vehicle->rollingResistance = d.rollingResistance;
            vehicle->dragFactor = d.dragFactor;
            vehicle->engineBrakeForce = d.engineBrakeForce;
            vehicle->brakeDeceleration = d.brakeDeceleration;
            vehicle->handbrakeDeceleration = d.handbrakeDeceleration;
            vehicle->maxReverseSpeed = d.maxReverseSpeed;
            vehicle->wheelbase = d.wheelbase;
            vehicle->maxSteerAngle = d.maxSteerAngle;
            vehicle->maxLateralAcceleration = d.maxLateralAcceleration;
            vehicle->idleFuelBurn = data_.fuelBurn.idle;
            vehicle->fullThrottleFuelBurn = data_.fuelBurn.fullThrottle;
            vehicle->isPlayer = true;

            GameObject* door = kit_.object("BusDoor", bus, b.rightDoor);
            door->setTag("BusDoor");
            kit_.volume(*door, {1.6f, 2.4f, 1.6f}, true, {0.0f, 1.2f, 0.0f});
            GameObject* doorLeft = kit_.object("BusDoorLeft", bus, b.leftDoor);
            doorLeft->setTag("BusDoor");
            kit_.volume(*doorLeft, {1.6f, 2.4f, 1.6f}, true, {0.0f, 1.2f, 0.0f});

            GameObject* leaf =
                kit_.prop("DoorLeaf", bus, b.rightDoor + Vector3(0.0f, 1.2f, 0.0f),
                          {0.1f, 2.2f, 1.1f}, {0.2f, 0.2f, 0.25f}, Shape::Look::Plain);
            Animator* doors = bus->addComponent<Animator>();
            PoseTrack swing;
            swing.raiseParameter = "OpenDoors";
            swing.target = &leaf->transform();
            swing.poseA = {leaf->transform().localPosition(), leaf->transform().localRotation()};
            swing.poseB = {leaf->transform().localPosition() + Vector3(0.15f, 0.0f, 0.6f),
                           leaf->transform().localRotation() * math::euler({0.0f, 80.0f, 0.0f})};
            swing.duration = 0.8;
            doors->addTrack(swing);
            level_->animDoors.emplace_back(doors);

            DefineDes* profile = bus->addComponent<DefineDes>();
            profile->destination =
                &kit_.object("DoorPoint", bus, b.rightDoor + Vector3(0.6f, 0.0f, 0.0f))
                     ->transform();
            profile->destinationLeft =
                &kit_.object("DoorPointLeft", bus, b.leftDoor - Vector3(0.6f, 0.0f, 0.0f))
                     ->transform();
            GameObject* passCamera = kit_.hidden(
                kit_.object("DoorCamera", bus, b.rightDoor + Vector3(6.0f, 3.0f, 2.0f)));
            passCamera->addComponent<Camera>(1);
            passCamera->transform().setRotation(
                math::lookRotation(b.rightDoor - passCamera->transform().localPosition()));
            profile->passCamera = passCamera;
            profile->Rent = b.Rent;
            profile->Passlimit = b.Passlimit;

            FuelManager* fuel = bus->addComponent<FuelManager>();
            fuel->Petrol_pump_Panel = pumpPanel_;
            for (const UiRow& mirror : busMirrors()) ui_->build(mirror, fuel);
            wireAccessories(*accessories, static_cast<int>(i),
                            buildAccessoryModels(engine_, *bus, b.size, data_.accessories));
            modelAccessories.push_back(
                buildAccessoryModels(engine_, *model, b.size, data_.accessories));
            level_->Buses.emplace_back(bus);
        }
        // The copies of the chosen bus that the opening and the arrival show carry its fitted
        // accessories too: its model takes the bus's look before the opening copies it, and the
        // arrival's bus takes it as the scene wakes.
        AccessoryCopies* onModels =
            kit_.object("ModelAccessories")->addComponent<AccessoryCopies>();
        AccessoryCopies* onArrival =
            kit_.object("ArrivalAccessories")->addComponent<AccessoryCopies>();
        onModels->fitted = accessories;
        onArrival->fitted = accessories;
        for (std::size_t i = 0; i < modelAccessories.size(); ++i)
            wireAccessories(*onModels, static_cast<int>(i), modelAccessories[i]);
        for (std::size_t i = 0; i < arrivalAccessories_.size(); ++i)
            wireAccessories(*onArrival, static_cast<int>(i), arrivalAccessories_[i]);
    }

    // ------------------------------------------------------------ cameras

    void buildCameras() {
        GameObject* mainCamera = kit_.hidden(kit_.object("MainCamera"));
        mainCamera->addComponent<Camera>(0);
        mainCamera->addComponent<FollowCamera>();
        level_->mainCamera = mainCamera;
        GameObject* doorCamera = kit_.hidden(kit_.object("SideCamera"));
        doorCamera->addComponent<Camera>(0);
        level_->doorCamera = doorCamera;
        for (TimeLineScript* arrival : arrivals_) arrival->CarCamera = mainCamera;
        kit_.object("Roads")->addComponent<RoadNetwork>(graph_);
        GameObject* navigatorObject = kit_.object("Navigator");
        navigatorObject->addComponent<RoadNavigator>();
        // The guide leads the navigator through each level's route: its stops and the toll.
        auto* guide = navigatorObject->addComponent<ObjectiveGuide>();
        for (const LevelData& l : data_.levels) guide->levelRoutes.push_back(l.route);
        GameObject* minimapObject = kit_.object("Minimap", map_);
        minimapObject->addComponent<Minimap>();
    }

    // ------------------------------------------------------------ user interface

    void buildUi() {
        ui_->addTarget("TeskAds", ads());
        ui_->build(gameplayUi(data_.world.fuelPanel, data_.menu.controlSchemes));
        dash_ = ui_->object("dashCanvus");
        map_ = ui_->object("MapCanvus");
        pumpPanel_ = ui_->object("Petrol_pump_Panel");
        // The coaching hints and the steering sensitivity, each wired into its own component.
        const CoachingUi coaching = coachingUi();
        ui_->build(coaching.holders);
        auto* hints = ui_->object("CoachingHints")->getComponent<CoachingHints>();
        auto* feel = ui_->object("SteeringFeel")->getComponent<SteeringSensitivity>();
        for (const UiRow& row : coaching.hints) ui_->build(row, hints);
        for (const UiRow& row : coaching.sensitivity) ui_->build(row, feel);
        auto* skip = ui_->object("CutsceneSkip")->getComponent<CutsceneSkip>();
        for (const UiRow& row : coaching.skip) ui_->build(row, skip);
    }

    // The ad buttons talk to the facade that will serve this scene: one kept from an earlier
    // scene, or else the one built here (a later copy removes itself when it wakes).
    Component* ads() const {
        if (TeskAds* kept = TeskAds::_TeskAds.get()) return kept;
        return engine_.findObjectOfType<TeskAds>(true);
    }

    // ------------------------------------------------------------ time of day

    // Each level is played at its own time of day; free drive (the practice map) starts at its
    // start's and its clock runs on round the day.
    void buildTimeOfDay() {
        TimeOfDay* time = kit_.object("TimeOfDay")->addComponent<TimeOfDay>();
        for (const LevelData& l : data_.levels) time->levelTimes.push_back(l.timeOfDay);
        time->cycle = variant_ == GameplayVariant::Practice;
        time->cycleMinutes = data_.dayCycleMinutes;
    }

    // ------------------------------------------------------------ level tables

    void wireLevelTables() {
        for (const LevelData& l : data_.levels) {
            level_->LevelTimes.push_back(l.minutes);
            level_->MinimumPasengers.push_back(l.minimumPassengers);
            level_->LevelCutscenes.push_back(l.cutscene);
        }
    }

    SceneKit kit_;
    Engine& engine_;
    const GameData& data_;
    GameplayVariant variant_;
    RoadGraph graph_ = makeRoadGraph(data_.world);
    GameManager* level_ = nullptr;
    std::optional<UiBuilder> ui_;
    GameObject* dash_ = nullptr;
    GameObject* map_ = nullptr;
    GameObject* pumpPanel_ = nullptr;
    std::vector<TimeLineScript*> arrivals_;
    std::vector<BusAccessories> arrivalAccessories_;  // of the arrival scene's buses
    std::set<const GameObject*> open_;  // the ground and the roads, which buildings stand beside
};

}  // namespace

RoadGraph makeRoadGraph(const WorldData& world) {
    RoadGraph graph;
    graph.setLaneOffset(world.laneOffset);
    graph.setStreetWidth(world.roadWidth);
    graph.setDistricts(world.districts);
    std::map<std::string, int> index;
    for (const auto& [name, position] : world.nodes) index[name] = graph.addNode(name, position);
    for (const SegmentData& segment : world.segments)
        graph.addRoad(index.at(segment.ends[0]), index.at(segment.ends[1]), segment.bends,
                      segment.lanes);
    return graph;
}

void buildGameplayScene(Engine& engine, const GameData& data, GameplayVariant variant) {
    GameplayBuilder(engine, data, variant).build();
}

void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data) {
    engine.registerScene("CorvelMainMenu", [data](Engine& e) { buildMenuScene(e, *data); });
    engine.registerScene(
        "GameScene", [data](Engine& e) { buildGameplayScene(e, *data, GameplayVariant::Main); });
    engine.registerScene("GameScene1", [data](Engine& e) {
        buildGameplayScene(e, *data, GameplayVariant::Practice);
    });
    engine.registerScene(
        "GameScene2", [data](Engine& e) { buildGameplayScene(e, *data, GameplayVariant::Other); });
}

}  // namespace corvel
