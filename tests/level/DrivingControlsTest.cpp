/*
 * Plays a level up to the point where the bus can be driven, then works the engine, horn, gears,
 * views, reset and control schemes. The tests call the GameManager or click the scene's own
 * button, then read the result from the VehicleController, the sound sources and which objects are
 * active. Order matters: the level must be past its hand-over and ok() must have run before the
 * start button shows. After a key press or a destroyed object a frame is run before the level's
 * looks are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/SoundHandler.h"
#include "level/FuelManager.h"
#include "level/GamePlay_buttons_control.h"
#include "level/LevelFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

namespace {

// A level of the main scene with the countdown started: the bus in play, the start button shown.
class DrivingControls : public LevelFixture {
  protected:
    // startLevel() stores "isfirstgame" as 1, so ok() starts the countdown without the manual and
    // the start button shows straight away. A failed ASSERT here leaves only this helper, not the
    // calling test, because gtest's fatal checks return from the function they stand in.
    void play() {
        startLevel(0);
        level().ok();
        ASSERT_TRUE(level().mainStartBtn->activeInHierarchy());
    }
    VehicleController& bus() { return level().carController.require(); }
    int controlMode() { return engine().service<VehicleSettings>().mobileControlMode; }

    // The four engine looks, lamp on / lamp off / button on / button off.
    std::string engineLooks() {
        GameManager& gm = level();
        // One digit per object, in the order of the list below: "0101" is the engine at rest and
        // "1010" the running engine. A half-done switch gives another string, such as "1001".
        std::string looks;
        for (const auto* o :
             {&gm.EngineOnIndicator, &gm.EngineOffIndicator, &gm.EngineOnBtn, &gm.EngineOffbtn})
            looks += (*o)->activeSelf() ? '1' : '0';
        return looks;
    }
};

}  // namespace

TEST_F(DrivingControls, EngineButtonTogglesEngineSoundsAndLooksAndStartShowsWhileItIsOff) {
    play();
    GameManager& gm = level();
    SoundHandler& sound = SoundHandler::SoundInstance.require();
    ASSERT_FALSE(bus().engineRunning);
    EXPECT_EQ(engineLooks(), "0101");

    gm.startEngine();
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_EQ(engineLooks(), "1010");
    EXPECT_FALSE(gm.mainStartBtn->activeSelf());
    EXPECT_TRUE(sound.StartEngine->isPlaying());
    EXPECT_FALSE(sound.EngineRunning->isPlaying()) << "starting does not start the running loop";
    // The running loop has a call of its own, apart from the toggle. It must be playing here, or
    // the later check that stopping silences it would prove nothing.
    gm.engineRunning();
    EXPECT_TRUE(sound.EngineRunning->isPlaying());

    // Read again after a frame, so that an update bringing the button back while the engine runs
    // would be caught.
    frames(1);
    EXPECT_FALSE(gm.mainStartBtn->activeSelf()) << "running: START stays away";
    gm.startEngine();
    EXPECT_FALSE(bus().engineRunning);
    EXPECT_EQ(engineLooks(), "0101");
    EXPECT_TRUE(sound.StopEngine->isPlaying());
    EXPECT_FALSE(sound.EngineRunning->isPlaying());
    frames(1);
    EXPECT_TRUE(gm.mainStartBtn->activeInHierarchy()) << "off again: START is offered";

    // The scene's engine buttons are bound to the same toggle.
    ASSERT_TRUE(engine().findObject("EngineOffbtn")->getComponent<Button>()->click());
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_EQ(engineLooks(), "1010");
    EXPECT_TRUE(noErrors());
}

TEST_F(DrivingControls, WithoutASoundHandlerTheControlsWorkSilently) {
    play();
    GameManager& gm = level();
    engine().destroy(&SoundHandler::SoundInstance->gameObject());
    frames(1);
    ASSERT_FALSE(SoundHandler::SoundInstance);
    gm.startEngine();
    gm.engineRunning();
    gm.horn();
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_EQ(engineLooks(), "1010");
    gm.startEngine();
    EXPECT_FALSE(bus().engineRunning);
    EXPECT_TRUE(noErrors());
}

TEST_F(DrivingControls, HornSoundsTheHorn) {
    play();
    SoundHandler& sound = SoundHandler::SoundInstance.require();
    ASSERT_FALSE(sound.horn->isPlaying());
    ASSERT_TRUE(engine().findObject("HornButton")->getComponent<Button>()->click());
    EXPECT_TRUE(sound.horn->isPlaying());
}

TEST_F(DrivingControls, AnyGearButZeroSelectsReverse) {
    // Both signs must end in gear -1, so the argument is a choice between zero and the rest, not a
    // gear number. restart() replaces the engine, so references are fetched anew in each round.
    for (int gearN : {1, -1}) {
        SCOPED_TRACE(gearN);
        restart();
        play();
        GameManager& gm = level();
        ASSERT_EQ(bus().currentGear, 0) << "the bus starts in the forward gear";
        // Set by hand so that the check after Gears() can see it cleared.
        bus().NGear = true;
        gm.Gears(gearN);
        EXPECT_FALSE(gm.driveImage->activeSelf());
        EXPECT_TRUE(gm.ReverseImage->activeSelf());
        EXPECT_FALSE(bus().NGear);
        EXPECT_TRUE(bus().gearChanging()) << "the change is the vehicle's own timed routine";
        // 0.6 seconds is 36 frames of 1/60 second, enough for the timed change to finish; the new
        // gear is read only then.
        seconds(0.6);
        EXPECT_EQ(bus().currentGear, -1);
        EXPECT_FALSE(bus().gearChanging());

        gm.startEngine();
        bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
        seconds(2.0);
        EXPECT_LT(bus().forwardSpeed(), -1.0f) << "reverse drives backwards";
        // The drive input is dropped and the second input held for two seconds, so the reverse run
        // does not carry straight over into the forward half.
        bus().setDriverInput(0.0f, 1.0f, 0.0f, false);
        seconds(2.0);

        gm.Gears(0);
        EXPECT_TRUE(gm.driveImage->activeSelf());
        EXPECT_FALSE(gm.ReverseImage->activeSelf());
        seconds(0.6);
        EXPECT_EQ(bus().currentGear, 0);
        bus().setDriverInput(1.0f, 0.0f, 0.0f, false);
        seconds(2.0);
        EXPECT_GT(bus().forwardSpeed(), 1.0f);
        EXPECT_TRUE(noErrors());
    }
}

TEST_F(DrivingControls, ViewsSwapTheDashboardAndTheMirrors) {
    play();
    GameManager& gm = level();
    FuelManager& fuel = gm._fuelmanager.require();
    EXPECT_TRUE(gm.CarDashBoard->activeInHierarchy());
    EXPECT_FALSE(fuel.LeftMirror->activeSelf());

    // activeInHierarchy() also needs the parents to be active, so it is used where an object must
    // really be on show; activeSelf() reads the object's own switch.
    gm.FPSCamera();
    EXPECT_FALSE(gm.CarDashBoard->activeSelf());
    EXPECT_TRUE(fuel.LeftMirror->activeInHierarchy());
    EXPECT_TRUE(fuel.RightMirror->activeInHierarchy());

    gm.OpenDashboard();
    EXPECT_TRUE(gm.CarDashBoard->activeInHierarchy());
    EXPECT_TRUE(fuel.LeftMirror->activeSelf()) << "the dashboard toggle leaves the mirrors";
    EXPECT_TRUE(fuel.RightMirror->activeSelf());
    gm.OpenDashboard();
    EXPECT_FALSE(gm.CarDashBoard->activeSelf());

    gm.OtherCamera();
    EXPECT_TRUE(gm.CarDashBoard->activeInHierarchy());
    EXPECT_FALSE(fuel.LeftMirror->activeSelf());
    EXPECT_FALSE(fuel.RightMirror->activeSelf());

    // The view buttons of the scene reach the same operations.
    ASSERT_TRUE(engine().findObject("InsideViewButton")->getComponent<Button>()->click());
    EXPECT_FALSE(gm.CarDashBoard->activeSelf());
    ASSERT_TRUE(engine().findObject("OutsideViewButton")->getComponent<Button>()->click());
    EXPECT_TRUE(gm.CarDashBoard->activeSelf());
}

TEST_F(DrivingControls, ResetPutsATippedBusBackUpright) {
    play();
    VehicleController& vehicle = bus();
    const Vector3 start = vehicle.transform().position();
    seconds(0.5);
    // A roll of 85 degrees leaves up().y at cos 85, about 0.09, well below the 0.5 asserted next.
    // The bus is also lifted by one unit.
    vehicle.transform().setPositionAndRotation(start + Vector3(0.0f, 1.0f, 0.0f),
                                               math::euler({0.0f, 90.0f, 85.0f}));
    ASSERT_LT(vehicle.transform().up().y, 0.5f);
    level().ResetCar();
    EXPECT_TRUE(logged("ReSet car is calling"));
    // Above 0.99 means within about eight degrees of upright. Height is not compared, only x and
    // z.
    EXPECT_GT(vehicle.transform().up().y, 0.99f);
    EXPECT_NEAR(vehicle.transform().position().x, start.x, 0.5f);
    EXPECT_NEAR(vehicle.transform().position().z, start.z, 0.5f);
}

// Stored scheme at level start and the in-level choice use one mapping: steering wheel 0 -> mode
// 2, tilt 1 -> mode 1, touch screen 2 -> mode 0.
TEST_F(DrivingControls, EachControlSchemeSelectsItsModeAndIsStored) {
    const int modeOf[3] = {2, 1, 0};
    for (int scheme = 0; scheme < 3; ++scheme) {
        SCOPED_TRACE(scheme);
        restart();
        store().setInt("Controll", scheme);
        // No scheme maps to 3, so a level that failed to apply the stored scheme would leave it
        // standing and fail the check.
        engine().service<VehicleSettings>().mobileControlMode = 3;
        load("GameScene");
        EXPECT_EQ(controlMode(), modeOf[scheme]) << "applied when the level wakes";
        EXPECT_TRUE(level().controll_glow[static_cast<std::size_t>(scheme)]->activeSelf());

        // The next scheme round, 0 to 1, 1 to 2 and 2 to 0, so the click always has to change
        // something.
        const int chosen = (scheme + 1) % 3;
        // Through the settings panel's button, as the player chooses.
        level().seting_Panel->setActive(true);
        const char* names[3] = {"Controls Steering", "Controls Tilt", "Controls Buttons"};
        ASSERT_TRUE(engine().findObject(names[chosen])->getComponent<Button>()->click());
        EXPECT_EQ(controlMode(), modeOf[chosen]);
        EXPECT_EQ(store().getInt("Controll", -1), chosen);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(level().controll_glow[static_cast<std::size_t>(i)]->activeSelf(), i == chosen)
                << "glow " << i;
    }
}

TEST_F(DrivingControls, StartKeyTogglesOnlyTheActiveBusEngine) {
    // The scene is only loaded here, not run on by startLevel(), because the first key press must
    // fall inside the cutscene.
    store().setInt("isfirstgame", 1);
    load("GameScene");
    GamePlay_buttons_control& key =
        *engine().findObject("EngineKey")->getComponent<GamePlay_buttons_control>();
    key.ButtonPress("start");
    EXPECT_EQ(VehicleController::activePlayer(), nullptr)
        << "no bus is in play before the hand-over";
    EXPECT_FALSE(bus().engineRunning);

    seconds(15.1);
    level().ok();
    ASSERT_EQ(VehicleController::activePlayer(), &bus());
    // The key's word is matched exactly: a capital letter or a trailing space is enough to make it
    // do nothing.
    for (const char* other : {"Start", "stop", "", "start "}) {
        key.ButtonPress(other);
        EXPECT_FALSE(bus().engineRunning) << '"' << other << '"';
    }
    key.ButtonPress("start");
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_EQ(level().dashNote->text, "Key: engine on");
    // The key acts on the vehicle, and the level's looks are read after a frame; with
    // gm.startEngine() they change within the call.
    frames(1);
    EXPECT_EQ(engineLooks(), "1010") << "the lamps and the button follow the key";
    EXPECT_FALSE(level().mainStartBtn->activeSelf());
    ASSERT_TRUE(engine().findObject("EngineKeyButton")->getComponent<Button>()->click());
    EXPECT_FALSE(bus().engineRunning);
    EXPECT_EQ(level().dashNote->text, "Key: engine off");
    frames(1);
    EXPECT_EQ(engineLooks(), "0101");
    EXPECT_TRUE(level().mainStartBtn->activeSelf());
    EXPECT_TRUE(noErrors());
}
