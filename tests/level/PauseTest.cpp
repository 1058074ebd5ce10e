#include <gtest/gtest.h>

#include <string>

#include "audio/SoundHandler.h"
#include "level/LevelFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"

using namespace corvel;

namespace {

// A level of the main scene past the hand-over, the tutorial already seen.
class Pause : public LevelFixture {
  protected:
    void play(int levelIndex = 0) { startLevel(levelIndex); }
    // The countdown as shown, "minutes:seconds".
    std::string clock() { return level().MinT->text + ":" + level().SecT->text; }
    SoundHandler& sound() { return SoundHandler::SoundInstance.require(); }
};

}  // namespace

// The countdown shows 2:60 at once (level 0 allows 3 minutes), then one second less per second of
// game time. Twenty seconds of pause in the middle change nothing.
TEST_F(Pause, PauseThenResumeNeitherLosesNorGainsASecond) {
    play();
    GameManager& gm = level();
    gm.ok();
    frames(1);
    EXPECT_EQ(clock(), "2:60");
    seconds(10.5);
    EXPECT_EQ(clock(), "2:50");

    gm.pause();
    EXPECT_DOUBLE_EQ(engine().timeScale(), 0.0);
    EXPECT_TRUE(gm.pause_panel->activeInHierarchy());
    const Vector3 parked = gm.Buses[0]->transform().position();
    seconds(20.0);
    EXPECT_EQ(clock(), "2:50");
    EXPECT_EQ(gm.curTime, 2);
    EXPECT_EQ(gm.Sec, 50);
    EXPECT_FALSE(gm.IsPaused) << "pausing works through the time scale alone";
    EXPECT_EQ(gm.Buses[0]->transform().position(), parked);

    gm.resume();
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1.0);
    EXPECT_FALSE(gm.pause_panel->activeSelf());
    seconds(10.0);
    EXPECT_EQ(clock(), "2:40") << "20.5 s of game time after the start";
    EXPECT_TRUE(noErrors());
}

TEST_F(Pause, SettingsPanelHidesTheDrivingControlsAndKeepsThePause) {
    play();
    GameManager& gm = level();
    ASSERT_TRUE(engine().findObject("PauseButton")->getComponent<Button>()->click());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 0.0);

    gm.PauseToSetting();
    EXPECT_FALSE(gm.pause_panel->activeSelf());
    EXPECT_FALSE(gm.dashCanvus->activeSelf());
    EXPECT_FALSE(gm.MapCanvus->activeSelf());
    EXPECT_TRUE(gm.seting_Panel->activeInHierarchy());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 0.0);

    gm.settingToPause();
    EXPECT_TRUE(gm.pause_panel->activeInHierarchy());
    EXPECT_TRUE(gm.dashCanvus->activeSelf());
    EXPECT_TRUE(gm.MapCanvus->activeSelf());
    EXPECT_FALSE(gm.seting_Panel->activeSelf());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 0.0);

    ASSERT_TRUE(engine().findObject("ResumeButton")->getComponent<Button>()->click());
    EXPECT_DOUBLE_EQ(engine().timeScale(), 1.0);
}

// The level starts with the music stopped and the player's choice (music on) still stored; the
// first press starts the music, the second stops it again and leaves 1 stored for the menu.
TEST_F(Pause, MusicToggleStartsThenStopsTheMusic) {
    store().setInt("MuteOnlyMusic", 0);
    play();
    GameManager& gm = level();
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 0);
    EXPECT_FALSE(gm.musicOn->activeSelf());
    EXPECT_TRUE(gm.musicOff->activeSelf());

    gm.musicCheck();
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 0);
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    EXPECT_TRUE(gm.musicOn->activeSelf());
    EXPECT_FALSE(gm.musicOff->activeSelf());

    gm.musicCheck();
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 1);
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_FALSE(gm.musicOn->activeSelf());
    EXPECT_TRUE(gm.musicOff->activeSelf());

    // A value the toggle does not know leaves everything as it is.
    store().setInt("MuteOnlyMusic", 5);
    gm.musicCheck();
    EXPECT_EQ(store().getInt("MuteOnlyMusic", -1), 5);
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_TRUE(gm.musicOff->activeSelf());
}

TEST_F(Pause, SoundToggleStoresItsStateAndClicksWhenTurnedOn) {
    struct Case {
        int stored;
        int after;
        bool click;
        bool onShown;
    };
    for (const Case& c :
         {Case{1, 0, true, true}, Case{0, 1, false, false}, Case{3, 3, false, false}}) {
        SCOPED_TRACE(c.stored);
        restart();
        store().setInt("MuteOnlySound", c.stored == 3 ? 1 : c.stored);
        play();
        GameManager& gm = level();
        // The toggle shows the stored state from the start.
        EXPECT_EQ(gm.soundOn->activeSelf(), c.stored == 0);
        EXPECT_EQ(gm.soundOff->activeSelf(), c.stored != 0);
        store().setInt("MuteOnlySound", c.stored);
        gm.SoundCheck();
        EXPECT_EQ(store().getInt("MuteOnlySound", -1), c.after);
        EXPECT_EQ(sound().clicksound->isPlaying(), c.click);
        EXPECT_EQ(gm.soundOn->activeSelf(), c.onShown);
        EXPECT_EQ(gm.soundOff->activeSelf(), !c.onShown);
    }
}
