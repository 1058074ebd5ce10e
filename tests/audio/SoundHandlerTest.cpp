/*
 * Exercises the sound handler in a running engine: a test loads a scene that holds a handler,
 * calls its operations, then looks at the sources, the audio system's record of started clips and
 * the store. The handler is reached through the static SoundInstance, and the first one stays in
 * charge when later scenes bring their own. Music, effects and all audio each have their own entry
 * in the store, and the tests check which operation writes which. Missing sources must stay silent
 * without an error line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/SoundHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"

using namespace corvel;

namespace {

// A scene holding one sound handler with every source, and one whose engine and horn sources
// are missing.
class SoundHandlerTest : public ::testing::Test {
  protected:
    // The scenes are only registered here; their builders run when a test calls load, and again on
    // each later load of the same scene.
    void SetUp() override {
        engine.registerScene("Sounds", [](Engine& e) {
            GameObject* object = e.createObject("SoundHandler");
            SoundHandler* sound = object->addComponent<SoundHandler>();
            // Each source becomes a child of the handler's object, so it is kept or removed
            // together with the handler.
            auto source = [&](const char* name, bool loop) {
                return e.createObject(name, object)->addComponent<AudioSource>(name, loop);
            };
            sound->MainMusic = source("music", true);
            sound->clicksound = source("click", false);
            sound->fail = source("fail", false);
            sound->complete = source("complete", false);
            sound->StartEngine = source("engine-start", false);
            sound->StopEngine = source("engine-stop", false);
            sound->EngineRunning = source("engine-running", true);
            sound->horn = source("horn", false);
        });
        engine.registerScene("Bare", [](Engine& e) {
            GameObject* object = e.createObject("SoundHandler");
            SoundHandler* sound = object->addComponent<SoundHandler>();
            sound->MainMusic =
                e.createObject("music", object)->addComponent<AudioSource>("music", true);
        });
        // Clips long enough to still play when they are looked at.
        for (const char* clip :
             {"click", "fail", "complete", "engine-start", "engine-stop", "horn"})
            engine.service<AudioSystem>().setClipLength(clip, 30.0);
    }

    void load(const std::string& scene) {
        engine.loadScene(scene);
        engine.runFrame(1.0 / 60.0);
        engine.runFrame(1.0 / 60.0);
    }
    SoundHandler& sound() { return SoundHandler::SoundInstance.require(); }
    // The default of -1 tells a key that was never written from a stored 0.
    int stored(const std::string& key) { return engine.store().getInt(key, -1); }
    std::size_t errorLines() {
        std::size_t n = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0 to the count.
        for (const std::string& line : engine.log().lines()) n += line.rfind("error: ", 0) == 0;
        return n;
    }

    Engine engine;
};

}  // namespace

// Two more handlers arrive after the first, one with eight sources and one with a single source.
// Had they stayed, 17 sources would be alive instead of 8.
TEST_F(SoundHandlerTest, TheFirstHandlerServesEveryLaterSceneAndKeepsItsMusic) {
    load("Sounds");
    SoundHandler* first = &sound();
    first->Startmusic();
    load("Sounds");
    load("Bare");
    EXPECT_EQ(SoundHandler::SoundInstance.get(), first);
    EXPECT_EQ(engine.liveComponents(classInfoOf<SoundHandler>()).size(), 1u);
    EXPECT_TRUE(first->gameObject().survivesLoads());
    EXPECT_TRUE(first->MainMusic->isPlaying()) << "the music plays on across loads";
    EXPECT_EQ(engine.liveComponents(classInfoOf<AudioSource>()).size(), 8u)
        << "the copies' sources went with them";
}

// Nothing plays right after the load, so only the second StopOnlyMusic halts a running track; the
// first shows that the state is stored even when the music is already silent.
TEST_F(SoundHandlerTest, MusicSwitchesStoreTheMusicState) {
    load("Sounds");
    sound().StopOnlyMusic();
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_EQ(stored("MuteOnlyMusic"), 1);
    sound().Startmusic();
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    EXPECT_EQ(stored("MuteOnlyMusic"), 0);
    sound().StopOnlyMusic();
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_EQ(stored("MuteOnlyMusic"), 1);
}

// PlayMainMenuMusic sets the volume to 0.5 and PlayGamePlayMusic to 0.02. Neither starts or stops
// the track, which is why they are tried on a silent source and then on a playing one.
TEST_F(SoundHandlerTest, MusicVolumeChangesNothingElse) {
    load("Sounds");
    sound().PlayMainMenuMusic();
    EXPECT_FLOAT_EQ(sound().MainMusic->volume(), 0.5f);
    EXPECT_FALSE(sound().MainMusic->isPlaying()) << "only the volume changes";
    sound().Startmusic();
    sound().PlayGamePlayMusic();
    EXPECT_FLOAT_EQ(sound().MainMusic->volume(), 0.02f);
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    sound().PlayMainMenuMusic();
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    EXPECT_FALSE(engine.store().hasKey("MuteOnlySound"));
}

TEST_F(SoundHandlerTest, ClickSwitchesStoreTheEffectsStateEveryTime) {
    load("Sounds");
    sound().PlayButtonSound();
    EXPECT_TRUE(sound().clicksound->isPlaying());
    EXPECT_EQ(stored("MuteOnlySound"), 0);
    // The first press has already stored 0, so the key is set to 1 by hand; otherwise the second
    // press could not show that it writes the key again.
    engine.store().setInt("MuteOnlySound", 1);
    sound().PlayButtonSound();
    EXPECT_EQ(stored("MuteOnlySound"), 0) << "stored on every press";
    sound().muteButtonSound();
    EXPECT_FALSE(sound().clicksound->isPlaying());
    EXPECT_EQ(stored("MuteOnlySound"), 1);
}

// Pausing the whole audio system differs from stopping its sources: isPlaying stays true while
// audible turns false, so unmuting brings both sounds back without their operations being called
// again.
TEST_F(SoundHandlerTest, MuteEverySoundPausesAllAudioAndStoresIt) {
    load("Sounds");
    sound().engineRunning();
    sound().HornSound();
    ASSERT_TRUE(sound().EngineRunning->audible());
    sound().MuteeverySound();
    EXPECT_TRUE(engine.service<AudioSystem>().paused());
    EXPECT_EQ(stored("MuteEveryThing"), 1);
    EXPECT_FALSE(sound().EngineRunning->audible());
    EXPECT_FALSE(sound().horn->audible());
    EXPECT_TRUE(sound().EngineRunning->isPlaying()) << "what plays is left as it is";
    sound().UnMuteEverySound();
    EXPECT_FALSE(engine.service<AudioSystem>().paused());
    EXPECT_EQ(stored("MuteEveryThing"), 0);
    EXPECT_TRUE(sound().EngineRunning->audible());
    EXPECT_TRUE(sound().horn->audible());
}

TEST_F(SoundHandlerTest, EachEffectPlaysItsOwnSource) {
    load("Sounds");
    SoundHandler& s = sound();
    struct Case {
        void (SoundHandler::*op)();
        Ref<AudioSource> SoundHandler::*source;
    };
    for (const Case c : {Case{&SoundHandler::StartEngineSound, &SoundHandler::StartEngine},
                         Case{&SoundHandler::StopEngineSound, &SoundHandler::StopEngine},
                         Case{&SoundHandler::engineRunning, &SoundHandler::EngineRunning},
                         Case{&SoundHandler::HornSound, &SoundHandler::horn},
                         Case{&SoundHandler::PlayGameFail, &SoundHandler::fail},
                         Case{&SoundHandler::PlayGameComplete, &SoundHandler::complete}}) {
        (s.*c.op)();
        // Collects each live source that plays, so a call that starts a second source as well
        // fails the count, and one that starts the wrong source fails the clip comparison.
        std::vector<std::string> playing;
        for (Component* c2 : engine.liveComponents(classInfoOf<AudioSource>()))
            if (static_cast<AudioSource*>(c2)->isPlaying())
                playing.push_back(static_cast<AudioSource*>(c2)->clip);
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_EQ(playing[0], (s.*c.source)->clip);
        // The one-shot clips last 30 seconds and engine-running loops, so without this the next
        // case would find two sources playing.
        for (Component* c2 : engine.liveComponents(classInfoOf<AudioSource>()))
            static_cast<AudioSource*>(c2)->stop();
    }
    s.engineRunning();
    s.stopEngineRunning();
    EXPECT_FALSE(s.EngineRunning->isPlaying());
}

// Only the music source is set in this scene. Calls that need the others must return without
// logging an error, and the empty record also shows that none of them starts the music instead.
TEST_F(SoundHandlerTest, EngineAndHornSoundsSkipMissingSources) {
    load("Bare");
    sound().engineRunning();
    sound().stopEngineRunning();
    sound().StartEngineSound();
    sound().StopEngineSound();
    sound().HornSound();
    sound().PlayDoorSound();
    sound().PlayCoinSound();
    sound().PlayBarrierSound();
    sound().PlayLevelComplete();
    sound().PlayLevelFailed();
    EXPECT_EQ(errorLines(), 0u);
    EXPECT_TRUE(engine.service<AudioSystem>().started().empty());
}

// The level's other sounds are effects: heard only while "MuteOnlySound" is 0 (or unset).
TEST_F(SoundHandlerTest, TheLevelsEffectsPlayOnlyWhileTheEffectsAreOn) {
    using Source = Ref<AudioSource> SoundHandler::*;
    struct Case {
        void (SoundHandler::*op)();
        Source source;
        const char* clip;
    };
    // Static, so the scene builder below can use the table without capturing it.
    static const Case cases[] = {
        {&SoundHandler::PlayDoorSound, &SoundHandler::doors, "doors"},
        {&SoundHandler::PlayCoinSound, &SoundHandler::coins, "coins"},
        {&SoundHandler::PlayBarrierSound, &SoundHandler::tollBarrier, "toll-barrier"},
        {&SoundHandler::PlayLevelComplete, &SoundHandler::levelComplete, "level-complete"},
        {&SoundHandler::PlayLevelFailed, &SoundHandler::levelFailed, "level-failed"}};
    engine.registerScene("Effects", [](Engine& e) {
        GameObject* object = e.createObject("SoundHandler");
        SoundHandler* sound = object->addComponent<SoundHandler>();
        sound->MainMusic =
            e.createObject("music", object)->addComponent<AudioSource>("music", true);
        for (const Case& c : cases)
            sound->*c.source = e.createObject(c.clip, object)->addComponent<AudioSource>(c.clip);
    });
    load("Effects");
    AudioSystem& audio = engine.service<AudioSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // Here -1 means that the key is deleted. Both 1 and 2 mute the effects, and the setting
        // changes between calls without a reload, so an operation has to go by the store's value
        // at the time of the call.
        for (const int muted : {-1, 0, 1, 2}) {
            if (muted < 0) {
                engine.store().deleteKey("MuteOnlySound");
            } else {
                engine.store().setInt("MuteOnlySound", muted);
            }
            // Leaves only this call's sound in the record, so a start from an earlier round cannot
            // count as heard.
            audio.clearRecord();
            (sound().*c.op)();
            const bool heard = !audio.started().empty();
            EXPECT_EQ(heard, muted <= 0) << "MuteOnlySound " << muted;
            if (heard) {
                EXPECT_EQ(audio.started().back().clip, c.clip);
            }
        }
    }
    EXPECT_EQ(errorLines(), 0u);
}

// Tries three switches: on a silent track only the clip name changes, on a playing one the new
// clip starts at once, and naming the clip that already plays adds no start to the record.
TEST_F(SoundHandlerTest, AMusicTrackSwitchesAtOnceOnlyWhileItPlays) {
    load("Sounds");
    AudioSystem& audio = engine.service<AudioSystem>();
    AudioSource& music = sound().MainMusic.require();
    sound().SetMusicTrack("level-music");
    EXPECT_EQ(music.clip, "level-music");
    EXPECT_FALSE(music.isPlaying()) << "a stopped track stays stopped";
    sound().Startmusic();
    // Drops the start made by Startmusic, so the single entry counted below belongs to the switch.
    audio.clearRecord();
    sound().SetMusicTrack("music");
    EXPECT_TRUE(music.isPlaying());
    ASSERT_EQ(audio.started().size(), 1u);
    EXPECT_EQ(audio.started()[0].clip, "music");
    // The same track again does not start it over.
    sound().SetMusicTrack("music");
    EXPECT_EQ(audio.started().size(), 1u);
}
