/*
 * Steps small scenes through the engine and checks what the physics world reports and does:
 * trigger and collision callbacks, solid colliders holding dynamic bodies, and line tests. box(),
 * mover() and bus() build the scenes, steps() advances them one fixed step per frame, and Listener
 * components count and journal what each side of a contact hears. Table-driven tests that change
 * their scene build a fresh Engine for each case, so no overlap or stored volume carries over from
 * the case before. Boarder::boarded is static and outlives an engine, so the test that uses it
 * resets it first. Expected distances and counts follow from the sizes and speeds set in each
 * scene, so changing one of these means working out the others again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace corvel;

namespace {

// Counts the physics events its object hears and keeps their order with the other side's name.
class Listener : public Component {
    CORVEL_COMPONENT(Listener)

  public:
    int enters = 0;
    int stays = 0;
    int exits = 0;
    int collisions = 0;
    // Stays are counted but not journaled: they come once a step and would bury the order of
    // enters, exits and collisions.
    std::vector<std::string> journal;
    std::optional<Collision> lastCollision;

    void onTriggerEnter(Collider& other) override {
        ++enters;
        journal.push_back("enter:" + other.gameObject().name());
    }
    void onTriggerStay(Collider&) override { ++stays; }
    void onTriggerExit(Collider& other) override {
        ++exits;
        journal.push_back("exit:" + other.gameObject().name());
    }
    void onCollisionEnter(const Collision& collision) override {
        ++collisions;
        // Kept as a copy, so a test can read it after the callback has returned. It is empty until
        // the first collision, and a later one replaces it.
        lastCollision = collision;
        journal.push_back("collision:" + collision.gameObject->name());
    }
};

// Moves its object through its transform each fixed step, as a script moves a kinematic body or
// a prop without one.
class Mover : public Component {
    CORVEL_COMPONENT(Mover)

  public:
    Vector3 velocity{0.0f};
    void fixedUpdate() override {
        // The move takes no notice of what is in the way: at 5 m/s and 50 steps a second the
        // object advances 0.1 m in each step, through solid volumes too.
        transform().translate(velocity * static_cast<float>(Engine::kFixedStep));
    }
};

// A waiting passenger: boards (hides itself) when it touches a bus door.
class Boarder : public Component {
    CORVEL_COMPONENT(Boarder)

  public:
    // Counted across all passengers, so one number tells how many boarded in the same step.
    static int boarded;
    void onTriggerEnter(Collider& other) override {
        if (!other.compareTag("BusDoor")) return;
        ++boarded;
        // The object goes inactive while the step is still reporting its touches; the door, the
        // bus and the other passenger must hear theirs all the same.
        gameObject().setActive(false);
    }
};
int Boarder::boarded = 0;

// Fails inside its trigger callback.
class Thrower : public Component {
    CORVEL_COMPONENT(Thrower)

  public:
    // The text ends up in the engine's log, where the test compares the whole line.
    void onTriggerEnter(Collider&) override { throw std::runtime_error("broken volume"); }
};

void steps(Engine& engine, int count) {
    // Each frame is given exactly one fixed step of time, so count frames make count physics
    // steps. The expected numbers of stays depend on this.
    for (int i = 0; i < count; ++i) engine.runFrame(Engine::kFixedStep);
}

GameObject* box(Engine& engine, const std::string& name, const Vector3& position,
                const Vector3& size, bool trigger) {
    GameObject* object = engine.createObject(name);
    object->transform().setPosition(position);
    auto* collider = object->addComponent<BoxCollider>();
    collider->size = size;
    collider->isTrigger = trigger;
    return object;
}

enum class Body { None, Dynamic, Kinematic };

// A 1 m cube that moves at velocity: by the world when dynamic, by a Mover otherwise.
GameObject* mover(Engine& engine, const std::string& name, const Vector3& position,
                  const Vector3& velocity, Body kind, bool trigger = false) {
    GameObject* object = box(engine, name, position, Vector3{1.0f}, trigger);
    // A dynamic body gets its speed through the Rigidbody, so the world can take it away on
    // contact. The other kinds get a Mover, which keeps its velocity whatever the object touches.
    if (kind == Body::Dynamic) {
        object->addComponent<Rigidbody>()->velocity = velocity;
    } else {
        // Body::None gets no Rigidbody at all. That is its one difference from the kinematic kind,
        // and it decides whether a pair reports anything.
        if (kind == Body::Kinematic) object->addComponent<Rigidbody>()->isKinematic = true;
        object->addComponent<Mover>()->velocity = velocity;
    }
    return object;
}

// A bus-sized dynamic body tagged "Player": 2.5 m wide, 3 m tall, 12 m long, standing on y = 0.
GameObject* bus(Engine& engine, const Vector3& position, const Vector3& velocity) {
    GameObject* object = engine.createObject("bus");
    object->setTag("Player");
    object->transform().setPosition(position);
    auto* collider = object->addComponent<BoxCollider>();
    collider->size = {2.5f, 3.0f, 12.0f};
    // Raised by half the height, so the box spans y = 0 to 3 above the object's position. Along z
    // it reaches 6 m each way, which puts the bus's front 6 m ahead of its position.
    collider->center = {0.0f, 1.5f, 0.0f};
    object->addComponent<Rigidbody>()->velocity = velocity;
    return object;
}

}  // namespace

// The table spells out the pair rule: without a body on either side nothing is reported; with one,
// a trigger on either side gives trigger events to both, and two solid colliders give a collision
// instead. Each case drives a cube past the volume and compares what both listeners heard.
TEST(Physics, PassThroughAVolumeEntersStaysOnceAStepAndExitsUnderThePairRule) {
    enum class Volume { TriggerBox, TriggerSphere, SolidBox, DiagonalTriggerBox };
    struct Case {
        const char* name;
        Volume volume;
        Body body;
        // Puts the trigger flag on the moving cube instead of the volume, to show that either side
        // may carry it.
        bool bodyIsTrigger;
        // Also the number of exits expected, since the cube ends up well outside the volume.
        int triggerEnters;
        int collisions;
    };
    const std::vector<Case> cases = {
        {"dynamic body through a trigger box", Volume::TriggerBox, Body::Dynamic, false, 1, 0},
        {"kinematic body through a trigger box", Volume::TriggerBox, Body::Kinematic, false, 1, 0},
        {"dynamic body through a trigger sphere", Volume::TriggerSphere, Body::Dynamic, false, 1,
         0},
        {"trigger on the body through a solid volume", Volume::SolidBox, Body::Dynamic, true, 1, 0},
        {"kinematic solid through a solid volume", Volume::SolidBox, Body::Kinematic, false, 0, 1},
        {"no body on either side", Volume::TriggerBox, Body::None, false, 0, 0},
        {"no body on either side, both solid", Volume::SolidBox, Body::None, false, 0, 0},
        {"beside a turned volume inside its bounds", Volume::DiagonalTriggerBox, Body::Dynamic,
         false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* volume = nullptr;
        // From z = -10, 25 m of travel ends at z = 15. The volume reaches 2 m from its centre and
        // the cube 0.5 m, so they touch only between z = -2.5 and 2.5.
        Vector3 start{0.0f, 0.0f, -10.0f};
        Vector3 velocity{0.0f, 0.0f, 5.0f};
        switch (c.volume) {
            case Volume::TriggerBox:
                volume = box(engine, "volume", {}, Vector3{4.0f}, true);
                break;
            case Volume::SolidBox:
                volume = box(engine, "volume", {}, Vector3{4.0f}, false);
                break;
            case Volume::TriggerSphere: {
                volume = engine.createObject("volume");
                auto* sphere = volume->addComponent<SphereCollider>();
                // The same reach along the cube's path as the 4 m box, so the expected number of
                // stays holds for both shapes.
                sphere->radius = 2.0f;
                sphere->isTrigger = true;
                break;
            }
            case Volume::DiagonalTriggerBox: {
                // A long thin box along the diagonal; the body runs parallel to it 3 m to the side,
                // well inside its world-aligned bounds but never touching it.
                volume = box(engine, "volume", {}, {0.5f, 4.0f, 20.0f}, true);
                volume->transform().setEulerAngles({0.0f, 45.0f, 0.0f});
                // A turn of 45 degrees about y brings the box's long z axis onto this direction.
                const Vector3 along = glm::normalize(Vector3{1.0f, 0.0f, 1.0f});
                const Vector3 aside = glm::normalize(Vector3{1.0f, 0.0f, -1.0f});
                // The half width of the box (0.25 m) and the cube's reach towards it (0.71 m) add
                // up to 0.96 m, so 3 m aside leaves a clear gap. The run goes from 12 m before the
                // middle to 13 m past it.
                start = aside * 3.0f - along * 12.0f;
                velocity = along * 5.0f;
                break;
            }
        }
        auto* volumeEars = volume->addComponent<Listener>();
        GameObject* body = mover(engine, "body", start, velocity, c.body, c.bodyIsTrigger);
        auto* bodyEars = body->addComponent<Listener>();

        steps(engine, 250);  // 5 s: 25 m, well past the volume

        for (const Listener* ears : {volumeEars, bodyEars}) {
            EXPECT_EQ(ears->enters, c.triggerEnters);
            EXPECT_EQ(ears->exits, c.triggerEnters);
            EXPECT_EQ(ears->collisions, c.collisions);
            if (c.triggerEnters > 0) {
                // Touching while the centres are within 2.5 m: 5 m at 5 m/s, 50 steps, the first
                // of which is the enter.
                EXPECT_GE(ears->stays, 48);
                // Two stays of slack below the 50 steps leave room for rounding at the moments of
                // first and last touch.
                EXPECT_LE(ears->stays, 50);
            } else {
                EXPECT_EQ(ears->stays, 0);
            }
        }
        // Each side must name the other, and the exact lists also rule out a second enter on the
        // way through.
        if (c.triggerEnters > 0) {
            EXPECT_EQ(volumeEars->journal, (std::vector<std::string>{"enter:body", "exit:body"}));
            EXPECT_EQ(bodyEars->journal, (std::vector<std::string>{"enter:volume", "exit:volume"}));
        }
        EXPECT_NEAR(glm::length(body->transform().position() - start), 25.0f, 1e-3f)
            << "triggers and kinematic bodies stop nothing";
    }
}

// Each case ends a running overlap by switching something off, checks that neither side hears an
// exit, then switches it on again and expects a new enter. Disabling the rigidbody belongs here
// although both colliders stay in place: without a body on either side the pair reports nothing.
TEST(Physics, HidingOrDisablingEndsAnOverlapWithoutAnExit) {
    struct Case {
        const char* name;
        // Called twice for each case, first with on = false and then with on = true, so it must
        // undo exactly what it did.
        std::function<void(GameObject& volume, GameObject& body, bool on)> toggle;
    };
    const std::vector<Case> cases = {
        {"hide the body", [](GameObject&, GameObject& b, bool on) { b.setActive(on); }},
        {"hide the volume", [](GameObject& v, GameObject&, bool on) { v.setActive(on); }},
        {"disable the body's collider",
         [](GameObject&, GameObject& b, bool on) {
             b.getComponent<BoxCollider>()->setEnabled(on);
         }},
        {"disable the volume's collider",
         [](GameObject& v, GameObject&, bool on) {
             v.getComponent<BoxCollider>()->setEnabled(on);
         }},
        {"disable the body's rigidbody",
         [](GameObject&, GameObject& b, bool on) { b.getComponent<Rigidbody>()->setEnabled(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* volume = box(engine, "volume", {}, Vector3{4.0f}, true);
        auto* volumeEars = volume->addComponent<Listener>();
        // The body stands still in the middle of the volume, so only the toggle can end the
        // overlap.
        GameObject* body = mover(engine, "body", {}, Vector3{0.0f}, Body::Dynamic);
        auto* bodyEars = body->addComponent<Listener>();
        // The first step gives the enter and the next two a stay each.
        steps(engine, 3);
        ASSERT_EQ(volumeEars->enters, 1);
        ASSERT_EQ(volumeEars->stays, 2);

        c.toggle(*volume, *body, false);
        steps(engine, 5);
        // The counts must stand exactly as they were before the toggle: five more steps add no
        // stay, no exit and no second enter.
        for (const Listener* ears : {volumeEars, bodyEars}) {
            EXPECT_EQ(ears->exits, 0);
            EXPECT_EQ(ears->stays, 2);
            EXPECT_EQ(ears->enters, 1);
        }

        // Back again, still inside: a new overlap begins.
        c.toggle(*volume, *body, true);
        steps(engine, 2);
        EXPECT_EQ(volumeEars->enters, 2);
        EXPECT_EQ(bodyEars->enters, 2);
        EXPECT_EQ(volumeEars->exits, 0);
    }
}

TEST(Physics, TwoPassengersTouchingTheDoorInOneStepBothBoardAndTheBusHearsBoth) {
    // The loop below runs only while this is 0, so a count left from an earlier run would skip it.
    Boarder::boarded = 0;
    Engine engine;
    GameObject* coach = bus(engine, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    auto* coachEars = coach->addComponent<Listener>();
    // The door volume sits on a child of the bus: the bus's body carries it.
    GameObject* door = box(engine, "door", {}, {1.0f, 2.0f, 1.2f}, true);
    door->setTag("BusDoor");
    door->setParent(coach);
    // Set after setParent(), so it is measured from the bus. The door then spans x = 1.25 to 2.25,
    // starting at the bus's side, and its front edge lies 2.6 m ahead of the bus's position.
    door->transform().setLocalPosition({1.75f, 1.0f, 2.0f});
    auto* doorEars = door->addComponent<Listener>();
    // Two passengers side by side beside the bus's path, without bodies of their own.
    std::vector<GameObject*> passengers;
    // With a radius of 0.2 the two reach from x = 1.4 to 1.8 and from 1.7 to 2.1: both inside the
    // door's width and both clear of the bus's own side at 1.25.
    for (float x : {1.6f, 1.9f}) {
        GameObject* p = engine.createObject(x < 1.7f ? "p1" : "p2");
        // Both stand at z = 10, so the door's flat front meets both at z = 9.8 in the same step.
        // It has 7.2 m to go at 1 m/s, about 360 steps.
        p->transform().setPosition({x, 1.0f, 10.0f});
        auto* sphere = p->addComponent<SphereCollider>();
        sphere->radius = 0.2f;
        sphere->isTrigger = true;
        p->addComponent<Boarder>();
        passengers.push_back(p);
    }

    int step = 0;
    // Stops after the first step in which anyone boards, so a count of 2 below means that both
    // boarded in that one step. The limit ends the loop if nobody does.
    while (Boarder::boarded == 0 && step < 1000) {
        steps(engine, 1);
        ++step;
    }
    EXPECT_EQ(Boarder::boarded, 2) << "both touches of the step are reported";
    for (GameObject* p : passengers) EXPECT_FALSE(p->activeSelf());
    EXPECT_EQ(doorEars->journal, (std::vector<std::string>{"enter:p1", "enter:p2"}));
    EXPECT_EQ(coachEars->journal, (std::vector<std::string>{"enter:p1", "enter:p2"}))
        << "the body's object hears what its child's collider meets";
    // More steps follow because an exit would show only in a step after the passengers were
    // hidden.
    steps(engine, 20);
    EXPECT_EQ(doorEars->exits + coachEars->exits, 0) << "boarded passengers leave without an exit";
}

// Follows one collider through three states without changing the collider itself: no body above
// it, a kinematic body on its parent, and no body again. Events must start and stop with the
// parent alone.
TEST(Physics, AColliderPutUnderABodyJoinsItsEventsAndLeavesThemWhenTakenOff) {
    Engine engine;
    GameObject* volume = box(engine, "volume", {0.0f, 0.0f, 20.0f}, Vector3{4.0f}, true);
    auto* volumeEars = volume->addComponent<Listener>();
    GameObject* loose = box(engine, "loose", {0.0f, 0.0f, 0.0f}, Vector3{1.0f}, false);
    steps(engine, 1);
    // Without a body the loose box inside the volume reports nothing.
    loose->transform().setPosition({0.0f, 0.0f, 20.0f});
    steps(engine, 2);
    EXPECT_EQ(volumeEars->enters, 0);

    GameObject* carrier = engine.createObject("carrier");
    carrier->addComponent<Rigidbody>()->isKinematic = true;
    // The world steps once with the carrier's body while that has no collider yet, so the box
    // joins a body that is already known.
    steps(engine, 1);
    // Only the parent changes here. The next step must find the carrier's body above the box and
    // begin the overlap, giving one enter and then one stay over two steps.
    loose->setParent(carrier);
    steps(engine, 2);
    EXPECT_EQ(volumeEars->enters, 1) << "it now moves with the carrier's body";
    EXPECT_EQ(volumeEars->stays, 1);
    EXPECT_EQ(loose->getComponent<BoxCollider>()->attachedRigidbody(),
              carrier->getComponent<Rigidbody>());

    // The box still lies inside the volume, but with no body on either side the pair stops
    // reporting.
    loose->setParent(nullptr);
    steps(engine, 2);
    EXPECT_EQ(volumeEars->exits, 0) << "taken off the body, its overlap ends without an exit";
    EXPECT_EQ(volumeEars->stays, 1);
    EXPECT_EQ(loose->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

// Drives the bus into the arm, checks the resting place, the lost speed and the report on both
// sides, then clears the arm in one of three ways and drives on. The second run shows that nothing
// of the old contact still holds the bus.
TEST(Physics, BusStopsAgainstALoweredArmAndPassesOnceItIsOutOfTheWay) {
    struct Case {
        const char* name;
        std::function<void(GameObject& pivot, GameObject& arm)> clear;
    };
    const std::vector<Case> cases = {
        {"arm collider disabled",
         [](GameObject&, GameObject& arm) { arm.getComponent<BoxCollider>()->setEnabled(false); }},
        {"arm hidden", [](GameObject&, GameObject& arm) { arm.setActive(false); }},
        {"arm raised upright",
         [](GameObject& pivot, GameObject&) {
             // A quarter turn about z swings the arm from pointing along x to pointing up. It then
             // stands at x = -3, clear of the bus, whose side reaches only to -1.25.
             pivot.transform().setEulerAngles({0.0f, 0.0f, 90.0f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        // The arm hangs across the road from a pivot at its left end, 1.5 m up; 0.2 m thick.
        GameObject* pivot = engine.createObject("pivot");
        pivot->transform().setPosition({-3.0f, 1.5f, 0.0f});
        GameObject* arm = box(engine, "arm", {}, {6.0f, 0.2f, 0.2f}, false);
        arm->setParent(pivot);
        // From the pivot at x = -3 this puts the arm's middle at x = 0, so it spans -3 to 3. At a
        // height of 1.5 m it meets the bus halfway up its front.
        arm->transform().setLocalPosition({3.0f, 0.0f, 0.0f});
        auto* armEars = arm->addComponent<Listener>();
        GameObject* coach = bus(engine, {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 10.0f});
        auto* coachEars = coach->addComponent<Listener>();
        auto* body = coach->getComponent<Rigidbody>();

        // The front starts at z = -14 and reaches the arm after 13.9 m, about 70 steps at 10 m/s.
        // The remaining 80 show that the bus stays there.
        steps(engine, 150);
        // The bus's front (6 m ahead of its centre) rests on the arm's near face at z = -0.1.
        EXPECT_NEAR(coach->transform().position().z, -6.1f, 0.02f);
        EXPECT_NEAR(coach->transform().position().x, 0.0f, 1e-4f);
        EXPECT_NEAR(coach->transform().position().y, 0.0f, 1e-6f)
            << "pushed back along the ground only";
        EXPECT_NEAR(body->velocity.z, 0.0f, 1e-4f) << "the speed into the arm is taken away";
        // The bus rests against the arm for many steps, yet each side hears a single collision: it
        // is reported when the contact begins, not while it lasts.
        EXPECT_EQ(armEars->collisions, 1);
        EXPECT_EQ(coachEars->collisions, 1);
        ASSERT_TRUE(armEars->lastCollision);
        EXPECT_TRUE(armEars->lastCollision->compareTag("Player"));
        // The reported velocity is the one left after the contact took the speed into the arm
        // away, so z reads 0 and not the 10 m/s of the approach.
        EXPECT_NEAR(armEars->lastCollision->relativeVelocity.z, 0.0f, 1e-4f);
        EXPECT_EQ(coachEars->lastCollision->gameObject, arm);
        EXPECT_LT(coachEars->lastCollision->normal.z, -0.99f)
            << "pointing from the arm back to the bus";

        c.clear(*pivot, *arm);
        // The contact took the bus's speed, and clearing the arm does not give it back. From -6.1,
        // another 3 s at 10 m/s lead to about z = 23.9.
        body->velocity = {0.0f, 0.0f, 10.0f};
        steps(engine, 150);
        EXPECT_GT(coach->transform().position().z, 20.0f);
    }
}

TEST(Physics, ABodyStopsAgainstATurnedWallAndSlidesAlongIt) {
    Engine engine;
    // A wall turned 45 degrees across the bus's path: driving straight at it, the bus is pushed
    // aside along its face rather than stopped dead.
    GameObject* wall = box(engine, "wall", {0.0f, 1.0f, 0.0f}, {20.0f, 2.0f, 0.5f}, false);
    wall->transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    GameObject* cube =
        mover(engine, "cube", {0.0f, 0.5f, -8.0f}, {0.0f, 0.0f, 4.0f}, Body::Dynamic);
    // The cube meets the face at about z = -1.35 after 1.66 s. Taking away the speed into the wall
    // turns (0, 0, 4) into (-2, 0, 2), and the remaining 2.34 s carry it to about x = -4.7.
    steps(engine, 200);
    const Vector3 p = cube->transform().position();
    // The wall's face looks along (1, 0, 1); the cube's centre stays at least its own reach
    // (0.71 m) plus half the wall (0.25 m) on the near side of it.
    EXPECT_LT((p.x + p.z) / std::sqrt(2.0f), -0.95f);
    EXPECT_LT(p.x, -4.0f) << "slid along the face instead of stopping dead";
    const Vector3 v = cube->getComponent<Rigidbody>()->velocity;
    EXPECT_NEAR(v.x + v.z, 0.0f, 1e-4f) << "only the speed into the wall is taken away";
}

TEST(Physics, AFailingTriggerCallbackIsLoggedAndTheOtherSideStillHearsIt) {
    Engine engine;
    GameObject* volume = box(engine, "volume", {}, Vector3{4.0f}, true);
    // Added before the listener on the same object, so the test also shows that a failing
    // component does not keep the event from the ones beside it.
    volume->addComponent<Thrower>();
    auto* volumeEars = volume->addComponent<Listener>();
    GameObject* body = mover(engine, "body", {}, Vector3{0.0f}, Body::Dynamic);
    auto* bodyEars = body->addComponent<Listener>();
    // One step is enough, since the two overlap from the start.
    steps(engine, 1);
    EXPECT_EQ(volumeEars->enters, 1);
    EXPECT_EQ(bodyEars->enters, 1);
    ASSERT_FALSE(engine.log().lines().empty());
    EXPECT_EQ(engine.log().lines().back(), "error: Thrower.onTriggerEnter: broken volume");
}

// One scene serves all the cases, since a line test changes nothing in it. Along z the near faces
// lie at 4 (trigger), 9 (solid) and 19 (ball); the turned box stands apart on the x axis.
TEST(Physics, LineTestsReportTheDistanceToTheFirstColliderMet) {
    Engine engine;
    box(engine, "solid", {0.0f, 0.0f, 10.0f}, Vector3{2.0f}, false);
    box(engine, "trigger", {0.0f, 0.0f, 5.0f}, Vector3{2.0f}, true);
    GameObject* ball = engine.createObject("ball");
    ball->transform().setPosition({0.0f, 0.0f, 20.0f});
    ball->addComponent<SphereCollider>()->radius = 1.0f;
    GameObject* turned = box(engine, "turned", {5.0f, 0.0f, 0.0f}, Vector3{2.0f}, false);
    turned->transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    // Stands in front of everything else on the z axis, with its face at 1.5. If inactive objects
    // counted, it would be the first one hit in the cases that start at the origin.
    GameObject* hidden = box(engine, "hidden", {0.0f, 0.0f, 2.0f}, Vector3{1.0f}, false);
    hidden->setActive(false);

    struct Case {
        const char* name;
        Vector3 from;
        Vector3 to;
        bool includeTriggers;
        const char* hit;  // nullptr: nothing met
        float distance;
    };
    // A distance is measured from the start of the line, not from the origin: the ball's near side
    // at z = 19 is 4 m from a start at 15 and 9 m from one at 10. Backwards from 30, its other
    // side at 21 is again 9 m away. The turned box shows a corner, the square root of 2 from its
    // centre at x = 5.
    const std::vector<Case> cases = {
        {"first solid face", {0, 0, 0}, {0, 0, 30}, false, "solid", 9.0f},
        {"triggers when asked", {0, 0, 0}, {0, 0, 30}, true, "trigger", 4.0f},
        {"a sphere", {0, 0, 15}, {0, 0, 30}, false, "ball", 4.0f},
        {"starting inside a box skips it", {0, 0, 10}, {0, 0, 30}, false, "ball", 9.0f},
        {"line too short", {0, 0, 0}, {0, 0, 8.9f}, false, nullptr, 0.0f},
        {"the edge of a turned box",
         {0, 0, 0},
         {10, 0, 0},
         false,
         "turned",
         5.0f - std::sqrt(2.0f)},
        {"passing above everything", {0, 5, 0}, {0, 5, 30}, true, nullptr, 0.0f},
        {"backwards", {0, 0, 30}, {0, 0, 0}, false, "ball", 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RaycastHit> hit =
            PhysicsWorld::of(engine).linecast(c.from, c.to, c.includeTriggers);
        // An empty result is the right one here, and the continue keeps the lines below from
        // reading a hit that does not exist.
        if (!c.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit->point - c.from), c.distance, 1e-4f);
    }
    // The direction has a length of 2, yet the distance comes back as 9: it is in metres, not in
    // multiples of the direction. Triggers are left out unless asked for, or the one at 4 would
    // answer first.
    const std::optional<RaycastHit> ray =
        PhysicsWorld::of(engine).raycast({0, 0, 0}, {0, 0, 2}, 100.0f);
    ASSERT_TRUE(ray);
    EXPECT_NEAR(ray->distance, 9.0f, 1e-4f);
}

// Colliders keep their world volumes between steps and line tests; a line test after a change to
// a collider, its object or a parent, with no step between, sees the collider where it is now.
TEST(Physics, ALineTestAfterAColliderOrItsParentChangedSeesItWhereItIsNow) {
    struct Case {
        const char* name;
        std::function<void(Transform& parent, GameObject& wall, GameObject& ball)> change;
        const char* hit;
        float distance;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](Transform&, GameObject&, GameObject&) {}, "wall", 9.0f},
        {"the wall's object moves",
         [](Transform&, GameObject& w, GameObject&) {
             w.transform().setPosition({0, 0, 15});
         },
         "wall", 14.0f},
        {"its parent moves",
         [](Transform& p, GameObject&, GameObject&) {
             // The wall's own transform and collider are not touched; its volume must still follow
             // the parent, from a near face at 9 to one at 14.
             p.setPosition({0, 0, 5});
         },
         "wall", 14.0f},
        {"its parent turns it off the line",
         [](Transform& p, GameObject&, GameObject&) {
             // The turn carries the wall from (0, 0, 10) out along the x axis, so the line runs on
             // to the ball, whose near side is at 30 - 1 = 29.
             p.setEulerAngles({0, 90, 0});
         },
         "ball", 29.0f},
        {"its parent stretches it along the line",
         [](Transform& p, GameObject&, GameObject&) {
             // The stretch acts on both the wall's place and its depth: the centre goes from 10 to
             // 20 and the half depth from 1 to 2, so the near face is at 18.
             p.setLocalScale({1, 1, 2});
         },
         "wall", 18.0f},
        {"its size grows",
         [](Transform&, GameObject& w, GameObject&) {
             // The centre stays at 10 while the half depth grows to 3, which brings the near face
             // to 7.
             w.getComponent<BoxCollider>()->size = {2, 2, 6};
         },
         "wall", 7.0f},
        {"its centre shifts",
         [](Transform&, GameObject& w, GameObject&) {
             // The offset moves the box but not its object: the centre lies at 10 - 4 = 6 and the
             // near face at 5.
             w.getComponent<BoxCollider>()->center = {0, 0, -4};
         },
         "wall", 5.0f},
        {"the ball's radius grows once the wall is gone",
         [](Transform&, GameObject& w, GameObject& b) {
             // The wall has to go first, or it would hide the ball from the line. The grown ball
             // then begins at 30 - 3 = 27.
             w.transform().setPosition({50, 0, 0});
             b.getComponent<SphereCollider>()->radius = 3.0f;
         },
         "ball", 27.0f},
        {"the ball moves once the wall is gone",
         [](Transform&, GameObject& w, GameObject& b) {
             w.transform().setPosition({50, 0, 0});
             b.transform().setPosition({0, 0, 40});
         },
         "ball", 39.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* parent = engine.createObject("parent");
        GameObject* wall = box(engine, "wall", {0, 0, 10}, Vector3{2.0f}, false);
        wall->setParent(parent);
        GameObject* ball = engine.createObject("ball");
        ball->transform().setPosition({0, 0, 30});
        ball->addComponent<SphereCollider>()->radius = 1.0f;
        // A step and a line test first, so that both have seen the volumes as they were.
        engine.runFrame(Engine::kFixedStep);
        const std::optional<RaycastHit> before =
            PhysicsWorld::of(engine).linecast({0, 0, 0}, {0, 0, 50});
        ASSERT_TRUE(before);
        // Makes sure the scene starts from the known distance, so a different one afterwards comes
        // from the change alone.
        ASSERT_NEAR(before->distance, 9.0f, 1e-4f);
        c.change(parent->transform(), *wall, *ball);
        const std::optional<RaycastHit> hit =
            PhysicsWorld::of(engine).linecast({0, 0, 0}, {0, 0, 50});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->gameObject().name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
    }
}

// A body that stands still keeps what it found around it between steps; whatever changes around
// it (colliders coming, going, moving within its cells, growing or shrinking, others leaving the
// world and so changing places in its lists) it hears exactly the overlaps of where things stand.
TEST(Physics, AStandingBodyHearsTheOverlapsOfWhatChangesAroundIt) {
    struct Case {
        const char* name;
        std::function<void(Engine&, GameObject& volume, GameObject& far)> change;
        std::vector<std::string> journal;  // what the body hears after the change
        // Added up over all the volumes the body touches, so two overlaps at once give two stays a
        // step.
        int staysAfter;                    // stays it hears in the four steps after the change
    };
    const std::vector<Case> cases = {
        {"nothing changes", [](Engine&, GameObject&, GameObject&) {}, {}, 4},
        {"a collider elsewhere leaves the world, renumbering the volume",
         [](Engine& e, GameObject&, GameObject& f) { e.destroy(&f); },
         {},
         4},
        {"a collider elsewhere is hidden",
         [](Engine&, GameObject&, GameObject& f) { f.setActive(false); },
         {},
         4},
        {"a body elsewhere leaves the world, renumbering the volume, which then moves off",
         [](Engine& e, GameObject& v, GameObject&) {
             e.destroy(e.findObject("other body"));
             // This step belongs to the change and gives the one stay expected. It also lets the
             // world take in the removal before the volume moves.
             steps(e, 1);
             v.transform().setPosition({0, 5, 0});
         },
         {"exit:volume"},
         1},
        {"the volume moves off the body within the same cell",
         [](Engine&, GameObject& v, GameObject&) {
             // At y = 5 the volume's lower side is at 3, above the body's top at 0.5, so the first
             // step gives the exit and no stay.
             v.transform().setPosition({0, 5, 0});
         },
         {"exit:volume"},
         0},
        {"the volume shrinks off the body",
         [](Engine&, GameObject& v, GameObject&) {
             // Object and transform stay put; only the collider's shape changes. It now spans y =
             // 2.5 to 3.5, off the body.
             v.getComponent<BoxCollider>()->center = {0, 3, 0};
             v.getComponent<BoxCollider>()->size = Vector3{1.0f};
         },
         {"exit:volume"},
         0},
        {"the far collider comes over the body",
         [](Engine&, GameObject&, GameObject& f) {
             // Four steps give four stays from the old volume, and an enter and three stays from
             // this one: seven stays in all.
             f.transform().setPosition({0.5f, 0, 0});
         },
         {"enter:far"},
         7},
        {"a new volume is made over the body",
         [](Engine& e, GameObject&, GameObject&) {
             // Made while the body stands still, so the body must notice a collider that was not
             // there when it last looked. The stays add up as for the far collider.
             box(e, "new", {0, 0, 0.5f}, Vector3{2.0f}, true);
         },
         {"enter:new"},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        // The far volume and the other body are made first and the volume over the body last,
        // so that either leaving the world moves the volume to its place in the world's lists.
        GameObject* far = box(engine, "far", {200, 0, 0}, Vector3{2.0f}, true);
        // The returned pointer is not kept; the case that destroys this object finds it by its
        // name.
        mover(engine, "other body", {300, 0, 0}, Vector3{0.0f}, Body::Dynamic);
        for (int i = 0; i < 3; ++i)
            box(engine, "prop " + std::to_string(i), {40.0f * static_cast<float>(i), 0, 80},
                Vector3{2.0f}, false);
        GameObject* body = mover(engine, "body", {}, Vector3{0.0f}, Body::Dynamic);
        GameObject* volume = box(engine, "volume", {0, 0, 0}, Vector3{4.0f}, true);
        auto* ears = body->addComponent<Listener>();
        steps(engine, 3);
        ASSERT_EQ(ears->journal, std::vector<std::string>{"enter:volume"});
        // The first three steps gave an enter and two stays; both records are emptied so that only
        // what follows the change is compared.
        ears->journal.clear();
        ears->stays = 0;
        c.change(engine, *volume, *far);
        steps(engine, 4);
        EXPECT_EQ(ears->journal, c.journal);
        EXPECT_EQ(ears->stays, c.staysAfter);
    }
}

namespace {

// A standing wall whose collider stays where it was filed until it is changed; a dynamic body
// driving at it must meet it wherever the change put it, across the world's cells or back.
TEST(Physics, ABodyMeetsAStandingColliderWhereverAChangeHasPutIt) {
    struct Case {
        const char* name;
        std::function<void(Engine&, GameObject& wall)> change;
        // When false, the body must be past z = 50 at the end, so a wall wrongly left in the way
        // would show as well.
        bool stopped;  // the body is held before z = 30
    };
    const Case cases[] = {
        {"left where it stands, far off the way", [](Engine&, GameObject&) {}, false},
        {"moved into the way",
         [](Engine&, GameObject& w) {
             w.transform().setPosition({0, 0, 30});
         },
         true},
        {"carried into the way by its parent",
         [](Engine& e, GameObject& w) {
             GameObject* parent = e.createObject("parent");
             w.setParent(parent);
             // The wall was parented before this move, so the parent carries it from x = 500 to 0
             // without its own transform being set again.
             parent->transform().setPosition({-500, 0, 0});
         },
         true},
        {"grown across the way",
         [](Engine&, GameObject& w) {
             // Half of 1002 is 501, so from its centre at x = 500 the wall now reaches to x = -1
             // and covers the body's path, while its object stays where it was.
             w.getComponent<BoxCollider>()->size = {1002, 2, 2};
         },
         true},
        {"its centre shifted into the way",
         [](Engine&, GameObject& w) {
             // The object stays at x = 500; only the offset brings the box to x = 0.
             w.getComponent<BoxCollider>()->center = {-500, 0, 0};
         },
         true},
        {"moved into the way and off again before the step",
         [](Engine&, GameObject& w) {
             w.transform().setPosition({0, 0, 30});
             // Only the last place before the step may count: a wall still filed at the first one
             // would stop a body with nothing in front of it.
             w.transform().setPosition({-300, 0, 30});
         },
         false},
        {"made anew in the way",
         [](Engine& e, GameObject& w) {
             e.destroy(&w);
             // The old wall is gone for good, so only the new collider can stop the body.
             box(e, "wall2", {0, 0, 30}, Vector3{2.0f}, false);
         },
         true},
        {"moved into the way, then taken by a body of its own",
         [](Engine&, GameObject& w) {
             w.transform().setPosition({0, 0, 30});
             // From here on the wall belongs to a body and no longer counts as a standing
             // collider; it must still be met at its new place.
             w.addComponent<Rigidbody>()->isKinematic = true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* wall = box(engine, "wall", {500, 0, 30}, Vector3{2.0f}, false);
        GameObject* body = mover(engine, "body", {0, 0, 0}, {0, 0, 10}, Body::Dynamic);
        steps(engine, 5);  // filed where it stands
        c.change(engine, *wall);
        // With nothing in the way, 405 steps at 10 m/s lead to z = 81. A wall at z = 30 has its
        // near face at 29 and holds the cube's centre at about 28.5.
        steps(engine, 400);
        const float z = body->transform().position().z;
        if (c.stopped)
            EXPECT_LT(z, 30.0f);
        else
            EXPECT_GT(z, 50.0f);
    }
}

}  // namespace
