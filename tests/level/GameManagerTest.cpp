/*
 * Follows a level from its opening cutscene through the hand-over, briefing and countdown to its
 * end, and checks what each stage shows, stores and loads. Stored numbers for level, bus and
 * settings go in before the scene is loaded, since the level reads them as it starts; the tests
 * then step time and read the GameManager's public objects. The hand-over comes fifteen seconds
 * in, ok() leaves the briefing, and the countdown starts there or, in a first game, when the
 * manual is closed. The last groups feed in bad stored values and a scene with an object missing,
 * and expect the level to carry on.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "level/LevelPlay.h"
#include "passengers/DefineDes.h"
#include "platform/core/Shape.h"
#include "platform/core/Timeline.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

using Opening = LevelPlay;
using Briefing = LevelPlay;
using Countdown = LevelPlay;
using LevelEnd = LevelPlay;
using BadStore = LevelPlay;
using BadScene = LevelPlay;

// ---------------------------------------------------------------- the opening

TEST_F(Opening, EachLevelPlaysItsCutsceneWithACopyOfTheChosenBus) {
    // One stored level and bus, with the index of the cutscene that level must play.
    struct Case {
        int level;
        int bus;
        int cutscene;
    };
    // Together the rows reach all five cutscenes, with cutscene 3 reached from both level 19 and
    // level 2. The bus differs in each row, so a copy picked by level or by cutscene would show up
    // as the wrong model.
    for (const Case c : {Case{7, 0, 0}, Case{8, 1, 1}, Case{19, 3, 3}, Case{18, 4, 4},
                         Case{2, 5, 3}, Case{1, 7, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        restart();
        store().setInt("CurrentLevel", c.level);
        store().setInt("CurrentBus", c.bus);
        load("GameScene");
        GameManager& gm = level();
        // Exactly one timeline object may be active and exactly one timeline playing, both at the
        // same index.
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(gm.TimeLineObjects[k]->activeSelf(), k == c.cutscene) << k;
            EXPECT_EQ(gm.StartcutScene[k]->isPlaying(), k == c.cutscene) << k;
        }
        ASSERT_TRUE(gm.instantiatedBus);
        const Transform& parent = *gm.parentOfCutScnBuses[c.cutscene];
        EXPECT_EQ(gm.instantiatedBus->parent(), &parent.gameObject());
        EXPECT_TRUE(gm.instantiatedBus->activeInHierarchy());
        // The copy must sit exactly on its parent's spot, which the timeline object's scene
        // provides; a distance near zero covers all three axes at once.
        EXPECT_NEAR(glm::length(gm.instantiatedBus->transform().position() - parent.position()),
                    0.0f, 1e-4f);
        // A quaternion and its negative describe the same rotation, so the absolute value is
        // taken; a dot product of 1 then means equal orientation.
        EXPECT_NEAR(
            std::abs(glm::dot(gm.instantiatedBus->transform().rotation(), parent.rotation())), 1.0f,
            1e-4f);
        // The copy is of the chosen bus's model: its name and its body.
        const GameObject& model = *gm.busesModels[c.bus];
        EXPECT_EQ(gm.instantiatedBus->name(), model.name());
        const Shape* body = gm.instantiatedBus->getComponent<Shape>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->size, data().buses[c.bus].size);
        // The driven bus, the driving camera and the level UI wait for the hand-over.
        for (const auto& bus : gm.Buses) EXPECT_FALSE(bus->activeSelf());
        EXPECT_FALSE(gm.mainCamera->activeSelf());
        EXPECT_FALSE(gm.MainCanvus->activeSelf());
        EXPECT_FALSE(gm.dashCanvus->activeSelf());
        EXPECT_TRUE(noErrors());
    }
}

TEST_F(Opening, HandOverFifteenSecondsLaterPutsTheChosenBusOnTheLevelStart) {
    store().setInt("CurrentLevel", 5);
    store().setInt("CurrentBus", 2);
    load("GameScene");
    GameManager& gm = level();
    // These values are already in place while the cutscene plays: the destination, the labels and
    // the carController are set up before the hand-over, though the bus itself is still inactive.
    EXPECT_EQ(gm.curL, 5);
    EXPECT_EQ(gm.curB, 2);
    EXPECT_EQ(gm.curTime, 4);
    EXPECT_TRUE(gm.desGlow[5]->activeSelf());
    EXPECT_FALSE(gm.desGlow[4]->activeSelf());
    const RoadNavigator* navigator = engine().findObjectOfType<RoadNavigator>(true);
    ASSERT_NE(navigator, nullptr);
    EXPECT_EQ(navigator->target(), gm.DestinationPos[5]->transform().position());
    EXPECT_EQ(gm.PassengerInfotext->text, "7");
    EXPECT_EQ(gm.timerInfoText->text, "4 min");
    EXPECT_EQ(gm.minimum_pass_text->text, "7");
    EXPECT_EQ(gm.pricePerL, 2.0f);
    ASSERT_TRUE(gm.carController);
    EXPECT_EQ(&gm.carController->gameObject(), gm.Buses[2].get());
    EXPECT_TRUE(gm.carController->useFuelConsumption);
    EXPECT_FALSE(gm.carController->engineRunning);

    // load() has already run two frames, so now() is subtracted to stop at 14.9 seconds on the
    // game clock. The next 0.2 seconds then cross the hand-over at 15.
    gameSeconds(14.9 - now());
    EXPECT_FALSE(gm.Buses[2]->activeSelf()) << "still in the cutscene";
    EXPECT_TRUE(gm.TimeLineObjects[2]->activeSelf());
    gameSeconds(0.2);
    EXPECT_TRUE(gm.Buses[2]->activeInHierarchy());
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(gm.TimeLineObjects[k]->activeSelf());
        EXPECT_FALSE(gm.StartcutScene[k]->isPlaying());
    }
    EXPECT_TRUE(gm.instantiatedBus) << "the copy stays for the rest of the level";
    for (const auto& shown :
         {gm.dashCanvus, gm.MapCanvus, gm.MainCanvus, gm.mainCamera, gm.LevelInfoPanel})
        EXPECT_TRUE(shown->activeInHierarchy()) << shown->name();
    EXPECT_FALSE(gm.mainStartBtn->activeInHierarchy());
    EXPECT_EQ(gm.MinT->text, "") << "no countdown before OK";
    const LevelData& l = data().levels[5];
    const Transform& bus = gm.Buses[2]->transform();
    // The bus is live and may settle on the ground, so x and z get half a unit of room and height
    // is left out.
    EXPECT_NEAR(bus.position().x, l.start.position.x, 0.5f);
    EXPECT_NEAR(bus.position().z, l.start.position.z, 0.5f);
    EXPECT_NEAR(std::abs(glm::dot(bus.rotation(), gm.startingPos[5]->transform().rotation())), 1.0f,
                1e-3f);
    EXPECT_EQ(DefineDes::define.get(), gm.Buses[2]->getComponent<DefineDes>());
    EXPECT_TRUE(logged("No Ad is Available Right Now")) << "an interstitial is asked for";
    EXPECT_TRUE(noErrors());
}

TEST_F(Opening, TwentySecondCutsceneIsCutOffAtFifteen) {
    store().setInt("CurrentLevel", 3);  // cutscene 4, the longest
    load("GameScene");
    GameManager& gm = level();
    Timeline& cutscene = *gm.StartcutScene[4];
    // The cutscene has to be longer than fifteen seconds, or its stopping would only show that it
    // had come to its end. The time read below, close to 15.0, confirms that it was cut short.
    ASSERT_GT(cutscene.duration, 15.0);
    gameSeconds(15.1 - now());
    EXPECT_FALSE(cutscene.isPlaying());
    EXPECT_NEAR(cutscene.time(), 15.0, 0.05);
    EXPECT_FALSE(gm.TimeLineObjects[4]->activeSelf());
    EXPECT_TRUE(gm.LevelInfoPanel->activeInHierarchy());
}

// The level's silence is the level's rule, not the player's choice: the stored music setting
// stays as the player left it.
TEST_F(Opening, StartingALevelStopsTheMusicAndKeepsOneSoundHandlerAndOneAdFacade) {
    store().setInt("MuteOnlyMusic", 0);
    // Held as a Ref, because a plain reference would dangle once the scene is reloaded; the Ref
    // turns false when its controller is gone.
    const Ref<GameManager> first = &startLevel(0, 0);
    SoundHandler* sound = SoundHandler::SoundInstance.get();
    TeskAds* ads = TeskAds::_TeskAds.get();
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->MainMusic->isPlaying());
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 0);
    // Music is started by hand so that the second level has something to stop. Without this the
    // later check would pass even if the new level did nothing.
    sound->Startmusic();
    ASSERT_TRUE(sound->MainMusic->isPlaying());
    first->RetryBtn();
    frames(2);
    // A new controller (the old one is gone: its address may well be reused).
    EXPECT_FALSE(first);
    GameManager& second = level();
    EXPECT_EQ(SoundHandler::SoundInstance.get(), sound) << "the first handler survives";
    EXPECT_EQ(TeskAds::_TeskAds.get(), ads);
    // Each new scene load could bring in another handler, so live components are counted as well
    // as comparing the shared pointer.
    EXPECT_EQ(engine().liveComponents(classInfoOf<SoundHandler>()).size(), 1u);
    EXPECT_EQ(engine().liveComponents(classInfoOf<TeskAds>()).size(), 1u);
    EXPECT_FALSE(sound->MainMusic->isPlaying()) << "the new level stops the music";
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 0);
    EXPECT_FALSE(second.musicOn->activeSelf());
    EXPECT_TRUE(second.musicOff->activeSelf());
    EXPECT_TRUE(noErrors());
}

TEST_F(Opening, StoredSettingsPickTheToggleStateAndTheControlMode) {
    // Stored values on one side, the toggle state and control mode they must lead to on the other.
    struct Case {
        int muteOnlySound;
        bool soundOn;
        int controll;
        int mode;
    };
    // A mute value outside 0/1 leaves the scene's toggles as they are (sound on).
    for (const Case c : {Case{0, true, 0, 2}, Case{1, false, 1, 1}, Case{7, true, 2, 0}}) {
        SCOPED_TRACE(c.controll);
        restart();
        store().setInt("MuteOnlySound", c.muteOnlySound);
        store().setInt("Controll", c.controll);
        // A starting value that no row expects, so the mode read after loading must have been set
        // by the level.
        engine().service<VehicleSettings>().mobileControlMode = 3;
        load("GameScene");
        GameManager& gm = level();
        EXPECT_EQ(gm.soundOn->activeSelf(), c.soundOn);
        EXPECT_EQ(gm.soundOff->activeSelf(), !c.soundOn);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gm.controll_glow[i]->activeSelf(), i == c.controll) << i;
        EXPECT_EQ(engine().service<VehicleSettings>().mobileControlMode, c.mode);
    }
}

// ---------------------------------------------------------------- briefing and first game

TEST_F(Briefing, FirstGameShowsTheManualAndClosingItStartsTheCountdownOnce) {
    GameManager& gm = startLevel(0, 0, "GameScene", /*firstGame=*/true);
    ASSERT_TRUE(gm.Is1stGame);
    gm.ok();
    EXPECT_FALSE(gm.LevelInfoPanel->activeSelf());
    EXPECT_TRUE(gm.UserManual->activeInHierarchy());
    EXPECT_FALSE(gm.mainStartBtn->activeSelf());
    // Two seconds would be enough for the label to change if ok() had started the countdown behind
    // the manual.
    gameSeconds(2.0);
    EXPECT_EQ(gm.SecT->text, "") << "no countdown while the manual is up";

    gm.UserManualButton();
    EXPECT_FALSE(gm.UserManual->activeSelf());
    EXPECT_TRUE(gm.mainStartBtn->activeInHierarchy());
    // The level has three minutes. The first minute is taken off at once and shown as sixty
    // seconds, so the labels read 2 and 60, not 3 and 0.
    EXPECT_EQ(gm.MinT->text, "2");
    EXPECT_EQ(gm.SecT->text, "60");

    // Opening and closing it again only shows and hides it.
    gm.UserManualButton();
    EXPECT_TRUE(gm.UserManual->activeSelf());
    gm.UserManualButton();
    EXPECT_FALSE(gm.UserManual->activeSelf());
    EXPECT_EQ(gm.SecT->text, "60");
    // If the second closing had started another countdown, the label would be lower than 57 after
    // three seconds.
    gameSeconds(3.0);
    EXPECT_EQ(gm.SecT->text, "57") << "one countdown, one second a second";
    EXPECT_EQ(store().getInt("isfirstgame", 0), 0)
        << "the manual alone does not end the first game";
}

