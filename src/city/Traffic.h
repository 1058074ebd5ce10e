#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

class BoxCollider;
class Camera;
class GameObject;
class Rigidbody;
class RouteSignals;
class TrafficLights;

// One car of the city's traffic: where it is on the road network, how fast it goes and what it
// shows. Traffic drives it; scripts read it ("Car 12".TrafficCar.speed).
class TrafficCar : public Component {
    CORVEL_COMPONENT(TrafficCar)

  public:
    static void reflect(ClassBuilder<TrafficCar>& c);

    enum class Indicator { None, Left, Right };
    enum class State { Driving, Waiting, Stopped };

    // ---- what it does now
    float speed = 0.0f;  // m/s along its way
    Indicator indicator = Indicator::None;
    State state = State::Driving;
    bool braking = false;
    // Seconds the car still stands after the bus touched it.
    float stunned = 0.0f;
    bool touchingBus = false;
    // Seconds it has waited behind the bus standing in its lane.
    float waitedForBus = 0.0f;

    // ---- where it is: on a lane (junction < 0) or on its way through a junction
    int lane = -1;
    float along = 0.0f;         // metres along the lane, or along the junction path
    int nextLane = -1;          // the lane it takes after the coming junction
    int junction = -1;          // the node it is crossing, or -1 on a lane
    bool reserved = false;      // it holds its way through the coming junction
    std::vector<Vector3> path;  // through the junction
    std::vector<float> pathAlong;
    Vector3 sideShift{0.0f};  // left of a lane change, fading to nothing
    float shiftLeft = 0.0f;   // seconds of the lane change to go

    // ---- its body
    float length = 4.4f;
    float width = 1.8f;
    std::uint32_t random = 1;  // its own seeded choices at junctions
    Ref<Rigidbody> body;       // its own body, found once rather than at every step
    int lampsShown = -1;       // what its lamps show now (Traffic::showLamps), -1 not yet set

    float speedKmh() const { return speed * 3.6f; }
    std::string stateText() const;
    std::string indicatorText() const;
};

// The city's cars: they drive the lanes of the road network at the road's speed, keep a safe gap
// behind whatever is ahead (another car, the bus) with the Intelligent Driver Model, choose their
// way at junctions at random from their own seed, signal and turn on smooth paths, take a
// junction only when their signal lets them and no car from another road is crossing it, give
// way to the bus moving off beside their lane, wait behind the bus standing in their lane (and
// after a while pass it on a free lane of the same way where the road has one; on a street of a
// lane each way they wait), and stand for a few seconds when the bus touches them. They are
// kinematic solid boxes, so the bus stops against them.
//
// How many drive is the level's density (from the data) times the city's life (CityLife) times
// maxCars' share; cars appear and vanish only where the player's camera cannot see them.
class Traffic : public Component {
    CORVEL_COMPONENT(Traffic)

  public:
    static void reflect(ClassBuilder<Traffic>& c);

    // ---- settings
    // Cars in the city at full density.
    int cars = 40;
    // This level's share of them (data), before the city's life scales it.
    float levelDensity = 1.0f;
    std::uint32_t seed = 1;
    // Cars appear at least this far from the player's eye, and at most spawnRange from it.
    float spawnMinDistance = 120.0f;
    float spawnRange = 420.0f;
    // Farther than this from the eye a car out of sight is taken away.
    float despawnDistance = 480.0f;
    // Beyond this an object is out of sight whichever way the camera looks.
    float sightDistance = 700.0f;
    // Half the angle round the camera's forward that counts as in sight (degrees): wider than
    // any screen's view, so a car never pops up at the edge.
    float sightHalfAngle = 75.0f;
    // Street speed in km/h; an avenue (two lanes or more each way) is faster.
    float streetSpeed = 40.0f;
    float avenueSpeed = 50.0f;
    // Whether the traffic keeps the number of cars to what is wanted, bringing them in and taking
    // them away out of sight. Off, only the cars put out with place() drive (tests, benchmarks).
    bool fillAndEmpty = true;

    // ---- the Intelligent Driver Model
    float maxAcceleration = 1.6f;  // m/s^2
    float comfortableBraking = 2.5f;
    float hardestBraking = 8.0f;
    float minimumGap = 2.0f;   // metres, standing
    float timeHeadway = 1.3f;  // seconds

