#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/FollowCamera.h"

using namespace corvel;

namespace {

// Hears its volume's events, as a boarding stop or a toll plaza does.
class VolumeEars : public Component {
    CORVEL_COMPONENT(VolumeEars)

  public:
    int heard = 0;
    void onTriggerEnter(Collider&) override { ++heard; }
    void onTriggerStay(Collider&) override { ++heard; }
    void onTriggerExit(Collider&) override { ++heard; }
};

}  // namespace

// One physics step of a level-sized scene: 100 trigger volumes on a 10 x 10 grid 15 m apart and
// 20 buses driving to and fro along their own lanes through them. Target: at most 20 us.
static void BM_PhysicsStep100Triggers20Bodies(benchmark::State& state) {
    Engine engine;
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            GameObject* volume = engine.createObject("volume");
            volume->transform().setPosition({column * 15.0f, 1.5f, row * 15.0f});
            auto* box = volume->addComponent<BoxCollider>();
            box->size = {8.0f, 3.0f, 8.0f};
            box->isTrigger = true;
            volume->addComponent<VolumeEars>();
        }
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        GameObject* bus = engine.createObject("bus");
        bus->setTag("Player");
        bus->transform().setPosition({i * 7.0f, 0.0f, (i % 5) * 20.0f});
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        auto* body = bus->addComponent<Rigidbody>();
        body->velocity = {0.0f, 0.0f, 12.0f};
        bodies.push_back(body);
    }
    PhysicsWorld& world = PhysicsWorld::of(engine);
    world.step(Engine::kFixedStep);
    int steps = 0;
    for (auto _ : state) {
        world.step(Engine::kFixedStep);
        // Turn round every 6 s (72 m) so the buses stay among the volumes.
        if (++steps % 300 == 0)
            for (Rigidbody* body : bodies) body->velocity = -body->velocity;
    }
}
BENCHMARK(BM_PhysicsStep100Triggers20Bodies)->Unit(benchmark::kMicrosecond);

// One physics step of a town: 480 solid houses in rows along six streets (the rows of each street
// overlapping along x, as those of the north-south streets do), 100 trigger volumes and 20 buses
// driving to and fro between the rows. The houses pair with nothing but the buses, so they must
// cost little more than their count. Target: at most 60 us.
static void BM_PhysicsStepTown480Houses(benchmark::State& state) {
    Engine engine;
    for (int street = 0; street < 6; ++street)
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 40; ++i) {
                GameObject* house = engine.createObject("house");
                house->transform().setPosition({street * 150.0f + side * 20.0f, 8.0f, i * 20.0f});
                house->addComponent<BoxCollider>()->size = {16.0f, 16.0f, 16.0f};
            }
    for (int i = 0; i < 100; ++i) {
        GameObject* volume = engine.createObject("volume");
        volume->transform().setPosition({(i % 6) * 150.0f, 1.5f, (i / 6) * 45.0f});
        auto* box = volume->addComponent<BoxCollider>();
        box->size = {8.0f, 3.0f, 8.0f};
        box->isTrigger = true;
        volume->addComponent<VolumeEars>();
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        GameObject* bus = engine.createObject("bus");
        bus->transform().setPosition({(i % 6) * 150.0f + (i % 2 ? 2.0f : -2.0f), 0.0f, i * 30.0f});
        auto* box = bus->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        box->center = {0.0f, 1.5f, 0.0f};
        auto* body = bus->addComponent<Rigidbody>();
        body->velocity = {0.0f, 0.0f, 12.0f};
        bodies.push_back(body);
    }
    PhysicsWorld& world = PhysicsWorld::of(engine);
    world.step(Engine::kFixedStep);
    int steps = 0;
    for (auto _ : state) {
        world.step(Engine::kFixedStep);
        if (++steps % 300 == 0)
            for (Rigidbody* body : bodies) body->velocity = -body->velocity;
    }
}
BENCHMARK(BM_PhysicsStepTown480Houses)->Unit(benchmark::kMicrosecond);

// What the physics costs a driving frame in a town: 1,000 solid houses in rows along ten streets,
// 40 trigger volumes on the streets, and one bus (a body with a solid box and two door triggers on
// children, under a parent as the level's buses are) driving along a street, turning round every
// 6 s. Each iteration is one fixed step, the line the bus looks ahead along for obstacles and the
// follow camera's placing (its line from the bus to where it would stand). Target: at most 1 us.
static void BM_PhysicsBusDrivingInTown(benchmark::State& state) {
    Engine engine;
    for (int street = 0; street < 10; ++street)
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 50; ++i) {
                GameObject* house = engine.createObject("house");
                house->transform().setPosition({street * 60.0f + side * 14.0f, 6.0f, i * 18.0f});
                house->transform().setEulerAngles({0.0f, static_cast<float>(i % 7) * 3.0f, 0.0f});
                house->addComponent<BoxCollider>()->size = {12.0f, 12.0f, 14.0f};
            }
    for (int i = 0; i < 40; ++i) {
        GameObject* volume = engine.createObject("volume");
        volume->transform().setPosition({(i % 10) * 60.0f + 4.0f, 1.5f, (i / 10) * 220.0f + 40.0f});
        auto* box = volume->addComponent<BoxCollider>();
        box->size = {6.0f, 3.0f, 8.0f};
        box->isTrigger = true;
        volume->addComponent<VolumeEars>();
    }
    GameObject* buses = engine.createObject("Buses");
    GameObject* bus = engine.createObject("Bus", buses);
    bus->transform().setPosition({122.0f, 0.0f, 20.0f});
    auto* box = bus->addComponent<BoxCollider>();
    box->size = {2.5f, 3.2f, 12.0f};
    box->center = {0.0f, 1.6f, 0.0f};
    for (const float side : {1.0f, -1.0f}) {
        GameObject* door = engine.createObject("BusDoor", bus);
        door->transform().setLocalPosition({side * 1.4f, 0.0f, 3.5f});
        auto* trigger = door->addComponent<BoxCollider>();
        trigger->size = {1.6f, 2.4f, 1.6f};
        trigger->center = {0.0f, 1.2f, 0.0f};
        trigger->isTrigger = true;
    }
    bus->addComponent<VolumeEars>();
    auto* body = bus->addComponent<Rigidbody>();
    body->velocity = {0.0f, 0.0f, 12.0f};
    GameObject* cameraObject = engine.createObject("Camera");
    auto* camera = cameraObject->addComponent<FollowCamera>();
    camera->target = &bus->transform();
    // One frame, so the camera eases by a frame's time.
    engine.runFrame(1.0 / 60.0);
    PhysicsWorld& world = PhysicsWorld::of(engine);
    int steps = 0;
    int blocked = 0;
    for (auto _ : state) {
        world.step(Engine::kFixedStep);
        const Vector3 heading = bus->transform().forward();
        const Vector3 front = bus->transform().position() + heading * 6.05f + Vector3{0, 1.0f, 0};
        if (world.raycast(front, heading, 30.0f)) ++blocked;
        camera->lateUpdate();
        if (++steps % 300 == 0) {
            body->velocity = -body->velocity;
            bus->transform().setRotation(
                glm::angleAxis(steps % 600 == 0 ? 0.0f : math::kPi, math::up()));
        }
    }
    benchmark::DoNotOptimize(blocked);
}
BENCHMARK(BM_PhysicsBusDrivingInTown)->Unit(benchmark::kMicrosecond);