TEST_F(Briefing, LaterGamesStartTheCountdownAtOk) {
    GameManager& gm = startLevel(0, 0);
    ASSERT_FALSE(gm.Is1stGame);
    gm.ok();
    EXPECT_FALSE(gm.LevelInfoPanel->activeSelf());
    EXPECT_FALSE(gm.UserManual->activeSelf());
    EXPECT_TRUE(gm.mainStartBtn->activeInHierarchy());
    EXPECT_EQ(gm.MinT->text, "2");
    EXPECT_EQ(gm.SecT->text, "60");
}

TEST_F(Briefing, PassengerTutorialRunsOnceInTheFirstGameAfterTheBriefing) {
    GameManager& gm = startLevel(0, 0, "GameScene", /*firstGame=*/true);
    // Called too early on purpose: with the information panel still up the call must do nothing
    // and must not use up the first game.
    gm.StartPassengerTutorial();
    EXPECT_FALSE(gm.DoorAnim->activeSelf()) << "not while the information panel is up";
    EXPECT_TRUE(gm.Is1stGame);
    gm.ok();
    gm.UserManualButton();
    Rigidbody& body = gm.carController->rigidbody();
    // The bus is given a speed so that the tutorial's stop can be seen; a bus at rest would pass
    // the zero check anyway.
    body.velocity = {0.0f, 0.0f, 5.0f};
    gm.StartPassengerTutorial();
    EXPECT_FALSE(gm.carController->canControl);
    EXPECT_EQ(body.velocity, Vector3(0.0f));
    EXPECT_TRUE(gm.DoorAnim->activeInHierarchy());
    EXPECT_EQ(store().getInt("isfirstgame", 0), 1);
    EXPECT_FALSE(gm.Is1stGame);

    // The next level is no first game: no manual at OK, no tutorial.
    gm.RetryBtn();
    // The reload is carried out by the frames, after which every reference into the old scene is
    // dead. The new level then needs its own fifteen seconds to reach the hand-over.
    frames(2);
    gameSeconds(15.1);
    GameManager& next = level();
    EXPECT_FALSE(next.Is1stGame);
    next.ok();
    EXPECT_FALSE(next.UserManual->activeSelf());
    next.StartPassengerTutorial();
    EXPECT_FALSE(next.DoorAnim->activeSelf());
    EXPECT_TRUE(next.carController->canControl);
}