    // The roads (and their lights) to drive; call once, before the first step.
    void setRoads(const RoadGraph& graph, const TrafficLights* lights = nullptr);
    const RoadGraph& graph() const { return graph_; }

    // How busy each part of the city is, as a factor of the level's density: the district a
    // place lies in and its factor (data). Where none is set, or outside every district, 1.
    struct DistrictShare {
        std::string district;
        float factor = 1.0f;
    };
    void setDistrictShares(std::vector<DistrictShare> shares) { shares_ = std::move(shares); }
    // The factor of the district holding a place.
    float districtFactorAt(const Vector3& point) const;

    // Cars wanted now (cars x levelDensity x the factor of the player's district x the city's
    // life).
    int wantedCars() const;
    int activeCars() const;
    // Every car object made so far (the shown ones drive).
    const std::vector<Ref<TrafficCar>>& pool() const { return pool_; }

    // Whether a point would be seen from where the player looks now.
    bool inSight(const Vector3& point) const;
    // Puts a car on a lane now, wherever the eye is (tests); nullptr when the lane is unknown.
    TrafficCar* place(int lane, float along, float speed = 0.0f);

    // Lanes, one per lane of each way of each road, trimmed clear of the junctions.
    struct Lane {
        int road = -1;
        bool towardsB = true;
        int index = 0;  // 0 the innermost
        int from = -1;
        int to = -1;
        float speed = 10.0f;  // m/s
        std::vector<Vector3> points;
        std::vector<float> along;
        float length = 0.0f;
    };
    const std::vector<Lane>& lanes() const { return lanes_; }
    // Whether a road leads only to a dead end from node (a forecourt's spur): cars going past
    // never turn into it, and none appear on it.
    bool isSpurFrom(int road, int node) const;
    // The lane of a road running towards node `to`, lane index `index`; -1 when none.
    int laneOf(int road, bool towardsB, int index) const;

    // One fixed step of every car (the engine calls it; tests may call it with their own eye).
    void step(float dt);
    // The eye the cars hide from; set by the step from the active camera (or the bus), or by a
    // test.
    void setEye(const Vector3& position, const Vector3& forward, bool fixed = true);

    void fixedUpdate() override;

  private:
    struct Body;
    struct Others;
    void buildLanes();
    float junctionRadius(int node) const;
    void findEye();
    bool eyeOverCity() const;
    void spawnAndDespawn();
    bool trySpawn();
    void despawn(TrafficCar& car);
    TrafficCar* takeFromPool();
    void chooseNext(TrafficCar& car);
    void buildJunctionPath(TrafficCar& car);
    bool mayEnter(const TrafficCar& car, float toEnd) const;
    float accelerationOf(TrafficCar& car, const Others& others, const Body* bus);
    void advance(TrafficCar& car, float dt);
    void tryPassingBus(TrafficCar& car, const Others& others);
    void backAway(TrafficCar& car, const Others& others, float dt);
    void place(TrafficCar& car);
    Vector3 headingOf(const TrafficCar& car) const;
    Vector3 pointOn(const TrafficCar& car, float ahead, Vector3* direction = nullptr) const;
    void showLamps(TrafficCar& car, float time);
    std::uint32_t nextRandom();

    RoadGraph graph_;
    Ref<const TrafficLights> lights_;
    std::vector<DistrictShare> shares_;
    std::vector<Lane> lanes_;
    std::vector<float> radius_;              // per node
    std::vector<std::vector<int>> leaving_;  // per node: the lanes starting there
    std::vector<Ref<TrafficCar>> pool_;
    std::vector<TrafficCar*> active_;
    Vector3 eye_{0.0f};
    Vector3 eyeForward_{0.0f, 0.0f, 1.0f};
    bool hasEye_ = false;
    bool eyeFixed_ = false;
    bool eyeInCity_ = false;
    std::uint32_t random_ = 1;
    int serial_ = 0;
    float clock_ = 0.0f;
    Ref<const Camera> camera_;
    float cameraTimer_ = 0.0f;
    // Per active car during a step: its acceleration and the free room ahead of its front.
    std::vector<float> accelerations_;
    std::vector<float> room_;
    float gap_ = 1e9f;
};

}  // namespace corvel
