#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/CoachingHints.h"
#include "level/StopPlay.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "progress/PlayerSettings.h"

using namespace corvel;
using Cause = CoachingHints::Cause;

namespace {

// The first level with the countdown started and the bus standing at its start, engine off.
class CoachingHintsTest : public StopPlay {
  protected:
    void play() {
        startLevel(0);
        level().ok();
    }
    CoachingHints& hints() {
        CoachingHints* found = engine().findObjectOfType<CoachingHints>(true);
        if (!found) throw std::runtime_error("no CoachingHints in the scene");
        return *found;
    }
    bool hintShown() { return hints().hintPanel->activeInHierarchy(); }
    std::string hintText() { return hints().hintText->text; }
    // The engine running in the drive gear, as after pressing START.
    void engineOn() {
        if (!bus().engineRunning) level().startEngine();
        steps(1);
    }
};

}  // namespace

TEST_F(CoachingHintsTest, EngineOffHintAfterAStallGoesWhenTheEngineStartsAndComesOnce) {
    play();
    seconds(2.5);
    EXPECT_FALSE(hintShown()) << "a few seconds of standing are no stall yet";
    seconds(1.0);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(hintText(), "Press START to switch the engine on");
    EXPECT_EQ(hints().shownCause(), Cause::EngineOff);

    level().startEngine();
    frames(1);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(hints().given(Cause::EngineOff));

    // Stalled again in the same level: no second hint for the same cause.
    level().startEngine();
    seconds(8.0);
    EXPECT_FALSE(hintShown());

    // A retry is a new level: the hint comes again.
    level().RetryBtn();
    seconds(15.2);
    level().ok();
    seconds(3.5);
    EXPECT_TRUE(hintShown());
}

TEST_F(CoachingHintsTest, NeverOverAPanelNorBeforeTheHandOver) {
    startLevel(0);
    // The level information panel is up until OK.
    seconds(6.0);
    EXPECT_FALSE(hintShown());
    level().ok();
    seconds(3.5);
    ASSERT_TRUE(hintShown());
    // Pausing takes the hint away; it does not come back for the same stall.
    level().pause();
    frames(1);
    EXPECT_FALSE(hintShown());
    level().resume();
    seconds(5.0);
    EXPECT_FALSE(hintShown());

    // Before the hand-over (the opening cutscene) nothing is hinted either.
    restart();
    store().setInt("CurrentLevel", 0);
    store().setInt("isfirstgame", 1);
    load("GameScene");
    seconds(10.0);
    EXPECT_FALSE(hintShown());
}

TEST_F(CoachingHintsTest, SwitchedOffInTheSettingsAndStoredSo) {
    play();
    EXPECT_TRUE(hints().hintsOn->activeSelf());
    hints().toggleHints();
    EXPECT_EQ(store().getInt(PlayerSettings::kHintsKey, -1), 0);
    EXPECT_FALSE(hints().hintsOn->activeSelf());
    EXPECT_TRUE(hints().hintsOff->activeSelf());
    seconds(5.0);
    EXPECT_FALSE(hintShown());

    // Off for the next level too.
    level().RetryBtn();
    seconds(15.2);
    level().ok();
    seconds(5.0);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(hints().hintsOff->activeSelf());
    // Back on: the stall is hinted.
    hints().toggleHints();
    seconds(3.5);
    EXPECT_TRUE(hintShown());
}

TEST_F(CoachingHintsTest, EachWayOfBeingStuckSaysWhatToPress) {
    struct Case {
        const char* name;
        std::function<void()> stuck;
        Cause cause;
        const char* caption;
        double notBefore;  // seconds the cause holds without a hint
        std::function<void()> cure;
    };
    const std::vector<Case> cases = {
        {"doors open",
         [this] {
             engineOn();
             level().doorOpen();
             bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
         },
         Cause::DoorsOpen, "The doors are open: press Doors to close them and drive on", 1.0,
         [this] { level().doorOpen(); }},
        {"neutral",
         [this] {
             engineOn();
             bus().NGear = true;
             bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
         },
         Cause::Neutral, "No gear is in: press D to drive forward", 1.0,
         [this] { level().Gears(0); }},
        {"reverse",
         [this] {
             engineOn();
             level().Gears(1);
             bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
         },
         Cause::Reverse, "You are in reverse: press D to drive forward", 2.5,
         [this] { level().Gears(0); }},
        {"out of fuel",
         [this] {
             engineOn();
             bus().fuelTank = 0.0f;
         },
         Cause::NoFuel,
         "Out of fuel: choose the litres and press Pay, or press Watch ad for a free fill", 1.0,
         [this] { bus().fuelTank = 20.0f; }},
        {"at a stop with the doors shut",
         [this] {
             engineOn();
             standAt("BusStop1");
         },
         Cause::AtStopDoorsShut, "Passengers are waiting: press Open doors to let them on", 2.0,
         [this] { level().doorOpen(); }},
        {"time short and the end far",
         [this] {
             engineOn();
             level().curTime = 0;
             level().Sec = 40;
             bus().teleport(level().destinationPos + Vector3(700.0f, 0.0f, 0.0f),
                            math::lookRotation(math::forward()));
         },
         Cause::TimeShort, "Time is short: hold the accelerator and follow the route on the map",
         0.0, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        play();
        c.stuck();
        if (c.notBefore > 0.0) {
            seconds(c.notBefore);
            EXPECT_FALSE(hintShown());
        }
        seconds(1.6);
        ASSERT_TRUE(hintShown());
        EXPECT_EQ(hints().shownCause(), c.cause);
        EXPECT_EQ(hintText(), c.caption);
        c.cure();
        bus().setDriverInput(0.0f, 0.0f, 0.0f, false);
        // The time hint stays a few seconds; the others go with their cause.
        seconds(c.cause == Cause::TimeShort ? 6.5 : 0.1);
        EXPECT_FALSE(hintShown());
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// A stall and a stop with the doors shut are hinted only once the bus stands: rolling on with the
// engine off, or creeping through a stop, is no reason to be told what to press.
TEST_F(CoachingHintsTest, ARollingBusIsNotHintedUntilItStands) {
    struct Case {
        const char* name;
        std::function<void()> place;
        float metresASecond;
        Cause cause;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"engine off", [] {}, 1.0f, Cause::EngineOff, "Press START to switch the engine on"},
        {"at a stop with the doors shut",
         [this] {
             engineOn();
             standAt("BusStop1");
         },
         0.5f, Cause::AtStopDoorsShut, "Passengers are waiting: press Open doors to let them on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        play();
        c.place();
        // Rolling along (above 1 km/h) for longer than either hint waits.
        for (int i = 0; i < 200; ++i) {
            bus().rigidbody().velocity = bus().transform().forward() * c.metresASecond;
            steps(1);
        }
        EXPECT_GT(bus().speedKmh(), 1.0f);
        EXPECT_FALSE(hintShown());
        bus().rigidbody().velocity = Vector3(0.0f);
        seconds(3.5);
        ASSERT_TRUE(hintShown());
        EXPECT_EQ(hints().shownCause(), c.cause);
        EXPECT_EQ(hintText(), c.caption);
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// The toll panel is a panel like the others: no hint covers it, and the stall is timed afresh
// once it has gone.
TEST_F(CoachingHintsTest, TheTollPanelKeepsTheHintAway) {
    play();
    level().TPlazaPanel->setActive(true);
    seconds(5.0);
    EXPECT_FALSE(hintShown());
    level().TPlazaPanel->setActive(false);
    seconds(2.5);
    EXPECT_FALSE(hintShown());
    seconds(1.0);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(hintText(), "Press START to switch the engine on");
}