// ---------------------------------------------------------------- the countdown

// The minute and second labels of one tick, and its game time after OK.
struct Tick {
    // Labels are kept as text, just as shown; the time counts from the moment ok() was called.
    std::string minutes;
    std::string seconds;
    double at;
};

TEST_F(Countdown, OneMinuteShowsZeroSixtyThenCountsDownAndTimesOutAtSixtySeconds) {
    GameManager& gm = startLevel(0, 1);
    // Both the level's table entry and the value already taken from it are set to one minute. This
    // must happen before ok(), which starts the countdown.
    gm.LevelTimes[0] = 1;
    gm.curTime = 1;
    // With a rewarded ad ready, failing the level must put one on screen, which the overlay checks
    // at the end look for.
    ads().setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
    const double okAt = now();
    gm.ok();
    std::vector<Tick> ticks{{gm.MinT->text, gm.SecT->text, 0.0}};
    // Seventy seconds is a limit for a countdown that never ends; the size check below then
    // reports it instead of the loop hanging.
    while (!gm.IsGameFail && now() - okAt < 70.0) {
        frames(1);
        // A tick is recorded only when a label differs from the last one recorded, so the list
        // holds changes and not frames.
        if (gm.SecT->text != ticks.back().seconds || gm.MinT->text != ticks.back().minutes)
            ticks.push_back({gm.MinT->text, gm.SecT->text, now() - okAt});
    }
    // "60" at the start, then 59 down to 1, then "0" at the end: 1 + 59 + 1 = 61 entries.
    ASSERT_EQ(ticks.size(), 61u);
    EXPECT_EQ(ticks[0].minutes, "0");
    EXPECT_EQ(ticks[0].seconds, "60");
    for (int s = 1; s <= 59; ++s) {
        EXPECT_EQ(ticks[s].minutes, "0");
        EXPECT_EQ(ticks[s].seconds, std::to_string(60 - s));
        // A label can change only when a frame runs, so 0.02 seconds leaves room for one frame of
        // 1/60 second, about 0.017.
        EXPECT_NEAR(ticks[s].at, s, 0.02);
    }
    EXPECT_EQ(ticks[60].seconds, "0");
    EXPECT_NEAR(ticks[60].at, 60.0, 0.02) << "time is up sixty seconds of game time after OK";
    EXPECT_EQ(gm.FailReasonText->text, "Time Out");
    EXPECT_TRUE(gm.FailPanel->activeInHierarchy());
    EXPECT_FALSE(gm.GamePlayCanvus->activeSelf());
    EXPECT_TRUE(gm.GameCompleted);
    EXPECT_EQ(engine().timeScale(), 0.0);
    EXPECT_TRUE(logged("game fail"));
    EXPECT_TRUE(logged("Game Fail"));
    EXPECT_TRUE(logged("Showing Facebook Rewarded ad"));
    ASSERT_TRUE(ads().currentOverlay().has_value());
    EXPECT_EQ(ads().currentOverlay()->kind, AdKind::Rewarded);
    EXPECT_EQ(store().hasKey("mode1Level"), false) << "failure stores nothing";
}

