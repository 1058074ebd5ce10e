#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/CoachingHints.h"
#include "level/ControlKeys.h"
#include "level/ObjectiveGuide.h"
#include "level/StopPlay.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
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
    // A key pressed as the window presses it: the first of its buttons that is shown and can be
    // pressed is clicked. Returns that button's caption, empty when the key pressed nothing.
    std::string pressKey(const std::string& key) {
        for (const ControlKey& k : controlKeys()) {
            if (key != k.key) continue;
            for (const std::string& name : k.buttons) {
                GameObject* o = engine().findObject(name);
                Button* b = o ? o->getComponent<Button>() : nullptr;
                if (b && b->interactable && b->isActiveAndEnabled()) {
                    b->click();
                    return b->label;
                }
            }
        }
        return {};
    }
};

}  // namespace

TEST_F(CoachingHintsTest, EngineOffHintAfterAStallGoesWhenTheEngineStartsAndComesOnce) {
    play();
    seconds(2.5);
    EXPECT_FALSE(hintShown()) << "a few seconds of standing are no stall yet";
    seconds(1.0);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(hintText(), "Press START (key E) to switch the engine on");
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

// The switch is the stored one, whoever wrote it: a store written behind the toggle's back takes
// the hints away and gives them back.
TEST_F(CoachingHintsTest, TheStoredSwitchRulesWhoeverWroteIt) {
    play();
    store().setInt(PlayerSettings::kHintsKey, 0);
    seconds(5.0);
    EXPECT_FALSE(hintShown());
    store().setInt(PlayerSettings::kHintsKey, 1);
    seconds(3.5);
    EXPECT_TRUE(hintShown());
}

// Each hint names a control on screen and its key, and pressing that key (as the window does:
// the first shown button it is bound to) is what gets the bus going again.
TEST_F(CoachingHintsTest, EachWayOfBeingStuckNamesTheControlAndTheKeyThatCureIt) {
    struct Case {
        const char* name;
        std::function<void()> stuck;
        Cause cause;
        double notBefore;  // seconds the cause holds without a hint
        const char* text;
        const char* key;               // the key the hint names; nullptr: no button to press
        std::function<void()> before;  // what the player does before pressing the key
    };
    const std::vector<Case> cases = {
        {"engine off", [] {}, Cause::EngineOff, 2.5, "Press START (key E) to switch the engine on",
         "E", [] {}},
        {"neutral",
         [this] {
             engineOn();
             bus().NGear = true;
             bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
         },
         Cause::Neutral, 1.0, "No gear is in: press D (key G) to drive forward", "G", [] {}},
        {"reverse",
         [this] {
             engineOn();
             level().Gears(1);
             bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
         },
         Cause::Reverse, 2.5, "You are in reverse: press D (key G) to drive forward", "G", [] {}},
        {"out of fuel",
         [this] {
             engineOn();
             bus().fuelTank = 0.0f;
         },
         Cause::NoFuel, 1.0,
         "Out of fuel: choose the litres and press Pay (key P), or Watch ad for a free fill", "P",
         [this] { object("Preset 10").getComponent<Button>()->click(); }},
        {"at a stop with the doors shut",
         [this] {
             engineOn();
             standAt("BusStop1");
         },
         Cause::AtStopDoorsShut, 2.0,
         "Passengers are waiting: press Open doors (key O) to let them on", "O", [] {}},
        {"time short and the end far",
         [this] {
             engineOn();
             level().curTime = 0;
             level().Sec = 40;
             bus().teleport({2.0f, 0.0f, 0.0f}, math::lookRotation(-math::forward()));
         },
         Cause::TimeShort, 0.0, "Time is short: hold GAS (key W) and follow the route on the map",
         nullptr, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        store().setInt("coins", 100);
        play();
        c.stuck();
        if (c.notBefore > 0.0) {
            seconds(c.notBefore);
            EXPECT_FALSE(hintShown());
        }
        seconds(1.6);
        ASSERT_TRUE(hintShown());
        EXPECT_EQ(hints().shownCause(), c.cause);
        EXPECT_EQ(hintText(), c.text);
        bus().setDriverInput(0.0f, 0.0f, 0.0f, false);
        if (c.key) {
            c.before();
            const std::string pressed = pressKey(c.key);
            ASSERT_FALSE(pressed.empty()) << "key " << c.key << " presses a button on screen";
            EXPECT_NE(hintText().find(pressed + " (key " + c.key + ")"), std::string::npos)
                << "the hint names the button the key presses, " << pressed;
            seconds(0.1);
        } else {
            // The time hint stays a few seconds.
            seconds(6.5);
        }
        EXPECT_FALSE(hintShown()) << "the key got the bus going";
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

// With the doors open away from a stop the hint names the control that closes them, which is on
// screen wherever the bus stands, and its key.
TEST_F(CoachingHintsTest, TheDoorsOpenHintNamesTheCloseControlAndItsKey) {
    play();
    engineOn();
    level().doorOpen();
    bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
    seconds(2.6);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(hintText(),
              "The doors are open: press Close doors (key O) to close them and drive on");
    bus().setDriverInput(0.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(pressKey("O"), "Close doors");
    seconds(0.1);
    EXPECT_FALSE(Passengers_Board::ReadyToBoard);
    EXPECT_FALSE(hintShown());
}

// Whether the end is far is measured along the roads to the level's end (level 1's lies on the
// southern road, 40 m west of the crossing), with 15 seconds left: far beyond 180 m.
TEST_F(CoachingHintsTest, TimeIsShortWhenTheEndIsFarAlongTheRoads) {
    struct Case {
        const char* name;
        Vector3 at;
        float heading;  // degrees, 0 north, 90 east
        bool hinted;
    };
    const Case cases[] = {
        // 400 m south and 40 m west along the roads, though the map's centre is right here.
        {"at the map's centre", {2, 0, 0}, 180.0f, true},
        {"60 m before the end", {-100, 0, -402}, 90.0f, false},
        // 30 m past it, heading on: on to the crossing, down the pump's dead end and back.
        {"just past the end, heading on", {-10, 0, -402}, 90.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        play();
        engineOn();
        level().curTime = 0;
        level().Sec = 15;
        bus().teleport(c.at, math::euler({0.0f, c.heading, 0.0f}));
        seconds(1.0);
        EXPECT_EQ(hintShown() && hints().shownCause() == Cause::TimeShort, c.hinted);
    }
}

// A stop across the road from a bus that keeps to the right is announced before the bus gets
// there, once; a stop on the right is not. Level 10 leads south to BusStop8 on the road's east
// side, the left of a bus heading south.
TEST_F(CoachingHintsTest, AStopOnTheLeftIsAnnouncedBeforeItIsReached) {
    struct Case {
        const char* name;
        int level;
        const char* stopName;
        Vector3 at;
        float heading;
        bool announced;
    };
    const Case cases[] = {
        {"on the left, 80 m ahead", 9, "BusStop8", {-2, 0, 280}, 180.0f, true},
        {"on the left, 200 m ahead: not yet", 9, "BusStop8", {-2, 0, 395}, 180.0f, false},
        {"on the right, 80 m ahead", 0, "BusStop1", {-280, 0, -402}, 90.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        startLevel(c.level);
        level().ok();
        engineOn();
        bus().teleport(c.at, math::euler({0.0f, c.heading, 0.0f}));
        seconds(1.5);
        const ObjectiveGuide* guide = engine().findObjectOfType<ObjectiveGuide>(true);
        ASSERT_NE(guide, nullptr);
        ASSERT_EQ(guide->objective()->name(), c.stopName);
        const bool announced = hintShown() && hints().shownCause() == Cause::StopOnLeft;
        EXPECT_EQ(announced, c.announced);
        if (!c.announced) continue;
        EXPECT_EQ(hintText(),
                  "The next stop is on the left: pull up beside it and press Open doors (key O)");
        // Standing at the stop its announcement gives way; it is not made twice.
        standAt(c.stopName);
        frames(2);
        EXPECT_FALSE(hintShown() && hints().shownCause() == Cause::StopOnLeft);
        bus().teleport(c.at, math::euler({0.0f, c.heading, 0.0f}));
        seconds(2.0);
        EXPECT_FALSE(hintShown() && hints().shownCause() == Cause::StopOnLeft);
    }
}

// The manual says how to drive, board, pay the toll, refuel and win, and every control it names
// with a key is the one that key presses: a button captioned so in the scene, or the pedals.
TEST_F(CoachingHintsTest, TheManualNamesEachControlWithTheKeyThatPressesIt) {
    play();
    const std::string manual = object("ManualText").getComponent<TextLabel>()->text;
    for (const char* topic : {"Drive:", "Board:", "Toll:", "Refuel:", "Win:"})
        EXPECT_NE(manual.find(topic), std::string::npos) << topic;
    // Every "CAPTION (key K)" of the text, the caption being the words back to the last
    // "press " or the start of the mention.
    const std::string marker = " (key ";
    int named = 0;
    for (std::size_t at = manual.find(marker); at != std::string::npos;
         at = manual.find(marker, at + 1)) {
        const std::size_t end = manual.find(')', at);
        ASSERT_NE(end, std::string::npos);
        const std::string key = manual.substr(at + marker.size(), end - at - marker.size());
        std::size_t from = manual.rfind(' ', at - 1);
        const std::size_t press = manual.rfind("press ", at);
        if (press != std::string::npos && press + 6 < at && at - press < 24) from = press + 5;
        std::string caption = manual.substr(from + 1, at - from - 1);
        if (!caption.empty() && caption.front() == '(') caption.erase(0, 1);
        SCOPED_TRACE(caption + " / " + key);
        ++named;
        if (caption == "GAS" || caption == "BRAKE") {
            EXPECT_EQ(key, caption == "GAS" ? "W" : "S");
            continue;
        }
        bool pressesIt = false;
        for (const ControlKey& k : controlKeys()) {
            if (key != k.key) continue;
            for (const std::string& name : k.buttons) {
                const GameObject* o = engine().findObject(name);
                const Button* b = o ? o->getComponent<Button>() : nullptr;
                pressesIt = pressesIt || (b && b->label == caption);
            }
        }
        EXPECT_TRUE(pressesIt) << "key " << key << " presses no button captioned " << caption;
    }
    EXPECT_GE(named, 8) << "the engine, both gears, the pedals, the doors, both payments, the "
                           "pause and the manual";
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
        {"engine off", [] {}, 1.0f, Cause::EngineOff,
         "Press START (key E) to switch the engine on"},
        {"at a stop with the doors shut",
         [this] {
             engineOn();
             standAt("BusStop1");
         },
         0.5f, Cause::AtStopDoorsShut,
         "Passengers are waiting: press Open doors (key O) to let them on"},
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
    EXPECT_EQ(hintText(), "Press START (key E) to switch the engine on");
}
