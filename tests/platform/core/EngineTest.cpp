/*
 * Pins down how the engine runs a game: the order of callbacks in a frame, delayed calls and
 * routines, time scale and fixed steps, errors caught at callbacks, scene loading, searches by
 * type, transforms and the logger. Small components defined first record or count what the engine
 * calls on them, or fail on purpose; tests build objects from them, run frames of chosen length
 * and compare journals, counters and log lines. Fixture tests share a static journal pointer, set
 * before and cleared after them. Several tests compare a fast path with a plain reference: a walk
 * over the objects, or a turn set at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Time.h"

using namespace corvel;

namespace {

// Records every callback it receives, in order, into a shared journal.
class Probe : public Component {
    CORVEL_COMPONENT(Probe)

  public:
    // Shared by all probes, so one list shows the order across objects. It is null outside the
    // journal fixture, where probes run without recording.
    static std::vector<std::string>* journal;
    // The names given here are the ones invoke() and startCoroutine() look up from text, so a
    // method missing from this list could not be called by name.
    static void reflect(ClassBuilder<Probe>& c) {
        c.field("label", &Probe::label)
            .op("ping", &Probe::ping)
            .op("pong", &Probe::pong)
            .op("Count", &Probe::Count);
    }

    std::string label = "p";
    int ticks = 0;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void ping() { note("ping"); }
    void pong() { note("pong"); }

    // Ticks once when started and then once per second of game time. It has no end of its own, so
    // it runs until something stops it.
    Routine Count() {
        for (;;) {
            ++ticks;
            note("tick");
            co_await WaitForSeconds{1.0};
        }
    }

  private:
    // Entries have the form label.callback, and several tests pick out entries by their ending.
    void note(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
};
std::vector<std::string>* Probe::journal = nullptr;

// Updates only; used where the journal would be noise.
class Counter : public Component {
    CORVEL_COMPONENT(Counter)

  public:
    int frames = 0;
    int fixedSteps = 0;
    int oneFrameResumes = 0;
    void update() override { ++frames; }
    void fixedUpdate() override { ++fixedSteps; }
    // Waits before it counts, so the counter holds only the resumes made by the engine and not the
    // start itself.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            ++oneFrameResumes;
        }
    }
    Routine Throws() {
        // The wait moves the failure out of startCoroutine() and into a later resume by the
        // engine, which is where the error has to be caught.
        co_await NextFrame{};
        std::vector<int> empty;
        (void)at(empty, 3);
    }
};

// A component with a failing update, to see the error boundary at work.
class Faulty : public Component {
    CORVEL_COMPONENT(Faulty)

  public:
    std::vector<int> list{1, 2, 3};
    int index = 99;
    int reached = 0;
    // With three values and index 99 the lookup throws first, so reached counts only the updates
    // that got through.
    void update() override {
        (void)at(list, index);
        ++reached;
    }
};

// Throws values that are not standard exceptions from every kind of callback, once each.
class Thrower : public Component {
    CORVEL_COMPONENT(Thrower)

  public:
    struct Oddity {};
    static void reflect(ClassBuilder<Thrower>& c) {
        // late has to be registered because the test schedules it by name; an unknown name is
        // refused by invoke().
        c.op("late", &Thrower::late).op("Spin", &Thrower::Spin);
    }
    int updates = 0;
    void start() override { throw 42; }
    void update() override {
        // The count goes up before the throw, so a failed update is counted too and only the first
        // one fails.
        if (++updates == 1) throw "worn brakes";
    }
    void late() { throw std::string("late"); }
    Routine Spin() {
        // As in Counter, the throw comes after a wait so that it happens while the engine resumes
        // the routine.
        co_await NextFrame{};
        throw Oddity{};
    }
};

// A single instance reached through a static liveness-checked handle.
class Keeper : public Component {
    CORVEL_COMPONENT(Keeper)

  public:
    static Ref<Keeper> instance;
    void awake() override {
        // The first living keeper holds the place. Once it is destroyed the handle tests false,
        // and the next one to wake can take over.
        if (!instance) instance = this;
    }
};
// One handle serves the whole test program. It reads absent when its keeper's engine is gone, so a
// keeper left by one test does not block the next.
Ref<Keeper> Keeper::instance;

// A small family of components for the searches by type: a base, two kinds of it, and a kind
// of one of them that has no class information of its own (it shares its parent's).
class Part : public Component {
    CORVEL_COMPONENT(Part)
};
class Wheel : public Part {
    CORVEL_COMPONENT(Wheel)
};
class Door : public Part {
    CORVEL_COMPONENT(Door)
};
// Without the macro it reports Door's class information, so lists by class count it as a Door,
// while a search for SlidingDoor must still tell it from a plain Door.
class SlidingDoor : public Door {};
class Seat : public Component {
    CORVEL_COMPONENT(Seat)
};

// Does one thing, once, in its update of a chosen frame: what the update lists must follow.
class Switcher : public Component {
    CORVEL_COMPONENT(Switcher)

  public:
    std::function<void()> action;
    int frame = 0;
    int atFrame = -1;
    void update() override {
        // frame holds the number of updates already run, and it is compared before being raised.
        // The default atFrame of -1 matches no update, so nothing happens until a test chooses a
        // frame.
        if (frame++ == atFrame && action) action();
    }
};

class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override { Probe::journal = &journal; }
    // The pointer is cleared before the journal, a member of the fixture, goes away. Engines are
    // local to the test bodies and already gone by then, so their shutdown callbacks still find a
    // live journal.
    void TearDown() override { Probe::journal = nullptr; }
    std::vector<std::string> journal;
};

}  // namespace

TEST_F(JournalTest, LifecycleRunsInFrameLoopOrder) {
    Engine engine;
    engine.registerScene("Test", [](Engine& e) {
        e.createObject("a")->addComponent<Probe>()->label = "a";
        e.createObject("b")->addComponent<Probe>()->label = "b";
    });
    engine.loadScene("Test");
    engine.runFrame(0.0);  // the load itself happens at the end of this frame
    // Only waking has happened so far. Because the load comes at the end of the frame, start()
    // waits for the next one.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));
    journal.clear();
    // 0.02 s is exactly one fixed step, so fixedUpdate appears once per object.
    engine.runFrame(0.02);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.start", "b.start", "a.fixedUpdate", "b.fixedUpdate",
                                        "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
    journal.clear();
    // Destroying only marks the object. It still gets its update and late update in the coming
    // frame and is taken down at the end of it. The frame has no length, so there is no fixed
    // step.
    engine.destroy(engine.findObject("a"));
    engine.runFrame(0.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.update", "b.update", "a.lateUpdate",
                                                 "b.lateUpdate", "a.onDisable", "a.onDestroy"}));
}

// Delayed calls that come due at the same moment run in the order they were scheduled, across
// objects and from one object (the same call twice included); within one frame a call due
// earlier runs first, whenever it was scheduled.
TEST_F(JournalTest, DelayedCallsDueTogetherRunInTheOrderTheyWereScheduled) {
    Engine engine;
    engine.registerScene("Test", [](Engine& e) {
        for (const char* name : {"a", "b", "c"})
            e.createObject(name)->addComponent<Probe>()->label = name;
    });
    engine.loadScene("Test");
    engine.runFrame(0.0);
    auto probe = [&](const char* name) { return engine.findObject(name)->getComponent<Probe>(); };
    // Five calls fall due at 1.0, mixed across objects, so an order kept per object or by name
    // would show. c's pong is scheduled sixth but is due at 0.9 and must come first.
    probe("b")->invoke("ping", 1.0);
    probe("a")->invoke("pong", 1.0);
    probe("c")->invoke("ping", 1.0);
    probe("a")->invoke("ping", 1.0);
    probe("a")->invoke("pong", 1.0);
    probe("c")->invoke("pong", 0.9);
    probe("b")->invoke("pong", 2.0);
    journal.clear();
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25);  // 0.9 and 1.0 come due in the last one
    std::vector<std::string> calls;
    for (const std::string& entry : journal)
        if (entry.ends_with(".ping") || entry.ends_with(".pong")) calls.push_back(entry);
    // b's pong is due at 2.0 and only 1.0 s has passed, so it is missing. a's pong was scheduled
    // twice and runs twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"c.pong", "b.ping", "a.pong", "c.ping", "a.ping",
                                               "a.pong"}));
}

TEST_F(JournalTest, HiddenObjectWakesOnlyWhenFirstShown) {
    Engine engine;
    engine.registerScene("Test", [](Engine& e) {
        GameObject* bus = e.createObject("bus");
        bus->addComponent<Probe>()->label = "bus";
        // Hidden while the scene is still being built, before its components have woken, so not
        // even awake() may run.
        bus->setActive(false);
    });
    engine.loadScene("Test");
    engine.runFrame(0.0);
    engine.runFrame(0.0);
    EXPECT_TRUE(journal.empty());
    // Showing an object wakes it inside the call; no frame is needed.
    engine.findObject("bus")->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"bus.awake", "bus.onEnable"}));
    // Hidden and shown again before its first frame: onDisable and onEnable repeat, awake does
    // not, and start still comes once, before the first update.
    engine.findObject("bus")->setActive(false);
    engine.findObject("bus")->setActive(true);
    engine.runFrame(0.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"bus.awake", "bus.onEnable", "bus.onDisable",
                                                 "bus.onEnable", "bus.start", "bus.update",
                                                 "bus.lateUpdate"}));
}

// The engine calls only the components that run, from a list it makes again only when that
// changes; a callback that switches another component on or off must be seen at once, exactly as
// if every component were looked at when its turn comes: one later in the order that starts to
// run is called in the same pass, one that stops is not, and one earlier in the order waits for
// the next frame (or was already called in this one).
TEST_F(JournalTest, WhatAnUpdateSwitchesOnOrOffIsSeenAtOnceInTheOrderOfTheFrame) {
    struct Case {
        const char* name;
        bool targetFirst;  // the target comes before the switcher in the order
        std::function<void(GameObject& target, Probe& probe)> before;  // set up, frames earlier
        std::function<void(GameObject& target, Probe& probe)> action;  // in the switcher's update
        std::vector<std::string> frame;  // the updates of the frame of the action
        std::vector<std::string> next;   // and of the frame after it
    };
    auto nothing = [](GameObject&, Probe&) {};
    // The probe called first sits beside the switcher and runs in every case, so it marks the
    // switcher's place in the order. Update and late update are separate passes: an earlier target
    // enabled during the update pass has missed its update but still gets its late update in that
    // frame. A destroyed target is only marked, so it finishes the frame and is gone in the next.
    const std::vector<Case> cases = {
        {"a later one disabled",
         false,
         nothing,
         [](GameObject&, Probe& p) { p.setEnabled(false); },
         {"first.update", "first.lateUpdate"},
         {"first.update", "first.lateUpdate"}},
        {"a later one enabled",
         false,
         [](GameObject&, Probe& p) { p.setEnabled(false); },
         [](GameObject&, Probe& p) { p.setEnabled(true); },
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"},
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"}},
        {"a later one hidden",
         false,
         nothing,
         [](GameObject& o, Probe&) { o.setActive(false); },
         {"first.update", "first.lateUpdate"},
         {"first.update", "first.lateUpdate"}},
        {"a later one shown",
         false,
         [](GameObject& o, Probe&) { o.setActive(false); },
         [](GameObject& o, Probe&) { o.setActive(true); },
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"},
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"}},
        {"a later one paused",
         false,
         nothing,
         [](GameObject&, Probe& p) { p.pauseUpdates(); },
         {"first.update", "first.lateUpdate"},
         {"first.update", "first.lateUpdate"}},
        {"a later one resumed",
         false,
         [](GameObject&, Probe& p) { p.pauseUpdates(); },
         [](GameObject&, Probe& p) { p.resumeUpdates(); },
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"},
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"}},
        {"a later one destroyed",
         false,
         nothing,
         [](GameObject& o, Probe&) { o.engine().destroy(&o); },
         {"first.update", "target.update", "first.lateUpdate", "target.lateUpdate"},
         {"first.update", "first.lateUpdate"}},
        {"an earlier one disabled",
         true,
         nothing,
         [](GameObject&, Probe& p) { p.setEnabled(false); },
         {"target.update", "first.update", "first.lateUpdate"},
         {"first.update", "first.lateUpdate"}},
        {"an earlier one enabled",
         true,
         [](GameObject&, Probe& p) { p.setEnabled(false); },
         [](GameObject&, Probe& p) { p.setEnabled(true); },
         {"first.update", "target.lateUpdate", "first.lateUpdate"},
         {"target.update", "first.update", "target.lateUpdate", "first.lateUpdate"}},
        {"an earlier one resumed",
         true,
         [](GameObject&, Probe& p) { p.pauseUpdates(); },
         [](GameObject&, Probe& p) { p.resumeUpdates(); },
         {"first.update", "target.lateUpdate", "first.lateUpdate"},
         {"target.update", "first.update", "target.lateUpdate", "first.lateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        GameObject* target = nullptr;
        Probe* probe = nullptr;
        auto makeTarget = [&] {
            target = engine.createObject("target");
            probe = target->addComponent<Probe>();
            probe->label = "target";
        };
        // Components run in the order their objects were made, so making the target before or
        // after the switcher decides which side of it the target stands on.
        if (c.targetFirst) makeTarget();
        GameObject* switcherObject = engine.createObject("switcher");
        // The switcher's own journal entries come from a probe beside it, first on its object.
        switcherObject->addComponent<Probe>()->label = "first";
        Switcher* switcher = switcherObject->addComponent<Switcher>();
        if (!c.targetFirst) makeTarget();
        engine.runFrame(0.01);  // everything starts and runs once
        c.before(*target, *probe);
        // Lets the engine settle with the target already switched off, hidden or paused, so the
        // action is a change from that state.
        engine.runFrame(0.01);
        // The switcher has run twice by now, so frame is 2 and its next update is the one that
        // acts.
        switcher->atFrame = switcher->frame;
        switcher->action = [&] { c.action(*target, *probe); };
        // Reads and empties the journal in one go, so successive calls return one frame each.
        // Entries such as onEnable or start are left out, as only the two update passes are
        // compared.
        auto updates = [&] {
            std::vector<std::string> out;
            for (const std::string& entry : journal)
                if (entry.ends_with(".update") || entry.ends_with(".lateUpdate"))
                    out.push_back(entry);
            journal.clear();
            return out;
        };
        // Drops what the two preparing frames wrote.
        journal.clear();
        engine.runFrame(0.01);
        EXPECT_EQ(updates(), c.frame);
        engine.runFrame(0.01);
        EXPECT_EQ(updates(), c.next);
    }
}

// A component that pauses its updates gets no update, fixed update or late update, while its
// delayed calls and routines go on; resumed, it is called again in its own place in the order.
TEST_F(JournalTest, PausedUpdatesLeaveDelayedCallsAndRoutinesAndComeBackInTheirPlace) {
    Engine engine;
    Probe* probes[3] = {};
    for (int i = 0; i < 3; ++i) {
        probes[i] = engine.createObject("o")->addComponent<Probe>();
        // The objects share one name; the labels a, b and c, counted up from the letter a, tell
        // their entries apart.
        probes[i]->label = std::string(1, static_cast<char>('a' + i));
    }
    engine.runFrame(0.02);
    probes[1]->pauseUpdates();
    // Starting the routine runs it up to its first wait, so its first tick is written here and
    // removed by the clear below.
    probes[1]->startCoroutine("Count");
    probes[1]->invoke("ping", 0.01);
    journal.clear();
    engine.runFrame(0.02);
    // b's ping is due after 0.01 s and runs between the update pass and the late update pass,
    // though b itself gets neither.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.fixedUpdate", "c.fixedUpdate", "a.update", "c.update",
                                        "b.ping", "a.lateUpdate", "c.lateUpdate"}));
    EXPECT_TRUE(probes[1]->updatesPaused());
    EXPECT_EQ(engine.runningRoutines(), 1u);
    probes[1]->resumeUpdates();
    // Stops the routine so that nothing but the update passes can write to the journal in the last
    // frame.
    probes[1]->stopAllCoroutines();
    journal.clear();
    engine.runFrame(0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.fixedUpdate", "b.fixedUpdate", "c.fixedUpdate",
                                                 "a.update", "b.update", "c.update", "a.lateUpdate",
                                                 "b.lateUpdate", "c.lateUpdate"}));
}

TEST(Time, FixedStepsFollowScaledTimeAndTheCap) {
    Engine engine;
    Counter* counter = engine.createObject("c")->addComponent<Counter>();
    engine.runFrame(0.1);  // 5 steps of 0.02
    EXPECT_EQ(counter->fixedSteps, 5);
    engine.setTimeScale(0.5);
    engine.runFrame(0.08);  // 0.04 of game time
    EXPECT_EQ(counter->fixedSteps, 7);
    engine.setTimeScale(1.0);
    engine.runFrame(2.0);  // capped at a third of a second: 16 whole steps
    EXPECT_EQ(counter->fixedSteps, 23);
    // The clock advances by the capped third of a second and not by the 2.0 s passed in, and by
    // 0.04 for the frame at half speed.
    EXPECT_NEAR(engine.gameClock(), 0.1 + 0.04 + 1.0 / 3.0, 1e-9);
    engine.setTimeScale(0.0);
    engine.runFrame(0.1);
    EXPECT_EQ(counter->fixedSteps, 23);
    EXPECT_EQ(engine.deltaTime(), 0.0);
    // The frame at time scale 0 counts as well: update() is still called there, with a delta time
    // of 0.
    EXPECT_EQ(counter->frames, 4);
}

TEST_F(JournalTest, WaitingCallsAreSeenUntilTheyRunOrAreCancelledAndCopiesHaveNone) {
    Engine engine;
    engine.registerScene("Test", [](Engine& e) { e.createObject("a")->addComponent<Probe>(); });
    engine.loadScene("Test");
    engine.runFrame(0.0);
    Probe& a = *engine.findObject("a")->getComponent<Probe>();
    // Two calls of the same operation wait side by side, so isInvoking() must stay true after the
    // first has run.
    a.invoke("ping", 0.5);
    a.invoke("ping", 1.5);
    a.invoke("pong", 1.0);
    EXPECT_TRUE(a.isInvoking("ping"));
    EXPECT_TRUE(a.isInvoking("pong"));
    const GameObject* copy = engine.instantiate(a.gameObject());
    EXPECT_FALSE(copy->getComponent<Probe>()->isInvoking("ping")) << "calls are not copied";
    for (int i = 0; i < 3; ++i) engine.runFrame(0.25);  // the first ping runs, not the second
    EXPECT_TRUE(a.isInvoking("ping"));
    // Cancelling by name leaves the calls of other names waiting.
    a.cancelInvoke("pong");
    EXPECT_FALSE(a.isInvoking("pong"));
    EXPECT_TRUE(a.isInvoking("ping"));
    // 1.75 s have passed in total, beyond the second ping at 1.5.
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25);
    EXPECT_FALSE(a.isInvoking("ping"));
    a.invoke("pong", 1.0);
    a.invoke("ping", 1.0);
    // Without a name, the waiting calls of both operations go.
    a.cancelInvoke();
    EXPECT_FALSE(a.isInvoking("pong"));
    EXPECT_FALSE(a.isInvoking("ping"));
    a.invoke("pong", 0.1);
    EXPECT_TRUE(a.isInvoking("pong")) << "after every earlier call was cancelled";
    journal.clear();
    engine.runFrame(0.2);
    EXPECT_FALSE(a.isInvoking("pong"));
    // The journal was cleared just before, so this counts the one call made after the cancelling;
    // p is the label a probe has by default.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.pong"), 1);
}

TEST_F(JournalTest, TimeScaleZeroHoldsDelayedCallsAndTimedWaitsButNotOneFrameWaits) {
    Engine engine;
    GameObject* object = engine.createObject("o");
    Probe* probe = object->addComponent<Probe>();
    Counter* counter = object->addComponent<Counter>();
    probe->invoke("ping", 0.5);
    probe->startCoroutine("Count");
    // Here the routine object is passed directly together with a name, so it needs no
    // registration.
    counter->startCoroutine(counter->EveryFrame(), "EveryFrame");
    EXPECT_EQ(probe->ticks, 1) << "a routine runs its body at once up to its first wait";

    engine.setTimeScale(0.0);
    // Two real seconds pass, more than the ping's 0.5 s and the tick's 1 s, but no game time.
    // Waits for the next frame are counted in frames and go on: 120 frames, 120 resumes.
    for (int i = 0; i < 120; ++i) engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(probe->ticks, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.ping"), 0);
    EXPECT_EQ(counter->oneFrameResumes, 120);

    engine.setTimeScale(1.0);
    // One second of game time brings the ping due at 0.5 and the second tick at 1.0.
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.ping"), 1);
    EXPECT_EQ(probe->ticks, 2);
}

TEST(Routines, StopWhenTheirObjectIsHiddenAndFailuresAreLogged) {
    Engine engine;
    GameObject* object = engine.createObject("o");
    Counter* counter = object->addComponent<Counter>();
    counter->startCoroutine(counter->EveryFrame(), "EveryFrame");
    engine.runFrame(0.01);
    EXPECT_EQ(counter->oneFrameResumes, 1);
    // Hiding ends the routine for good. Showing the object again does not bring it back, so the
    // count stays at 1 and no routine is left running.
    object->setActive(false);
    object->setActive(true);
    engine.runFrame(0.01);
    EXPECT_EQ(counter->oneFrameResumes, 1);
    EXPECT_EQ(engine.runningRoutines(), 0u);

    counter->startCoroutine(counter->Throws(), "Throws");
    engine.runFrame(0.01);
    ASSERT_FALSE(engine.log().lines().empty());
    // The line is put together from the class, the name given at the start and the message of the
    // error. The list is empty, so index 3 is reported against a size of 0.
    EXPECT_EQ(engine.log().lines().back(), "error: Counter.Throws: index 3 is outside a list of 0");
    EXPECT_EQ(engine.runningRoutines(), 0u);
}

TEST(ErrorBoundary, FailingCallbackLogsOneLineAndTheGameGoesOn) {
    Engine engine;
    Faulty* faulty = engine.createObject("f")->addComponent<Faulty>();
    Counter* counter = engine.createObject("c")->addComponent<Counter>();
    engine.runFrame(0.01);
    engine.runFrame(0.01);
    EXPECT_EQ(faulty->reached, 0);
    EXPECT_EQ(counter->frames, 2);
    // Two frames, two failed updates, one line for each. The counter comes after the failing
    // component in the order and still ran in both frames.
    ASSERT_EQ(engine.log().lines().size(), 2u);
    EXPECT_EQ(engine.log().lines()[0], "error: Faulty.update: index 99 is outside a list of 3");
    // 2 is the last valid index of three values, so the same component works again; earlier
    // failures did not switch it off.
    faulty->index = 2;
    engine.runFrame(0.01);
    EXPECT_EQ(faulty->reached, 1);
}

TEST(ErrorBoundary, ThrowsThatAreNotExceptionsCostOneLineEachAndTheGameGoesOn) {
    Engine engine;
    engine.registerScene("Broken", [](Engine&) { throw 7; });
    Thrower* thrower = engine.createObject("t")->addComponent<Thrower>();
    Counter* counter = engine.createObject("c")->addComponent<Counter>();
    // A delay of 0 still goes through the queue of delayed calls, so the throw is met by the
    // engine and not by this line.
    thrower->invoke("late", 0.0);
    thrower->startCoroutine(thrower->Spin(), "Spin");
    engine.runFrame(0.01);
    engine.runFrame(0.01);
    engine.runFrame(0.01);
    EXPECT_EQ(thrower->updates, 3) << "a failed start or update stops only that callback";
    EXPECT_EQ(counter->frames, 3);
    // The lines follow the order start, update, routine, delayed call. Only the thrown text
    // literal has its words repeated; the std::string thrown by late is reported like any other
    // value.
    const std::vector<std::string> expected{
        "error: Thrower.start: non-standard throw (not a std::exception)",
        "error: Thrower.update: non-standard throw of the text \"worn brakes\"",
        "error: Thrower.Spin: non-standard throw (not a std::exception)",
        "error: Thrower.late: non-standard throw (not a std::exception)",
    };
    EXPECT_EQ(engine.log().lines(), expected);

    // Cleared so that the scene's line can be compared alone.
    engine.log().clear();
    engine.loadScene("Broken");
    engine.runFrame(0.01);
    EXPECT_EQ(
        engine.log().lines(),
        std::vector<std::string>{"error: scene Broken: non-standard throw (not a std::exception)"});
}

TEST(ErrorBoundary, UnknownSceneAndUnknownDelayedOperationRaise) {
    Engine engine;
    Probe* probe = engine.createObject("o")->addComponent<Probe>();
    // The name is checked when the load is asked for, not at the end of the frame when it would be
    // carried out.
    EXPECT_THROW(engine.loadScene("Nowhere"), GameError);
    // Likewise checked when scheduled, so a mistyped name shows up at the caller and not one
    // second later.
    EXPECT_THROW(probe->invoke("noSuchOperation", 1.0), GameError);
    // A handle that refers to nothing raises a GameError when used, where a plain null pointer
    // would be undefined behaviour.
    Ref<Component> missing;
    EXPECT_THROW((void)missing->enabled(), GameError);
}

TEST(Scenes, LoadReplacesObjectsKeepsSurvivorsAndStaticHandlesReadAbsent) {
    Engine engine;
    engine.registerScene("One", [](Engine& e) {
        e.createObject("keeper")->addComponent<Keeper>();
        GameObject* music = e.createObject("music");
        music->addComponent<Counter>();
        // Marks the object to survive the coming change of scene, while the keeper beside it goes
        // with its scene.
        e.dontDestroyOnLoad(music);
    });
    engine.registerScene("Two", [](Engine& e) { e.createObject("other"); });
    engine.loadScene("One");
    engine.runFrame(0.0);
    ASSERT_TRUE(Keeper::instance);
    EXPECT_EQ(engine.activeSceneName(), "One");

    engine.loadScene("Two");
    engine.runFrame(0.0);
    EXPECT_EQ(engine.activeSceneName(), "Two");
    EXPECT_FALSE(Keeper::instance) << "the handle reads absent once its scene is unloaded";
    EXPECT_EQ(engine.findObject("keeper"), nullptr);
    EXPECT_NE(engine.findObject("music"), nullptr);
    EXPECT_NE(engine.findObject("other"), nullptr);

    engine.loadScene("One");
    engine.runFrame(0.0);
    // The old keeper is gone, so the handle was empty when the new one woke and it could take the
    // place.
    EXPECT_TRUE(Keeper::instance) << "the newly loaded scene registers its own instance";
}

// Scene names longer than a string keeps inline (ours are up to 22 letters): the load reads the
// name after the request is cleared, so it must hold a name of its own. Under the sanitizers a
// read of the cleared request fails here; without them the scene could silently not load.
TEST(Scenes, LongSceneNamesLoadAndBecomeTheActiveScene) {
    Engine engine;
    const std::string first = "AScenesNameFarLongerThanAnyInlineStringKeeps";
    const std::string second = first + "AndThenSomeMore";
    engine.registerScene(first, [](Engine& e) { e.createObject("first"); });
    engine.registerScene(second, [](Engine& e) { e.createObject("second"); });
    // The first scene is loaded twice, so going back to a name used before is covered as well.
    for (const std::string& name : {first, second, first}) {
        engine.loadScene(name);
        engine.runFrame(0.0);
        EXPECT_EQ(engine.activeSceneName(), name);
        EXPECT_NE(engine.findObject(name == first ? "first" : "second"), nullptr) << name;
    }
}

TEST(Scenes, StaticHandleReadsAbsentOnceItsEngineIsGone) {
    {
        Engine engine;
        // Added outside a scene builder, the keeper wakes inside addComponent(), so the handle is
        // set without running a frame.
        engine.createObject("keeper")->addComponent<Keeper>();
        EXPECT_TRUE(Keeper::instance);
    }
    EXPECT_FALSE(Keeper::instance);
    // The handle outlives the engine that owned its keeper, so it must give null and not the old
    // address.
    EXPECT_EQ(Keeper::instance.get(), nullptr);
}

TEST(Objects, TemplateCopiesUnderParentAtItsPoseAndWakeAtOnce) {
    Engine engine;
    GameObject* model = engine.createTemplate("busModel");
    // A component on a template is only a model for copies; the count of live keepers at the end
    // must not include it.
    model->addComponent<Keeper>();
    engine.createObject("wheel", model)->transform().setLocalPosition({1.0f, 0.0f, 0.0f});
    GameObject* parent = engine.createObject("slot");
    parent->transform().setPosition({10.0f, 0.0f, 5.0f});
    parent->transform().setEulerAngles({0.0f, 90.0f, 0.0f});

    // The position and rotation are world values. Passing the slot's own pose puts the copy
    // exactly on its parent.
    GameObject* copy = engine.instantiate(*model, parent->transform().position(),
                                          parent->transform().rotation(), &parent->transform());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_TRUE(Keeper::instance) << "the copy woke at once";
    ASSERT_EQ(copy->children().size(), 1u);
    // The wheel is 1 along the copy's local x. Turned by a yaw of 90 degrees that becomes (0, 0,
    // -1), and added to (10, 0, 5) it gives (10, 0, 4).
    const Vector3 wheel = copy->children()[0]->transform().position();
    EXPECT_NEAR(wheel.x, 10.0f, 1e-4f);
    EXPECT_NEAR(wheel.z, 4.0f, 1e-4f) << "local +x of a yaw of 90 degrees is world -z";
    EXPECT_EQ(engine.liveComponents(classInfoOf<Keeper>()).size(), 1u)
        << "templates are no live instances";
}

TEST(Objects, FindingTheFirstOfATypeShownOrHiddenFollowsComponentsComingAndGoing) {
    Engine engine;
    GameObject* first = engine.createObject("first");
    GameObject* second = engine.createObject("second");
    Keeper* later = second->addComponent<Keeper>();
    second->setActive(false);
    // Passing true includes hidden objects; the default search skips them.
    EXPECT_EQ(engine.findObjectOfType<Keeper>(true), later);
    EXPECT_EQ(engine.findObjectOfType<Keeper>(), nullptr) << "only hidden ones";
    // A component joining an object earlier in scene order is the first one now.
    Keeper* earlier = first->addComponent<Keeper>();
    EXPECT_EQ(engine.findObjectOfType<Keeper>(true), earlier);
    engine.destroy(first);
    // The search passes over an object from the moment it is marked, although it stays in place
    // until a frame runs.
    EXPECT_EQ(engine.findObjectOfType<Keeper>(true), later) << "marked for destroying";
    engine.runFrame(0.02);
    EXPECT_EQ(engine.findObjectOfType<Keeper>(true), later);
    engine.destroy(second);
    // With both objects marked nothing is left to find, and no frame was needed for that.
    EXPECT_EQ(engine.findObjectOfType<Keeper>(true), nullptr);
}

// The engine answers searches from lists by class; every answer must be what walking all the
// objects in scene order gives, through objects and components coming and going, hiding,
// reparenting and destroying, in any order.
TEST(Objects, SearchesByTypeAgreeWithWalkingEveryObjectThroughRandomChanges) {
    Engine engine;
    // A fixed seed makes a failing step come back on the next run with the same standard library.
    std::mt19937 random(20261225);
    std::vector<GameObject*> made;
    // Returns null when there is no object yet or the one drawn is marked for destroying, so the
    // cases below must test the result.
    auto pick = [&]() -> GameObject* {
        if (made.empty()) return nullptr;
        GameObject* o =
            made[std::uniform_int_distribution<std::size_t>(0, made.size() - 1)(random)];
        return o->destroyRequested() ? nullptr : o;
    };
    // The reference answer: the first object in scene order that has a component of type T. An
    // object without one leaves found null, so the walk goes on to the next. As T appears in no
    // argument, callers must spell out operator().
    auto walked = [&]<class T>(bool includeInactive) -> T* {
        T* found = nullptr;
        engine.forEachObject([&](const GameObject& o) {
            if (!found && (includeInactive || o.activeInHierarchy())) found = o.getComponent<T>();
        });
        return found;
    };
    // Compares class information by address, so it finds the components of exactly that class.
    // Sliding doors share Door's and are therefore listed among the doors.
    auto liveWalked = [&](const ClassInfo& info) {
        std::vector<Component*> found;
        engine.forEachObject([&](const GameObject& o) {
            for (const auto& c : o.components())
                if (&c->classInfo() == &info) found.push_back(c.get());
        });
        return found;
    };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        GameObject* some = pick();
        // Ten equally likely actions. Creating has two of them, so objects tend to build up faster
        // than they are destroyed one by one.
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
            case 0:
            case 1:
                // On every third step the new object goes under a picked one, which gives the walk
                // some depth; without a pick it becomes a root.
                made.push_back(engine.createObject("o" + std::to_string(step),
                                                   step % 3 == 0 ? some : nullptr));
                break;
            case 2:
                if (some) some->addComponent<Wheel>();
                break;
            case 3:
                if (some) some->addComponent<Door>();
                break;
            case 4:
                if (some) some->addComponent<SlidingDoor>();
                break;
            case 5:
                if (some) some->addComponent<Seat>();
                break;
            case 6:
                if (some) some->setActive(!some->activeSelf());
                break;
            case 7:
                // The two picks are independent, so other may be the same object as some, or one
                // below it.
                if (GameObject* other = pick(); some && other) some->setParent(other);
                break;
            case 8:
                // Only marks the object, so the checks after this step run while it is still
                // waiting to be removed.
                if (some) engine.destroy(some);
                break;
            case 9:
                // Destroyed objects are freed by the frame: forgotten before it.
                std::erase_if(made, [](GameObject* o) { return o->destroyRequested(); });
                // The one action that runs the engine, so removals are carried out here and may be
                // many steps overdue.
                engine.runFrame(0.02);
                break;
        }
        // Searches are checked after each single change, for the base class, derived classes and
        // an unrelated one, with hidden objects and without.
        for (bool all : {true, false}) {
            ASSERT_EQ(engine.findObjectOfType<Part>(all), walked.operator()<Part>(all)) << all;
            ASSERT_EQ(engine.findObjectOfType<Door>(all), walked.operator()<Door>(all)) << all;
            ASSERT_EQ(engine.findObjectOfType<SlidingDoor>(all),
                      walked.operator()<SlidingDoor>(all))
                << all;
            ASSERT_EQ(engine.findObjectOfType<Seat>(all), walked.operator()<Seat>(all)) << all;
        }
        // Whole lists are compared, so the order must agree with scene order and not just the
        // members.
        ASSERT_EQ(engine.liveComponents(classInfoOf<Door>()), liveWalked(classInfoOf<Door>()));
        ASSERT_EQ(engine.liveComponents(classInfoOf<Wheel>()), liveWalked(classInfoOf<Wheel>()));
    }
}

TEST(Transforms, EulerAnglesRoundTripInZXYOrder) {
    Engine engine;
    GameObject* o = engine.createObject("o");
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 350}, {0, 270, 0}};
    for (const Vector3& e : cases) {
        o->transform().setEulerAngles(e);
        // The angles read back may differ from those set, since different angles can describe the
        // same turn. Both are therefore made into quaternions first.
        const Vector3 back = o->transform().eulerAngles();
        const Quaternion a = math::euler(e);
        const Quaternion b = math::euler(back);
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product must be 1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
    }
    o->transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(o->transform().forward().x, 1.0f, 1e-5f) << "yaw 90 faces +x";
}

// The transforms' tables start from one family: a grandparent at the origin, a parent 10 m along
// x under it, a child under the parent, and another object 100 m ahead.
struct Family {
    GameObject* grand;
    GameObject* parent;
    GameObject* child;
    GameObject* other;
};
// The engine owns the objects, so the pointers are good only while it lives. The grandparent is at
// the origin without a turn, so the parent's local position is also its world position.
Family makeFamily(Engine& engine) {
    Family f{};
    f.grand = engine.createObject("grand");
    f.parent = engine.createObject("parent", f.grand);
    f.parent->transform().setLocalPosition({10, 0, 0});
    f.child = engine.createObject("child", f.parent);
    f.other = engine.createObject("other");
    f.other->transform().setPosition({0, 0, 100});
    return f;
}

// A transform keeps its world matrix between reads; a child read before a change at it or above
// it must stand where the change puts it, both by its position and by its own matrix.
TEST(Transforms, AChildReadBeforeAChangeAboveOrAtItStandsWhereTheChangePutsIt) {
    struct Case {
        const char* name;
        std::function<void(Transform& grand, Transform& parent, Transform& child, Transform& other)>
            change;
        Vector3 expected;  // the child's world position afterwards
    };
    // The child starts at local (1, 0, 0), world (11, 0, 0). A yaw of 90 degrees on the parent
    // turns that offset into (0, 0, -1), giving (10, 0, -1). Doubling the grandparent's scale
    // doubles the whole distance, (10 + 1) * 2 = 22. A child that keeps its local pose under the
    // other object lands at (1, 0, 100).
    const std::vector<Case> cases = {
        {"the grandparent moves",
         [](Transform& g, Transform&, Transform&, Transform&) {
             g.setPosition({0, 5, 0});
         },
         {11, 5, 0}},
        {"the parent's local position",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setLocalPosition({20, 0, 0});
         },
         {21, 0, 0}},
        {"the parent turns",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setEulerAngles({0, 90, 0});
         },
         {10, 0, -1}},
        {"the parent's local rotation",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setLocalRotation(math::euler({0, 90, 0}));
         },
         {10, 0, -1}},
        {"the parent's local angles",
         [](Transform&, Transform& p, Transform&, Transform&) {
             p.setLocalEulerAngles({0, 90, 0});
         },
         {10, 0, -1}},
        {"the grandparent grows",
         [](Transform& g, Transform&, Transform&, Transform&) {
             g.setLocalScale({2, 2, 2});
         },
         {22, 0, 0}},
        {"the child itself",
         [](Transform&, Transform&, Transform& c, Transform&) {
             c.setLocalPosition({3, 0, 0});
         },
         {13, 0, 0}},
        {"put under another, keeping its local pose",
         [](Transform&, Transform&, Transform& c, Transform& o) { c.setParent(&o, false); },
         {1, 0, 100}},
        {"put under another whose matrix is as new as the old parent's",
         [](Transform&, Transform&, Transform& c, Transform& o) {
             (void)o.localToWorld();
             // The new parent's matrix was worked out just before, so the child must notice that
             // the parent is a different one and not only whether a parent has changed.
             c.setParent(&o, false);
         },
         {1, 0, 100}},
        {"taken off its parent, keeping its local pose",
         [](Transform&, Transform&, Transform& c, Transform&) { c.setParent(nullptr, false); },
         {1, 0, 0}},
        {"the new parent moves after the child was read under it",
         [](Transform&, Transform&, Transform& c, Transform& o) {
             // Keeping its world place (11, 0, 0) under a parent at z 100 gives the child a local
             // z of -100. When the parent moves to z 200 the child must follow to (11, 0, 100).
             c.setParent(&o, true);
             (void)c.localToWorld();
             o.setPosition({0, 0, 200});
         },
         {11, 0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        const auto [grand, parent, child, other] = makeFamily(engine);
        child->transform().setLocalPosition({1, 0, 0});
        // These checks also do the reading the test is about: they make the child work out its
        // matrix before the change, so a stale one would show afterwards.
        ASSERT_NEAR(glm::length(child->transform().position() - Vector3{11, 0, 0}), 0.0f, 1e-5f);
        ASSERT_NEAR(glm::length(Vector3{child->transform().localToWorld()[3]} - Vector3{11, 0, 0}),
                    0.0f, 1e-5f);
        ASSERT_NEAR(glm::length(child->transform().forward() - math::forward()), 0.0f, 1e-5f);
        c.change(grand->transform(), parent->transform(), child->transform(), other->transform());
        const Vector3 byPosition = child->transform().position();
        const Vector3 facing = child->transform().forward();
        // The fourth column of the matrix holds the world position.
        const Vector3 byMatrix{child->transform().localToWorld()[3]};
        // The third column is the local z axis, which is forward here. It is normalised because a
        // scale of 2 would make it twice as long.
        const Vector3 facingByMatrix =
            glm::normalize(Vector3{child->transform().localToWorld()[2]});
        EXPECT_NEAR(glm::length(facing - facingByMatrix), 0.0f, 1e-4f)
            << facing.x << " " << facing.y << " " << facing.z;
        EXPECT_NEAR(glm::length(byPosition - c.expected), 0.0f, 1e-4f)
            << byPosition.x << " " << byPosition.y << " " << byPosition.z;
        EXPECT_NEAR(glm::length(byMatrix - c.expected), 0.0f, 1e-4f)
            << byMatrix.x << " " << byMatrix.y << " " << byMatrix.z;
    }
}

// A child placed by a world position asks its parent for the inverse of the parent's matrix,
// which the parent keeps: after any change at the parent or above it, the child must still land
// exactly where it was put.
TEST(Transforms, AChildPlacedInTheWorldAfterAChangeAboveItLandsWhereItWasPut) {
    struct Case {
        const char* name;
        std::function<void(Transform& grand, Transform& parent, Transform& other)> change;
    };
    // The rows cover moving, turning, scaling and changing parent, since the kept inverse depends
    // on each of them.
    const std::vector<Case> cases = {
        {"the grandparent moves",
         [](Transform& g, Transform&, Transform&) {
             g.setPosition({0, 5, 0});
         }},
        {"the grandparent turns",
         [](Transform& g, Transform&, Transform&) {
             g.setEulerAngles({0, 40, 0});
         }},
        {"the parent moves",
         [](Transform&, Transform& p, Transform&) {
             p.setLocalPosition({20, 0, 3});
         }},
        {"the parent turns",
         [](Transform&, Transform& p, Transform&) {
             p.setLocalEulerAngles({0, 90, 15});
         }},
        {"the parent grows",
         [](Transform&, Transform& p, Transform&) {
             // Different factors on the three axes, so an inverse that mixed up axes or used a
             // single factor would miss the target.
             p.setLocalScale({2, 3, 4});
         }},
        {"the parent is put under another",
         [](Transform&, Transform& p, Transform& o) { p.setParent(&o, false); }},
        {"the parent's turn is left for later",
         [](Transform&, Transform& p, Transform&) {
             // Sets a turn that is worked out only when read. Placing the child needs the parent's
             // inverse, so it has to trigger that work.
             p.setLocalRotationTurnedLater(nullptr, 1.0f, math::identity());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        const auto [grand, parent, child, other] = makeFamily(engine);
        // Turned round, so that putting the parent under it changes the parent's rotation as well
        // as its position.
        other->transform().setEulerAngles({0, 180, 0});
        // Placed once before the change: the parent's inverse is kept from here.
        child->transform().setPosition({1, 2, 3});
        ASSERT_NEAR(glm::length(child->transform().position() - Vector3{1, 2, 3}), 0.0f, 1e-5f);
        c.change(grand->transform(), parent->transform(), other->transform());
        // When the grandparent moved up by 5 the parent is at (10, 5, 0), so the child needs local
        // (-14, 0, 6). The old inverse would give (-14, 5, 6) and leave the child at height 10.
        child->transform().setPosition({-4, 5, 6});
        const Vector3 at = child->transform().position();
        EXPECT_NEAR(glm::length(at - Vector3{-4, 5, 6}), 0.0f, 1e-4f)
            << at.x << " " << at.y << " " << at.z;
    }
}

// A turn left to be worked out when read must read exactly as the same turn set at once, by
// every way of reading it, whatever happens between the setting and the reading: the parent it
// was worked out against moves, the rotation is set again, the object changes parent or is
// copied, or a child is read through it.
TEST(Transforms, ATurnLeftForLaterReadsExactlyAsTheTurnSetAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Engine& engine, GameObject& parent, GameObject& turned)> between;
    };
    // The same action is applied to both twins below, so whatever it does, the two must still read
    // alike.
    const std::vector<Case> cases = {
        {"nothing", [](Engine&, GameObject&, GameObject&) {}},
        {"the parent moves and turns",
         [](Engine&, GameObject& p, GameObject&) {
             p.transform().setPosition({4, 5, 6});
             p.transform().setEulerAngles({0, 33, 0});
         }},
        {"its local rotation is set again",
         [](Engine&, GameObject&, GameObject& t) {
             // The new rotation must win over the turn still waiting, which may not be applied on
             // top of it later.
             t.transform().setLocalRotation(math::euler({1, 2, 3}));
         }},
        {"its world rotation is set again",
         [](Engine&, GameObject&, GameObject& t) {
             t.transform().setRotation(math::euler({0, 80, 0}));
         }},
        {"its local angles are set again",
         [](Engine&, GameObject&, GameObject& t) {
             t.transform().setLocalEulerAngles({5, 6, 7});
         }},
        {"it leaves its parent keeping its world pose",
         [](Engine&, GameObject&, GameObject& t) { t.transform().setParent(nullptr); }},
        {"it leaves its parent keeping its local pose",
         [](Engine&, GameObject&, GameObject& t) { t.transform().setParent(nullptr, false); }},
        {"it is copied",
         [](Engine& e, GameObject&, GameObject& t) {
             GameObject* copy = e.instantiate(t);
             // The new name lets the copies be found among the objects after both twins have been
             // treated.
             copy->setName("copy");
         }},
    };
    // The inverse of the rotation the parents are given below. Put in front of a turn it cancels
    // the parent's, so the object's world rotation comes out as the yaw times the third factor.
    const Quaternion before = glm::inverse(math::euler({0, 25, 10}));
    const Quaternion after = math::euler({12, 0, 7});
    const float yaw = glm::radians(237.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same scene twice: one turn set at once, the other left for later.
        Engine engine;
        // Index 0 is the twin turned at once, index 1 the one turned later.
        GameObject* parents[2];
        GameObject* turned[2];
        GameObject* children[2];
        for (int i = 0; i < 2; ++i) {
            parents[i] = engine.createObject(i == 0 ? "now" : "later");
            parents[i]->transform().setPosition({1, 2, 3});
            parents[i]->transform().setEulerAngles({0, 25, 10});
            turned[i] = engine.createObject("turned", parents[i]);
            turned[i]->transform().setLocalPosition({0, 1, 0});
            children[i] = engine.createObject("child", turned[i]);
            children[i]->transform().setLocalPosition({2, 0, 0});
            // Both read before the turn: the kept world matrices must go stale.
            (void)children[i]->transform().position();
        }
        // The brackets matter: results are compared exactly, and floating-point products grouped
        // in another way can differ in the last bits.
        turned[0]->transform().setLocalRotation(before * (glm::angleAxis(yaw, math::up()) * after));
        turned[1]->transform().setLocalRotationTurnedLater(&before, yaw, after);
        for (int i = 0; i < 2; ++i) c.between(engine, *parents[i], *turned[i]);
        // Exact on purpose, with no tolerance: the delayed turn has to give the same numbers and
        // not just a close rotation.
        auto same = [](const Quaternion& a, const Quaternion& b) {
            return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
        };
        EXPECT_TRUE(
            same(turned[1]->transform().localRotation(), turned[0]->transform().localRotation()));
        EXPECT_TRUE(same(turned[1]->transform().rotation(), turned[0]->transform().rotation()));
        EXPECT_EQ(turned[1]->transform().localToWorld(), turned[0]->transform().localToWorld());
        // The children were read before the turn, so equal positions also show that their kept
        // matrices were renewed.
        EXPECT_EQ(children[1]->transform().position(), children[0]->transform().position());
        EXPECT_EQ(turned[1]->transform().localEulerAngles(),
                  turned[0]->transform().localEulerAngles());
        // Collected in scene order, so the copy of the twin turned at once comes first.
        std::vector<const GameObject*> copies;
        engine.forEachObject([&](const GameObject& o) {
            if (o.name() == "copy") copies.push_back(&o);
        });
        // Only the case that copies leaves objects of this name; the others skip the block.
        if (!copies.empty()) {
            ASSERT_EQ(copies.size(), 2u);
            EXPECT_TRUE(same(copies[1]->transform().localRotation(),
                             copies[0]->transform().localRotation()));
        }
    }
    // Read through a child first: the child's matrix works the turn out above it.
    Engine engine;
    GameObject* turned = engine.createObject("turned");
    GameObject* child = engine.createObject("child", turned);
    child->transform().setLocalPosition({0, 0, 1});
    (void)child->transform().position();
    // No rotation in front and none behind, just a yaw of 90 degrees, which takes the child's
    // offset (0, 0, 1) to (1, 0, 0).
    turned->transform().setLocalRotationTurnedLater(nullptr, glm::radians(90.0f), math::identity());
    // Read before anything asks the turned object itself, so the waiting turn must be worked out
    // on the child's behalf.
    const Vector3 seen = child->transform().position();
    EXPECT_NEAR(glm::length(seen - Vector3{1, 0, 0}), 0.0f, 1e-5f)
        << seen.x << " " << seen.y << " " << seen.z;
}

// A game's logger keeps no lines (a long session would grow without bound), yet counts them and
// hands every one to its sinks; tests switch keeping on.
TEST(Logger, KeepsNoLinesUnlessAskedYetPassesEveryLineOn) {
    // The default is shared by the whole program and is read when a logger is made. It is set back
    // right after this one, because the other tests make engines whose log lines they compare.
    Logger::setKeepLinesByDefault(false);
    Logger quiet;
    Logger::setKeepLinesByDefault(true);
    std::vector<std::string> seen;
    quiet.addSink([&seen](const std::string& line) { seen.push_back(line); });
    quiet.info("one");
    quiet.error("two");
    EXPECT_TRUE(quiet.lines().empty());
    // The count goes on although no line is kept, so size() and lines().size() may differ.
    EXPECT_EQ(quiet.size(), 2u);
    // An error gets its prefix before it reaches the sink; an info line is passed on as it is.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "error: two"}));

    quiet.setKeepLines(true);
    quiet.info("three");
    // Keeping begins with the next line; the two earlier ones are not brought back.
    EXPECT_EQ(quiet.lines(), (std::vector<std::string>{"three"}));
}