TEST_F(Countdown, MinutesRollOverAtSixty) {
    GameManager& gm = startLevel(0, 0);  // three minutes
    gm.ok();
    EXPECT_EQ(gm.MinT->text, "2");
    EXPECT_EQ(gm.SecT->text, "60");
    // Stopping on half seconds keeps the reads away from the ticks. At 59.5 the label has dropped
    // 59 times to 1; at 60.5 the next minute shows 1 and 60; at 61.5 it shows 59.
    gameSeconds(59.5);
    EXPECT_EQ(gm.SecT->text, "1");
    gameSeconds(1.0);
    EXPECT_EQ(gm.MinT->text, "1");
    EXPECT_EQ(gm.SecT->text, "60");
    gameSeconds(1.0);
    EXPECT_EQ(gm.SecT->text, "59");
}

TEST_F(Countdown, PauseHoldsIt) {
    GameManager& gm = startLevel(0, 0);
    gm.ok();
    gameSeconds(2.5);
    ASSERT_EQ(gm.SecT->text, "58");
    gm.pause();
    ASSERT_EQ(engine().timeScale(), 0.0);
    // seconds() runs a fixed number of frames, 600 here, whatever the time scale is, so frames go
    // by while game time stands still.
    seconds(10.0);
    EXPECT_EQ(gm.SecT->text, "58");
    gm.resume();
    // 2.5 seconds before the pause and 1.0 after it make 3.5, so three ticks in all and the label
    // at 57.
    gameSeconds(1.0);
    EXPECT_EQ(gm.SecT->text, "57");
}

