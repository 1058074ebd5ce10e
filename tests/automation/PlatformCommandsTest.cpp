/*
 * Runs short automation scripts through a ScriptRunner and compares exit codes, printed lines and
 * recorded bus inputs with what the drive, teleport and ads commands and the audio and control
 * mode values should give. A script runs either in the "Yard" scene built here or in the shared
 * "Lab" test scene, which has no bus in play. InputProbe passes bus inputs out of the engine
 * through a static list, which is emptied when Yard's scenes are registered, so a test reads it
 * after its own run and before the next one. Tests that add commands build their own runner first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptOutput.h"
#include "TestScene.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

namespace {

// What the bus in play was told to do in one frame.
struct InputSample {
    // All zero is the let-go state, which the drive test compares with as InputSample{}.
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;
    // Compares the floats exactly. The drive test can rely on this because 0.5, 0.25 and -1 have
    // exact float values.
    friend bool operator==(const InputSample&, const InputSample&) = default;
};

// Records the inputs of the bus in play every frame, and carries a horn and the switches a
// script can flip through it.
class InputProbe : public Component {
    CORVEL_COMPONENT(InputProbe)

  public:
    // The names given here are the ones scripts use, as in "call InputProbe.honk" or "expect value
    // InputProbe.horn", so renaming one means changing the script texts below.
    static void reflect(ClassBuilder<InputProbe>& c) {
        c.field("horn", &InputProbe::horn)
            .op("honk", &InputProbe::honk)
            .op("muteAll", &InputProbe::muteAll)
            .op("useJoystick", &InputProbe::useJoystick)
            .op("park", &InputProbe::park);
    }
    // Static so that it outlives the probe: the run() that takes scenes destroys its runner before
    // the test looks at the samples.
    static std::vector<InputSample> samples;

    // Set by yard() once the probe exists; honk() uses it without a check.
    Ref<AudioSource> horn;

    // A frame with no active player adds nothing, so the list counts frames with a bus in play,
    // not all frames.
    void update() override {
        if (const VehicleController* bus = VehicleController::activePlayer())
            samples.push_back({bus->throttleInput(), bus->brakeInput(), bus->steerInput()});
    }
    void honk() { horn->play(); }
    // Pauses the whole audio system rather than the horn, which lets a script tell "paused" from
    // "not playing".
    void muteAll() { engine().service<AudioSystem>().setPaused(true); }
    void useJoystick() { engine().service<VehicleSettings>().setMobileControlMode(3); }
    // Hides the bus, as a level does while its cutscene plays.
    void park() { VehicleController::activePlayer()->gameObject().setActive(false); }
};

std::vector<InputSample> InputProbe::samples;

// "Yard": one bus with its engine running on open ground facing +z, a marker to teleport to,
// and the probe.
SceneSet yard() {
    SceneSet set;
    // The samples are cleared at registration, outside the scene's own builder, so loading Yard
    // again within one run would keep what was recorded so far.
    set.registerScenes = [](Engine& e, const RunOptions&) {
        InputProbe::samples.clear();
        classInfoOf<InputProbe>();
        classInfoOf<VehicleController>();
        e.registerScene("Yard", [](Engine& engine) {
            GameObject* bus = engine.createObject("Bus");
            bus->addComponent<VehicleController>()->engineRunning = true;
            GameObject* marker = engine.createObject("Marker");
            // The quarter turn makes the marker face +x instead of the bus's +z, so a bus that
            // took only the position would be caught by its next drive.
            marker->transform().setPositionAndRotation({40.0f, 0.0f, -25.0f},
                                                       math::euler({0.0f, 90.0f, 0.0f}));
            InputProbe* probe = engine.createObject("Probe")->addComponent<InputProbe>();
            probe->horn = engine.createObject("Horn")->addComponent<AudioSource>("horn");
        });
    };
    set.startScene = "Yard";
    return set;
}

// For tests that set up the runner themselves, such as by adding commands, before the script
// starts.
RunResult run(ScriptRunner& runner, const std::string& script) {
    return runCollecting(runner, script);
}

// The runner is local, so its engine is gone on return; only the RunResult and the static samples
// are left to check.
RunResult run(SceneSet scenes, const std::string& script, double frameLength = 1.0 / 60.0) {
    RunOptions options;
    options.quiet = true;
    options.frameLength = frameLength;
    ScriptRunner runner(std::move(scenes), options);
    return run(runner, script);
}

}  // namespace

TEST(PlatformCommands, DriveHoldsTheInputsForItsFramesThenLetsGo) {
    struct Case {
        double frameLength;
        const char* seconds;
        std::size_t frames;  // seconds / frame length, a part-frame counting as a whole one
    };
    // With 0.1 s frames, 0.25 s is 2.5 frames and so must hold the inputs for 3. Zero seconds must
    // hold them for none, which leaves only the frames of the "frames 2" line to sample.
    for (const Case& c : {Case{1.0 / 60.0, "0.5", 30}, Case{0.1, "0.25", 3}, Case{0.05, "0", 0}}) {
        const RunResult result = run(
            yard(),
            std::string("drive throttle 0.5 brake 0.25 steer -1 for ") + c.seconds + "\nframes 2\n",
            c.frameLength);
        ASSERT_EQ(result.exitCode, ScriptRunner::kAllPassed) << c.seconds;
        const std::vector<InputSample>& samples = InputProbe::samples;
        // Counting over the whole list catches a drive that holds one frame too many as well as
        // one that stops early.
        EXPECT_EQ(std::count(samples.begin(), samples.end(), InputSample{0.5f, 0.25f, -1.0f}),
                  static_cast<std::ptrdiff_t>(c.frames))
            << c.seconds;
        // Let go to zero: the two frames after the drive have nothing held.
        ASSERT_GE(samples.size(), 2u);
        EXPECT_EQ(samples.back(), InputSample{});
        EXPECT_EQ(samples[samples.size() - 2], InputSample{});
    }
}

TEST(PlatformCommands, DrivingMovesTheBusAndTeleportLeavesItAtRest) {
    // Speed is read straight after the teleport, then the position again a second later: a bus
    // that kept some of its motion would have drifted from 40 0 -25 by then.
    const RunResult result = run(yard(),
                                 "drive throttle 1 brake 0 steer 0 for 3\n"
                                 "expect above VehicleController.speed 10\n"
                                 "expect below VehicleController.speed 30\n"
                                 "teleport \"Marker\"\n"
                                 "expect value VehicleController.speed 0\n"
                                 "expect value \"Bus\".position 40 0 -25\n"
                                 "wait 1\n"
                                 "expect value \"Bus\".position 40 0 -25\n"
                                 // The marker faces +x, so the bus now drives along x.
                                 "drive throttle 1 brake 0 steer 0 for 2\n"
                                 "expect above VehicleController.speed 5\n"
                                 "print \"Bus\".position\n");
    // The first output line is shown on failure because a failed check prints before the final
    // print does. The empty test is needed since front() on an empty vector is undefined.
    ASSERT_EQ(result.exitCode, ScriptRunner::kAllPassed)
        << (result.lines.empty() ? "" : result.lines.front());
    // Passing checks print nothing, so the two lines are the printed position and the summary.
    ASSERT_EQ(result.lines.size(), 2u);
    // Takes the text after '=' and reads three numbers from it. If there were no '=', the whole
    // line would be parsed, x would come out as 0 and the check below would fail.
    std::istringstream position(result.lines[0].substr(result.lines[0].find('=') + 1));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    position >> x >> y >> z;
    // The bus must get more than 2 units past the marker's x of 40 while z stays put; driving
    // along its old +z heading would fail both checks.
    EXPECT_GT(x, 42.0f);
    EXPECT_NEAR(z, -25.0f, 0.01f);
}

TEST(PlatformCommands, NothingToActOnIsAFailedStepAndTheRunGoesOn) {
    // The last step expects 1/60 s of game time, a single frame. Had the failed drive still run
    // its second, 60 more frames would have been added.
    const RunResult lab = run(testscene::scenes("Lab"),
                              "drive throttle 1 brake 0 steer 0 for 1\n"
                              "teleport \"Gauge A\"\n"
                              "teleport \"Nowhere\"\n"
                              "ads complete\n"
                              "ads skip\n"
                              "expect value engine.gameTime 0.01666667\n");
    EXPECT_EQ(lab.exitCode, ScriptRunner::kCheckFailed);
    EXPECT_EQ(lab.lines, (std::vector<std::string>{
                             "FAIL line 1: drive throttle 1 brake 0 steer 0 for 1: no bus in play",
                             "FAIL line 2: teleport \"Gauge A\": no bus in play",
                             "FAIL line 3: teleport \"Nowhere\": no object named \"Nowhere\"",
                             "FAIL line 4: ads complete: no rewarded ad is shown",
                             "FAIL line 5: ads skip: no rewarded ad is shown",
                             "1 passed, 5 failed",
                         }))
        << "a drive without a bus runs no frames";

    // A bus hidden behind a cutscene is not in play.
    const RunResult parked = run(yard(),
                                 "call InputProbe.park\n"
                                 "drive throttle 1 brake 0 steer 0 for 1\n");
    EXPECT_EQ(parked.lines.front(),
              "FAIL line 2: drive throttle 1 brake 0 steer 0 for 1: no bus in play");
}

TEST(PlatformCommands, AdsReadinessAndTheEndOfARewardedAd) {
    RunOptions options;
    options.quiet = true;
    ScriptRunner runner(testscene::scenes("Lab"), options);
    std::vector<std::string> seen;
    // Declared after the runner, so the subscriptions are destroyed before it and the engine they
    // listen to.
    std::vector<AdSubscription> subscriptions;
    // show KIND: reports whether AdMob has that kind ready, and shows one when it has.
    runner.addCommand("show", [&](ScriptContext& context, const ScriptLine& line) {
        AdService& ads = context.engine().service<AdService>();
        // Subscribes on the first show line only. The script has four, and a new pair for each
        // would record one completed ad several times.
        if (subscriptions.empty()) {
            subscriptions.push_back(ads.onRewardedCompleted(
                [&seen](AdNetwork, const std::string&) { seen.push_back("completed"); }));
            subscriptions.push_back(ads.onRewardedSkipped(
                [&seen](AdNetwork, const std::string&) { seen.push_back("skipped"); }));
        }
        const AdKind kind =
            line.words[1].text == "rewarded" ? AdKind::Rewarded : AdKind::Interstitial;
        // Readiness is noted before the ad is shown, so showing it cannot affect the answer.
        seen.push_back(std::string(adKindName(kind)) + " AdMob ready " +
                       (ads.isReady(kind, AdNetwork::AdMob) ? "yes" : "no"));
        // The show call is made whatever isReady said. The script's first line takes that path
        // with no ad ready, and neither "completed" nor "skipped" follows from it.
        if (kind == AdKind::Rewarded) {
            ads.showRewarded(AdNetwork::AdMob);
        } else {
            ads.showInterstitial(AdNetwork::AdMob);
        }
    });
    const RunResult result = run(runner,
                                 "show rewarded\n"
                                 "ads ready rewarded AdMob on\n"
                                 "show rewarded\n"
                                 "ads complete\n"
                                 "ads ready rewarded AdMob on\n"
                                 "show rewarded\n"
                                 "ads skip\n"
                                 "ads ready interstitial AdMob on\n"
                                 "show interstitial\n"
                                 "ads skip\n");
    EXPECT_EQ(result.exitCode, ScriptRunner::kCheckFailed);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "rewarded AdMob ready no",
                        "rewarded AdMob ready yes",
                        "completed",  // heard before the next line runs
                        "rewarded AdMob ready yes",
                        "skipped",
                        "interstitial AdMob ready yes",
                    }));
    // The nine steps that succeed are not counted as passed, since only expect lines are; a failed
    // command does count as failed.
    EXPECT_EQ(result.lines, (std::vector<std::string>{
                                "FAIL line 10: ads skip: no rewarded ad is shown (an "
                                "interstitial is)",
                                "0 passed, 1 failed",
                            }));
}

// The horn still reads true after muteAll: a source that was started counts as playing while the
// system is paused.
TEST(PlatformCommands, AudioAndControlModeReadAsTheEngineHasThem) {
    const RunResult result = run(yard(),
                                 "expect value InputProbe.horn false\n"
                                 "expect value engine.audioPaused false\n"
                                 "expect value engine.controlMode 0\n"
                                 "call InputProbe.honk\n"
                                 "expect value InputProbe.horn true\n"
                                 "call InputProbe.muteAll\n"
                                 "expect value engine.audioPaused true\n"
                                 "expect value InputProbe.horn true\n"
                                 "call InputProbe.useJoystick\n"
                                 "expect value engine.controlMode 3\n"
                                 "print InputProbe.horn\n");
    EXPECT_EQ(result.exitCode, ScriptRunner::kAllPassed);
    // Seven is the number of expect lines; the calls and the print are left out of the count.
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"InputProbe.horn = true", "7 passed, 0 failed"}));
}

TEST(PlatformCommands, OtherCodeAddsFormsOfDrive) {
    RunOptions options;
    options.quiet = true;
    ScriptRunner runner(yard(), options);
    std::vector<std::string> targets;
    // The word after "drive" picks the form, so the target is words[2], with its quotes already
    // removed.
    runner.addCommandForm("drive", "to", [&targets](ScriptContext&, const ScriptLine& line) {
        targets.push_back(line.words[2].text);
    });
    const RunResult result = run(runner,
                                 "drive to \"Marker\"\n"
                                 "drive throttle 1 brake 0 steer 0 for 1\n"
                                 "expect above VehicleController.speed 1\n"
                                 "drive around\n");
    EXPECT_EQ(targets, (std::vector<std::string>{"Marker"}));
    EXPECT_EQ(result.exitCode, ScriptRunner::kScriptError);
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{
                  "error: line 4: expected drive throttle|to ..., not drive around"}));
}
