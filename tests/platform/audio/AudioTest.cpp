/*
 * Drives the audio system against a backend that only writes text, so no sound device is needed. A
 * fixture builds an engine and a bus with two sources; tests play, stop and pause them, step the
 * engine by frames of known length, and compare the sources' own state, the audio system's record
 * of started voices and the journal of backend calls. Time moves only when a test runs a frame, so
 * the end of a clip is found by counting frames. The last test builds its own engine, because it
 * needs a loaded scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

using namespace corvel;

namespace {

// Writes down what a sound device would be told.
class RecordingBackend : public AudioBackend {
  public:
    // The journal is held by reference while the audio system takes ownership of this object, so
    // the vector must stay alive as long as the backend can be called.
    explicit RecordingBackend(std::vector<std::string>& journal) : journal_(journal) {}
    void voiceStarted(const AudioVoice& v) override {
        // std::to_string prints six decimals, so a volume of 0.5 is journaled as 0.500000.
        journal_.push_back("start " + v.clip + (v.loop ? " loop" : "") + " " +
                           std::to_string(v.volume));
    }
    void voiceStopped(std::uint64_t id) override {
        journal_.push_back("stop " + std::to_string(id));
    }
    void voiceChanged(const AudioVoice& v) override {
        journal_.push_back("change " + v.clip + (v.loop ? " loop" : "") + " " +
                           std::to_string(v.volume));
    }
    void pauseChanged(bool paused) override { journal_.push_back(paused ? "pause" : "resume"); }

  private:
    std::vector<std::string>& journal_;
};

// A bus with a horn (0.5 s clip), an engine loop, and a sound handler object playing music.
struct AudioFixture {
    std::vector<std::string> journal;  // outlives the engine, whose shutdown still reports
    // Members are built from top to bottom, and the handles below are made from the engine, so it
    // must stand above them.
    Engine engine;
    AudioSystem& audio = engine.service<AudioSystem>();
    GameObject* bus = engine.createObject("Bus");
    AudioSource* horn = bus->addComponent<AudioSource>("Horn");
    AudioSource* engineLoop = bus->addComponent<AudioSource>("EngineLoop", true);

    AudioFixture() {
        audio.setClipLength("Horn", 0.5);
        audio.setBackend(std::make_unique<RecordingBackend>(journal));
        // A frame of no length gets the first frame over without using up any clip time; sounds
        // played next are recorded under frame 1.
        engine.runFrame(0.0);
    }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
};

}  // namespace

TEST(Audio, PlayAndStopAreRecordedAndReachTheBackend) {
    AudioFixture f;
    f.horn->play();
    EXPECT_TRUE(f.horn->isPlaying());
    EXPECT_FALSE(f.engineLoop->isPlaying());
    // Volume is limited to 1: 1.7 goes in and 1.0 reads back.
    f.engineLoop->setVolume(1.7f);
    EXPECT_FLOAT_EQ(f.engineLoop->volume(), 1.0f);
    f.engineLoop->setVolume(0.5f);
    f.engineLoop->play();
    f.frames(1);
    f.horn->stop();
    EXPECT_FALSE(f.horn->isPlaying());
    EXPECT_TRUE(f.engineLoop->isPlaying());

    // Stopping the horn does not remove it from the record, so both starts are still listed.
    ASSERT_EQ(f.audio.started().size(), 2u);
    EXPECT_EQ(f.audio.started()[0].clip, "Horn");
    EXPECT_EQ(f.audio.started()[0].object, "Bus");
    EXPECT_EQ(f.audio.started()[0].frame, 1u);
    EXPECT_FALSE(f.audio.started()[0].oneShot);
    EXPECT_EQ(f.audio.started()[1].clip, "EngineLoop");
    // Volumes set before play() leave no change entry; they show up in the start entry instead.
    EXPECT_EQ(f.journal, (std::vector<std::string>{"start Horn 1.000000",
                                                   "start EngineLoop loop 0.500000", "stop 1"}));
    EXPECT_TRUE(f.engineLoop->classInfo().findField("playing")->get(f.engineLoop).flag);
    EXPECT_FALSE(f.horn->classInfo().findField("playing")->get(f.horn).flag);
}

TEST(Audio, NonLoopingClipsEndAfterTheirLengthInRealTimeAndLoopsGoOn) {
    AudioFixture f;
    f.engine.setTimeScale(0.0);  // a paused game still hears its sounds end
    f.horn->play();
    f.engineLoop->play();
    f.frames(4);
    EXPECT_TRUE(f.horn->isPlaying());
    f.frames(1);
    EXPECT_FALSE(f.horn->isPlaying()) << "0.5 s clip over after five frames of 0.1 s";

    // An unregistered clip lasts one second.
    f.horn->clip = "Click";
    // The new clip name brings a new length: nine frames reach 0.9 s, the tenth reaches 1.0 s.
    f.horn->play();
    f.frames(9);
    EXPECT_TRUE(f.horn->isPlaying());
    f.frames(1);
    EXPECT_FALSE(f.horn->isPlaying());
    EXPECT_TRUE(f.engineLoop->isPlaying());

    // Switching looping off lets the loop run out at the end of its current pass.
    f.engineLoop->loop = false;
    // The loop has played 15 frames, 1.5 s, and its unregistered clip lasts 1 s, so the second
    // pass ends within these ten frames.
    f.frames(10);
    EXPECT_FALSE(f.engineLoop->isPlaying());
}

TEST(Audio, GlobalPauseSilencesEverySourceAndHoldsItsPlace) {
    AudioFixture f;
    f.horn->play();
    f.frames(2);
    f.audio.setPaused(true);
    f.engineLoop->play();  // started under the pause: set to play, not heard
    // Two seconds go by, longer than either clip, so a pause that let voices run on would have
    // ended the horn.
    f.frames(20);
    EXPECT_TRUE(f.horn->isPlaying()) << "the pause does not change what sources are set to play";
    EXPECT_FALSE(f.horn->audible());
    EXPECT_FALSE(f.engineLoop->audible());

    f.audio.setPaused(false);
    EXPECT_TRUE(f.horn->audible());
    f.frames(2);
    EXPECT_TRUE(f.horn->isPlaying());
    f.frames(1);
    EXPECT_FALSE(f.horn->isPlaying()) << "0.2 s played before the pause, 0.3 s after";
    // The final stop comes from the clip running out, as the test calls no stop().
    EXPECT_EQ(f.journal,
              (std::vector<std::string>{"start Horn 1.000000", "pause",
                                        "start EngineLoop loop 1.000000", "resume", "stop 1"}));
}

TEST(Audio, OneShotsPlayOnTopAndStopWithTheSource) {
    AudioFixture f;
    f.engineLoop->play();
    f.engineLoop->playOneShot("Horn");
    f.engineLoop->playOneShot("Horn");
    EXPECT_EQ(f.audio.voiceCount(), 3u);
    // Five frames of 0.1 s use up the 0.5 s horn clip; only the looping voice is left.
    f.frames(5);
    EXPECT_EQ(f.audio.voiceCount(), 1u) << "one-shots never loop";
    EXPECT_TRUE(f.engineLoop->isPlaying());
    EXPECT_TRUE(f.audio.started().back().oneShot);

    f.engineLoop->playOneShot("Horn");
    f.engineLoop->stop();
    EXPECT_EQ(f.audio.voiceCount(), 0u);
    EXPECT_FALSE(f.engineLoop->isPlaying());
}

TEST(Audio, HiddenOrDestroyedSourcesFallSilentAndPlayOnAwakeStartsWithTheScene) {
    Engine engine;
    engine.registerScene("Menu", [](Engine& e) {
        auto* music = e.createObject("SoundHandler")->addComponent<AudioSource>("Music", true);
        // Set after the component was added, yet it still counts, because the scene's objects wake
        // after the builder has run.
        music->playOnAwake = true;
        e.createObject("Bus")->addComponent<AudioSource>("Horn");
    });
    engine.loadScene("Menu");
    engine.runFrame(0.0);
    auto* music = engine.findObject("SoundHandler")->getComponent<AudioSource>();
    auto* horn = engine.findObject("Bus")->getComponent<AudioSource>();
    AudioSystem& audio = engine.service<AudioSystem>();
    EXPECT_TRUE(music->isPlaying());
    ASSERT_EQ(audio.started().size(), 1u);
    EXPECT_EQ(audio.started()[0].object, "SoundHandler");

    horn->play();
    engine.findObject("Bus")->setActive(false);
    EXPECT_FALSE(horn->isPlaying());
    horn->play();
    EXPECT_FALSE(horn->isPlaying()) << "a hidden source plays nothing";
    // The two are the music and the first horn; the refused play() adds no entry.
    EXPECT_EQ(audio.started().size(), 2u);

    engine.destroy(engine.findObject("SoundHandler"));
    engine.runFrame(0.1);
    engine.runFrame(0.1);
    EXPECT_EQ(audio.voiceCount(), 0u);
}