// ---------------------------------------------------------------- end of the level

TEST_F(LevelEnd, SuccessRaisesMode1LevelOnlyForTheNewestLevelOfTheFirstMode) {
    // The scene and level played, the progress stored beforehand, and the progress expected after
    // success.
    struct Case {
        const char* scene;
        int level;
        int mode1Level;
        int expected;
    };
    // Progress rises by one only when the played level equals the stored one in GameScene: 18
    // becomes 19 and 3 becomes 4. Replaying level 3 with 7 stored changes nothing, and 19 is the
    // ceiling. In the other two scenes equal numbers are left alone.
    for (const Case c : {Case{"GameScene", 18, 18, 19}, Case{"GameScene", 3, 3, 4},
                         Case{"GameScene", 3, 7, 7}, Case{"GameScene", 19, 19, 19},
                         Case{"GameScene2", 4, 4, 4}, Case{"GameScene1", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.scene) + " level " + std::to_string(c.level));
        restart();
        store().setInt("mode1Level", c.mode1Level);
        GameManager& gm = startLevel(c.level, 2, c.scene);
        // Distinct totals, so that the passenger and toll labels cannot be swapped without a check
        // failing.
        gm.totalPas = 9;
        gm.tollPaid = 40;
        gm.GameSuccessfull();
        EXPECT_EQ(store().getInt("mode1Level", -1), c.expected);
        EXPECT_TRUE(logged("game success"));
        EXPECT_FALSE(gm.Buses[2]->activeSelf());
        EXPECT_FALSE(gm.GamePlayCanvus->activeSelf());
        EXPECT_TRUE(gm.gameComPanel->activeInHierarchy());
        EXPECT_TRUE(gm.GameCompleted);
        EXPECT_EQ(gm.endPassText->text, "9");
        EXPECT_EQ(gm.EndTollText->text, "40");
        EXPECT_EQ(engine().timeScale(), 1.0);
    }
}

