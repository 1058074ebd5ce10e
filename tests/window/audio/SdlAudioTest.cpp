#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/SoundHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "window/audio/ClipSynth.h"
#include "window/audio/Measure.h"
#include "window/audio/SdlAudio.h"

using namespace corvel;

namespace {

// SDL's disk driver writes what the device would play to a file, in real time, as mono floats
// (the format the backend asks for).
class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file = std::filesystem::temp_directory_path() /
               ("corvel-audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(file); }

    // Plays a run of the sound handler's scene for about seconds of real time after setup, with
    // the bus (when moving is given) at that speed, and returns what the device wrote.
    std::vector<float> play(const std::function<void(SoundHandler&)>& setup, double seconds,
                            float busKmh = -1.0f, float throttle = 0.0f) {
        {
            Engine engine;
            SoundHandler* sound = nullptr;
            engine.registerScene("Sounds", [&](Engine& e) {
                GameObject* object = e.createObject("SoundHandler");
                sound = object->addComponent<SoundHandler>();
                auto source = [&](const char* name, const char* clip, bool loop) {
                    return e.createObject(name, object)->addComponent<AudioSource>(clip, loop);
                };
                sound->MainMusic = source("MainMusic", "music", true);
                sound->clicksound = source("clicksound", "click", false);
                sound->StartEngine = source("StartEngine", "engine-start", false);
                sound->EngineRunning = source("EngineRunning", "engine-running", true);
                sound->horn = source("horn", "horn", false);
                if (busKmh < 0.0f) return;
                VehicleController* bus = e.createObject("bus")->addComponent<VehicleController>();
                bus->engineRunning = true;
                bus->setDriverInput(throttle, 0.0f, 0.0f, false);
                vehicle = bus;
            });
            EXPECT_TRUE(installSdlAudio(engine));
            engine.loadScene("Sounds");
            engine.runFrame(0.0);
            setup(*sound);
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(static_cast<int>(seconds * 1000));
            while (std::chrono::steady_clock::now() < until) {
                if (VehicleController* bus = vehicle.get())
                    bus->rigidbody().velocity =
                        bus->gameObject().transform().forward() * (busKmh / 3.6f);
                engine.runFrame(1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }  // the engine goes, and with it the device, which closes the file
        std::ifstream in(file, std::ios::binary);
        std::vector<float> samples;
        float s = 0.0f;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
        return samples;
    }

    // The second half of a recording: past the device's start and any eased change.
    static std::vector<float> tail(const std::vector<float>& s) {
        return {s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), s.end()};
    }

    std::filesystem::path file;
    Ref<VehicleController> vehicle;
};

}  // namespace

TEST_F(SdlAudioTest, HornAndEngineAreHeardAndThePauseAndTheMuteSilenceThem) {
    const std::vector<float> quiet = play([](SoundHandler&) {}, 0.3);
    ASSERT_GT(quiet.size(), 4000u) << "the disk driver wrote nothing";
    EXPECT_LT(measure::rms(quiet), 1e-6);

    EXPECT_GT(measure::rms(play([](SoundHandler& s) { s.HornSound(); }, 0.4)), 0.05);
    EXPECT_GT(measure::rms(tail(play([](SoundHandler& s) { s.engineRunning(); }, 0.6))), 0.05);

    // The global pause: the horn and the engine are silent while it is on.
    EXPECT_LT(measure::rms(play(
                  [](SoundHandler& s) {
                      s.MuteeverySound();
                      s.HornSound();
                      s.engineRunning();
                  },
                  0.4)),
              1e-6);
    // Switched off again, they are heard.
    EXPECT_GT(measure::rms(tail(play(
                  [](SoundHandler& s) {
                      s.MuteeverySound();
                      s.engineRunning();
                      s.UnMuteEverySound();
                  },
                  0.6))),
              0.05);
    // The music and the click: muted through the settings, nothing is heard.
    EXPECT_GT(measure::rms(tail(play([](SoundHandler& s) { s.Startmusic(); }, 0.6))), 0.02);
    EXPECT_LT(measure::rms(tail(play(
                  [](SoundHandler& s) {
                      s.Startmusic();
                      s.StopOnlyMusic();
                      s.PlayButtonSound();
                      s.muteButtonSound();
                  },
                  0.4))),
              1e-6);
}

TEST_F(SdlAudioTest, RunningEngineRisesInPitchWithTheBusSpeed) {
    auto engineAt = [&](float kmh) {
        return tail(play([](SoundHandler& s) { s.engineRunning(); }, 0.8, kmh, 0.3f));
    };
    const double idle = measure::fundamental(engineAt(0.0f));
    const double town = measure::fundamental(engineAt(40.0f));
    const double fast = measure::fundamental(engineAt(80.0f));
    EXPECT_GT(town, idle * 1.4);
    EXPECT_GT(fast, town * 1.2);
}

// Waiting for the device or not (as play does, so its first frame comes at once), a run without
// one logs the one line, in the frame that finds out at the latest, and stays silent but timed.
TEST(SdlAudioNoDevice, PlaysSilentWithOneLogLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "installSdlAudio" : "startSdlAudio");
        Engine engine;
        engine.log().setKeepLines(true);
        auto lines = [&] {
            int n = 0;
            for (const std::string& line : engine.log().lines())
                n += line.rfind("audio: no sound device", 0) == 0;
            return n;
        };
        if (waits) {
            EXPECT_FALSE(installSdlAudio(engine));
            EXPECT_EQ(lines(), 1);
        } else {
            startSdlAudio(engine);
            for (int i = 0; i < 500 && lines() == 0; ++i) {
                engine.runFrame(1.0 / 60.0);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        // The audio system still keeps time: a horn started without a device ends with its clip.
        GameObject* object = engine.createObject("horn");
        AudioSource* horn = object->addComponent<AudioSource>("horn", false);
        engine.runFrame(0.0);
        horn->play();
        EXPECT_TRUE(horn->isPlaying());
        for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60.0);
        EXPECT_FALSE(horn->isPlaying());
        EXPECT_EQ(lines(), 1);
        EXPECT_EQ(engine.service<AudioSystem>().backend(), nullptr);
    }
}

// The ALSA driver with no card behind its default device: alsa-lib's own lines ("ALSA lib
// confmisc.c:...: cannot find card ...") stay off the terminal, and the game's one log line says
// it plays without sound. The configuration is the test's own (a default device on a card no
// machine has), so the machine's sound hardware and settings do not matter.
TEST(SdlAudioNoDevice, AlsaWithoutACardPrintsOnlyTheGamesLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvel-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path config = dir / "asound.conf";
    std::ofstream(config)
        << "pcm.!default { type hw card { @func card_inum card CorvelNoSuchCard } }\n";
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);

    // What the process writes to its standard error while the audio opens.
    const std::filesystem::path errFile = dir / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(err, 0);
    ::dup2(err, 2);
    ::close(err);
    Engine engine;
    engine.log().setKeepLines(true);
    const bool opened = installSdlAudio(engine);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::unsetenv("ALSA_CONFIG_PATH");
    std::ifstream in(errFile);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(dir);

    EXPECT_FALSE(opened);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    std::vector<std::string> said;
    for (const std::string& line : engine.log().lines())
        if (line.rfind("audio: ", 0) == 0) said.push_back(line);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("audio: no sound device (ALSA: ", 0), 0u) << said[0];
    EXPECT_TRUE(said[0].ends_with("; the game plays without sound")) << said[0];
}
