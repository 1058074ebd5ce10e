/*
 * Checks the error text a Ref gives when the object behind it is gone. Holder registers its
 * handles through reflect, and the expected messages use those registered names, with an index for
 * a list element. HolderScene wires up live objects, and gone() then removes one so that the next
 * use of its handle raises a GameError. Direct calls catch that error through raised(); the last
 * test lets a frame run instead and reads the engine's log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"

using namespace corvel;

namespace {

// Holds handles of every kind a component registers: one object, a list, a static instance.
class Holder : public Component {
    CORVEL_COMPONENT(Holder)

  public:
    static Ref<Holder> instance;
    static void reflect(ClassBuilder<Holder>& c) {
        c.field("door", &Holder::door)
            .field("stops", &Holder::stops)
            .staticField("instance", &Holder::instance)
            .op("openDoor", &Holder::openDoor);
    }

    Ref<GameObject> door;
    std::vector<Ref<GameObject>> stops;
    int stop = 0;

    void openDoor() { door->setActive(true); }
    void update() override { at(stops, stop)->setActive(true); }
};
// No test assigns this, so it covers a handle that was never set rather than one whose object was
// destroyed.
Ref<Holder> Holder::instance;

// The message of the GameError that f raises, or "" when it raises none.
template <class F>
std::string raised(F&& f) {
    try {
        f();
    } catch (const GameError& failure) {
        return failure.what();
    }
    return "";
}

struct HolderScene {
    Engine engine;
    Holder* holder = engine.createObject("holder")->addComponent<Holder>();
    GameObject* door = engine.createObject("door");
    std::vector<GameObject*> stops{engine.createObject("stop0"), engine.createObject("stop1")};

    HolderScene() {
        holder->door = door;
        for (GameObject* s : stops) holder->stops.emplace_back(s);
    }
    // The frame run here can log an error of its own when Holder's stop already selects the
    // removed object, so the log is cleared last.
    void gone(GameObject* object) {
        engine.destroy(object);
        engine.runFrame(0.01);
        engine.log().clear();
    }
};

}  // namespace

TEST(MissingReference, NamesTheFieldThatHoldsTheHandle) {
    HolderScene s;
    s.gone(s.door);
    EXPECT_EQ(raised([&] { s.holder->openDoor(); }), "missing reference Holder.door");
    s.gone(s.stops[1]);
    EXPECT_EQ(raised([&] { at(s.holder->stops, 1)->setActive(true); }),
              "missing reference Holder.stops[1]");
    EXPECT_EQ(raised([&] { (void)Holder::instance->enabled(); }),
              "missing reference Holder.instance");
}

TEST(MissingReference, HandlesOutsideTheFieldsSayWhichOrNameThemselves) {
    HolderScene s;
    s.gone(s.door);
    // A local copy is not one of Holder's registered fields, so the message cannot name
    // Holder.door.
    const Ref<GameObject> copy = s.holder->door;
    EXPECT_EQ(raised([&] { (void)copy->name(); }),
              "missing reference (a handle outside every inspectable field)");
    EXPECT_EQ(raised([&] { (void)copy.require("the copied door"); }),
              "missing reference the copied door");
}

TEST(MissingReference, InsideAFrameTheErrorLineNamesComponentOperationAndField) {
    HolderScene s;
    s.holder->stop = 1;
    s.gone(s.stops[1]);
    s.engine.runFrame(0.01);
    ASSERT_EQ(s.engine.log().lines().size(), 1u);
    EXPECT_EQ(s.engine.log().lines()[0], "error: Holder.update: missing reference Holder.stops[1]");
}