TEST_F(LevelEnd, NextLevelStoresTheNextLevelAndLoadsTheFirstModeScene) {
    GameManager& gm = startLevel(4, 0, "GameScene2");
    gm.nextLevelBtn();
    EXPECT_FALSE(gm.desGlow[4]->activeSelf());
    EXPECT_EQ(store().getInt("CurrentLevel", -1), 5);
    // The level number is stored by the call itself, but the scene change needs frames to be run.
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "GameScene");
    EXPECT_EQ(level().curL, 5);

    restart();
    // The last level still switches its glow off, but the stored level stays at 19 and no load is
    // queued.
    GameManager& last = startLevel(19, 0);
    last.nextLevelBtn();
    EXPECT_FALSE(last.desGlow[19]->activeSelf());
    EXPECT_EQ(store().getInt("CurrentLevel", -1), 19);
    EXPECT_FALSE(engine().loadPending()) << "level 19 has no next level";
}

TEST_F(LevelEnd, RetryReloadsTheRunningSceneAndHomeLandsInTheMenu) {
    const Ref<GameManager> failed = &startLevel(6, 3, "GameScene2");
    failed->GameFail();
    // Failing sets the time scale to 0. The buttons must work in that state, and the new scene
    // must set the scale back to 1, or it would start frozen.
    ASSERT_EQ(engine().timeScale(), 0.0);
    GameObject* retry = engine().findObject("FailRetryButton");
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(retry->getComponent<Button>()->click());
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "GameScene2");
    EXPECT_FALSE(failed) << "a new controller, the failed one gone";
    EXPECT_EQ(level().curL, 6);
    EXPECT_FALSE(level().IsGameFail);
    EXPECT_EQ(engine().timeScale(), 1.0) << "the new scene runs again";
    EXPECT_TRUE(noErrors());

    // The retried level has to pass its own hand-over before it is failed again for the way home.
    gameSeconds(15.1);
    level().GameFail();
    GameObject* home = engine().findObject("FailHomeButton");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->getComponent<Button>()->click());
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "CorvelMainMenu");
    EXPECT_FALSE(GameManager::gameInstance);
    EXPECT_EQ(engine().timeScale(), 1.0) << "the menu runs again after the failed level";
    EXPECT_TRUE(noErrors());
}

