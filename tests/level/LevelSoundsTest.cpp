#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundHandler.h"
#include "level/StopPlay.h"
#include "level/ToolPlaza.h"
#include "passengers/DefineDes.h"
#include "platform/audio/AudioSystem.h"

using namespace corvel;

namespace {

// The sounds a level plays beside the engine's, read from the audio system's record of every
// clip started.
class LevelSounds : public StopPlay {
  protected:
    AudioSystem& audio() { return engine().service<AudioSystem>(); }
    SoundHandler& sound() { return SoundHandler::SoundInstance.require(); }
    // The clips started since the last call, in order.
    std::vector<std::string> heard() {
        std::vector<std::string> clips;
        for (const AudioPlayRecord& r : audio().started()) clips.push_back(r.clip);
        audio().clearRecord();
        return clips;
    }
    using Clips = std::vector<std::string>;
};

}  // namespace

TEST_F(LevelSounds, DoorsAreHeardOpeningAndClosingButNotWhenTheBusIsFull) {
    GameManager& gm = startLevel(0);
    heard();
    gm.doorOpen();
    EXPECT_EQ(heard(), Clips{"doors"});
    gm.doorOpen();
    EXPECT_EQ(heard(), Clips{"doors"});
    // Full: the doors stay shut, and silent.
    gm.totalPas = DefineDes::define->Passlimit;
    gm.doorOpen();
    EXPECT_EQ(heard(), Clips{});
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelSounds, PayingTheTollRingsTheCoinsAndTheBarrierIsHeardEachTimeItMoves) {
    store().setInt("coins", 100);
    GameManager& gm = startLevel(7, 0);  // the level whose route crosses the toll plaza
    teleportTo("TollEntry");
    heard();
    gm.payTool();
    EXPECT_EQ(heard(), (Clips{"coins", "toll-barrier"}));
    // Through the entry again: the arm comes down behind the bus.
    driveAway();
    heard();
    teleportTo("TollEntry");
    EXPECT_EQ(heard(), Clips{"toll-barrier"});
    // A refused payment is silent.
    store().setInt("coins", 10);
    gm.payTool();
    EXPECT_EQ(heard(), Clips{});
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelSounds, FuelPaidInCoinsRingsAndAFreeFillDoesNot) {
    GameManager& gm = startLevel(0);
    store().setInt("coins", 100);
    gm.carController->fuelTank = 40.0f;
    gm.Petrol_pump_Panel->setActive(true);
    gm.addAutoFuel(10);
    heard();
    gm.payForFuel();
    EXPECT_EQ(heard(), Clips{"coins"});
    gm.Petrol_pump_Panel->setActive(true);
    gm.FillFuelThroughAd();
    EXPECT_EQ(heard(), Clips{});
    // Too dear: refused, silent.
    store().setInt("coins", 0);
    gm.addAutoFuel(5);
    gm.payForFuel();
    EXPECT_EQ(heard(), Clips{});
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelSounds, AWonLevelRingsInTheFareWithItsJingleAndALostOneHasItsOwn) {
    GameManager& gm = startLevel(3, 1);
    gm.totalPas = 5;
    ASSERT_TRUE(runIntoArrival());
    heard();
    gameSeconds(12.1);
    EXPECT_EQ(heard(), (Clips{"coins", "level-complete"}));
    // The doubled reward rings the coins again.
    gm.DoubleReward();
    EXPECT_EQ(heard(), Clips{"coins"});

    restart();
    GameManager& lost = startLevel(3, 1);
    lost.totalPas = 0;
    lost.startEngine();
    heard();
    ASSERT_TRUE(runIntoArrival());
    EXPECT_EQ(heard(), Clips{"level-failed"});
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelSounds, WithTheEffectsMutedNoneOfTheseSoundsPlays) {
    store().setInt("MuteOnlySound", 1);
    store().setInt("coins", 100);
    GameManager& gm = startLevel(7, 0);
    teleportTo("TollEntry");
    heard();
    gm.payTool();
    gm.doorOpen();
    gm.doorOpen();
    gm.GameFail();
    EXPECT_EQ(heard(), Clips{});
    EXPECT_TRUE(noErrors());
}

// The music of a level is its own loop: the level starts it stopped, as always, and the music
// toggle plays the level's track; back in the menu the menu's track plays again.
TEST_F(LevelSounds, ALevelPlaysItsOwnMusicTrackAndTheMenuItsOwn) {
    store().setInt("Status", 1);
    load("CorvelMainMenu");
    EXPECT_EQ(sound().MainMusic->clip, "music");
    EXPECT_TRUE(sound().MainMusic->isPlaying());

    GameManager& gm = startLevel(0);
    EXPECT_EQ(sound().MainMusic->clip, "level-music");
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    heard();
    gm.musicCheck();
    EXPECT_EQ(heard(), Clips{"level-music"});

    // A track that plays switches at once.
    gm.HomeBtn();
    frames(2);
    EXPECT_EQ(sound().MainMusic->clip, "music");
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    for (const AudioPlayRecord& r : audio().started()) EXPECT_NE(r.clip, "level-music");
    EXPECT_TRUE(noErrors());
}
