#pragma once

#include <functional>
#include <random>
#include <vector>

#include "city/Pedestrian.h"
#include "city/PedestrianPaths.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace corvel {

class Camera;
class TrafficLights;
class VehicleController;

// The people of the city: keeps as many on the pavements round the bus as the level's number
// scaled by how full the run's city is (CityLife), making them appear and vanish only where the
// player cannot see, and walks them every frame: along the pavements, round the corners, over
// the crossings when their light lets them (or, where there are no signals, when no vehicle is
// near), waiting at the kerb while the bus is near, and stepping out of the way of a bus coming
// at them. Each person is solid, so a bus that still comes on stops against them.
class PedestrianCrowd : public Component {
    CORVEL_COMPONENT(PedestrianCrowd)

  public:
    static void reflect(ClassBuilder<PedestrianCrowd>& c);

    // ---- from the data
    int people = 60;        // on the pavements at once in a full city
    float minSpeed = 1.1f;  // metres per second
    float maxSpeed = 1.6f;
    float liveRadius = 240.0f;  // metres round the bus (or the camera) where people walk
    float sightRange = 260.0f;  // beyond this a person is too far to be seen appearing
    unsigned seed = 4242;

    // ---- how people keep out of a vehicle's way
    float stepAsideSpeed = 2.4f;  // metres per second
    float clearance = 1.0f;       // closer than this to a vehicle's body is too close (metres)
    float lookAhead = 2.5f;       // seconds of a moving vehicle's way that people clear
    float nearCrossing = 20.0f;   // a vehicle this near a crossing keeps people at the kerb (m)
    float giveUpSeconds = 40.0f;  // a person waits no longer than this, then turns away

    void setPaths(PedestrianPaths paths);
    // Lays the walking network out with make when people are first wanted, not before: an empty
    // city (every scripted run until it asks for traffic) never pays for it.
    void setPathsMaker(std::function<PedestrianPaths()> make) { makePaths_ = std::move(make); }
    const PedestrianPaths& paths() const { return paths_; }

    // How many people the city should have now: people scaled by the run's density.
    int wanted() const;
    int live() const { return static_cast<int>(crowd_.size()); }
    const std::vector<Ref<Pedestrian>>& crowd() const { return crowd_; }

    // Whether a point can be seen from the scene's camera (in its view and not too far).
    bool inView(const Vector3& point) const;
    // Puts a person on leg at distance, walking in direction; kept whatever the number wanted
    // (tests; the crowd's own people come and go with the number).
    Pedestrian* place(int leg, float distance, int direction);

    void start() override;
    void update() override;

  private:
    // A vehicle people keep out of the way of, as it stands this frame.
    struct Vehicle {
        Vector3 centre{0.0f};
        Vector3 forward{0.0f, 0.0f, 1.0f};
        Vector3 right{1.0f, 0.0f, 0.0f};
        float halfWidth = 1.25f;
        float halfLength = 6.0f;
        float speed = 0.0f;  // along forward
    };

    void findSceneParts();
    void readVehicles();
    void readCamera();
    Vector3 focus() const;
    void thinOut(int wanted);
    void fillUp(int wanted);
    void remove(std::size_t index);
    void walk(Pedestrian& person, float dt);
    void arrive(Pedestrian& person);
    bool mayCross(const Pedestrian& person) const;
    bool vehicleNearCrossing(const PedestrianPaths::Leg& crossing) const;
    // The vehicle a person at p must get out of the way of, if any, and which way to go.
    bool threatened(const Vector3& p, Vector3& away) const;
    float gapToVehicles(const Vector3& p) const;
    Vector3 lineTarget(const Pedestrian& person, Vector3* heading) const;
    float uniform(float low, float high);

    // The run's density of people (1 without a CityLife).
    float density() const;

    PedestrianPaths paths_;
    std::function<PedestrianPaths()> makePaths_;
    std::vector<Ref<Pedestrian>> crowd_;
    std::vector<Ref<Pedestrian>> spare_;  // hidden, waiting to be placed again
    std::vector<bool> numbers_;           // which names "Pedestrian N" are taken (index N - 1)
    std::mt19937 random_;
    bool seeded_ = false;

    std::vector<Ref<VehicleController>> buses_;
    std::vector<Ref<Camera>> cameras_;
    Ref<TrafficLights> lights_;
    std::vector<Vehicle> vehicles_;
    bool haveCamera_ = false;
    Vector3 cameraAt_{0.0f};
    Vector3 cameraLooks_{0.0f, 0.0f, 1.0f};
    float cosViewHalf_ = 0.34f;
    int framesToRefresh_ = 0;

    // The pavements near the focus that people appear on, and where the focus was then.
    std::vector<int> nearLegs_;
    std::vector<float> nearLengths_;
    Vector3 nearFocus_{1e9f};
};

}  // namespace corvel