// ---------------------------------------------------------------- a store the game never wrote

TEST_F(BadStore, LevelOutOfRangePlaysNoCutsceneAndStillHandsOver) {
    // The highest level is 19, so 25 has no entry. Errors are expected here, unlike in the tests
    // that end with noErrors().
    store().setInt("CurrentLevel", 25);
    store().setInt("CurrentBus", 1);
    load("GameScene");
    GameManager& gm = level();
    EXPECT_FALSE(errors().empty());
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(gm.TimeLineObjects[k]->activeSelf());
    EXPECT_FALSE(gm.instantiatedBus);
    gameSeconds(15.1 - now());
    EXPECT_TRUE(gm.Buses[1]->activeInHierarchy());
    EXPECT_TRUE(gm.MainCanvus->activeInHierarchy());
    EXPECT_TRUE(gm.mainCamera->activeInHierarchy());
}

TEST_F(BadStore, BusOutOfRangeMakesNoCopyAndStillHandsOver) {
    store().setInt("CurrentLevel", 2);
    store().setInt("CurrentBus", -1);
    // Marks the first game as done, so ok() below goes straight to the countdown instead of the
    // manual.
    store().setInt("isfirstgame", 1);
    load("GameScene");
    GameManager& gm = level();
    EXPECT_FALSE(errors().empty());
    // Level 2 still maps to cutscene 3, as in the table of the first test; only the copy of the
    // bus is left out.
    EXPECT_TRUE(gm.TimeLineObjects[3]->activeSelf()) << "the cutscene plays without a bus";
    EXPECT_FALSE(gm.instantiatedBus);
    gameSeconds(15.1 - now());
    EXPECT_FALSE(gm.TimeLineObjects[3]->activeSelf());
    for (const auto& shown :
         {gm.dashCanvus, gm.MapCanvus, gm.MainCanvus, gm.mainCamera, gm.LevelInfoPanel})
        EXPECT_TRUE(shown->activeInHierarchy()) << shown->name();
    gm.ok();
    EXPECT_EQ(gm.SecT->text, "60") << "the countdown still runs";
    // More than fifteen seconds of frames have run by now, so an error repeated in each of them
    // would be far past this limit.
    EXPECT_LT(errors().size(), 12u) << "a bad bus costs a few lines, not one a frame";
}

// ---------------------------------------------------------------- a scene with a piece gone

TEST_F(BadScene, PressOnAMissingPanelCostsOneLineThatNamesTheField) {
    GameManager& gm = startLevel(0);
    engine().destroy(gm.pause_panel.get());
    // The frame lets the removal take effect. The log is cleared after it, so that only lines
    // caused by the press are compared.
    frames(1);
    engine().log().clear();
    ASSERT_FALSE(engine().findObject("PauseButton")->getComponent<Button>()->click());
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "error: GameManager.pause: missing reference GameManager.pause_panel"});
    // The error count stays at 1 after ok() and another frame: the failed press neither repeats
    // its error nor blocks the next operation.
    gm.ok();
    frames(1);
    EXPECT_EQ(errors().size(), 1u) << "the level goes on";
}
