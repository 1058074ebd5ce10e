/*
 * Checks the player's own settings: avatar, name, control scheme, music and sound, hints and
 * steering sensitivity. The usual pattern is to put values in the store, open the menu, compare
 * what it shows, change something through a button or widget and then read the store back. Loading
 * the scene again proves that a choice outlives the menu that made it. One test goes through a
 * level and back, since the level's settings use the same keys.
 */
#include <string>

#include "level/CoachingHints.h"
#include "level/SteeringSensitivity.h"
#include "menu/MenuFixture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/VehicleSettings.h"

using namespace corvel;

namespace {

class Profile : public MenuFixture {
  protected:
    InputField& input() { return *menu().inputField->getComponent<InputField>(); }
    // Digits are musicOn, musicOff, soundOn, soundOff. "0110" is music off with sound on.
    std::string toggles() {
        return pattern({menu().musicOn, menu().musicOff, menu().soundOn, menu().soundOff});
    }
};

}  // namespace

TEST_F(Profile, AvatarAndNameAreStoredAndComeBackAtTheNextStartUp) {
    openMenu();
    // With nothing stored, the first avatar is used and the name stays empty.
    EXPECT_EQ(menu().avatar->sprite, menu().avatars.at(0));
    EXPECT_EQ(pattern(menu().AvtarGlow), "100000");
    EXPECT_EQ(menu().name_display->text, "");

    menu().selectAvatar(2);
    EXPECT_EQ(pattern(menu().AvtarGlow), "001000");
    EXPECT_EQ(store().getInt("avatar"), 2);
    // Whatever is typed is kept byte for byte: spaces, quotes, other scripts, control bytes.
    const std::string typed = "  Zoë \"O'Brien\"\t\xE6\x97\xA5\xE6\x9C\xAC \\n ";
    press("SettingToName");
    input().type(typed);
    menu().setName();
    EXPECT_EQ(store().getString("Name"), typed);
    EXPECT_EQ(menu().User_name, typed);
    EXPECT_EQ(menu().name_display->text, typed);
    EXPECT_TRUE(shown(menu().mainSetting) || !shown(menu().settingPnl));
    EXPECT_FALSE(menu().name_panel->activeSelf());

    // A new menu is built from the store, so what matches here was really saved and not just still
    // on screen.
    load();
    EXPECT_EQ(menu().avatar->sprite, menu().avatars.at(2));
    EXPECT_EQ(pattern(menu().AvtarGlow), "001000");
    EXPECT_EQ(menu().name_display->text, typed);
    // This text is typed but never confirmed with setName. Opening the name panel must put the
    // stored name back into the field.
    input().type("something else");
    press("SettingToName");
    EXPECT_EQ(input().text, typed);
    EXPECT_NO_ERRORS();
}

TEST_F(Profile, AnEmptyNameIsStoredEmpty) {
    store().setString("Name", "Old");
    openMenu();
    press("SettingToName");
    input().type("");
    menu().setName();
    // The default tells a stored empty name from a missing key: an absent one would read
    // "missing". The old name must be gone as well.
    EXPECT_EQ(store().getString("Name", "missing"), "");
    EXPECT_EQ(menu().name_display->text, "");
    EXPECT_TRUE(menu().mainSetting->activeSelf());
}

TEST_F(Profile, AControlSchemeIsHighlightedAndStored) {
    openMenu();
    // The argument is both the index of the lit entry and the value stored under Controll.
    menu().setControlls(1);
    EXPECT_EQ(pattern(menu().controll_glow), "010");
    EXPECT_EQ(pattern(menu().controll_text), "010");
    EXPECT_EQ(store().getInt("Controll"), 1);
}

TEST_F(Profile, TheTogglesShowTheStoredStateAtStartUp) {
    struct Case {
        int music;
        int sound;
        std::string toggles;  // musicOn musicOff soundOn soundOff
        bool playing;
    };
    // Zero means on and 1 means muted. With 2, neither state is applied: the icons stay at "1010"
    // although the music is not playing.
    const Case cases[] = {{0, 0, "1010", true},
                          {1, 0, "0110", false},
                          {0, 1, "1001", true},
                          {2, 2, "1010", false}};  // other values: the scene's own state
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.sound));
        makeEngine(1);
        store().setInt("MuteOnlyMusic", c.music);
        store().setInt("MuteOnlySound", c.sound);
        openMenu();
        EXPECT_EQ(toggles(), c.toggles);
        EXPECT_EQ(sound().MainMusic->isPlaying(), c.playing);
        EXPECT_FLOAT_EQ(sound().MainMusic->volume(), 0.5f);  // the menu's music volume
        // Showing the state must not write it back, so even the 2 is still there afterwards.
        EXPECT_EQ(store().getInt("MuteOnlyMusic"), c.music);
        EXPECT_EQ(store().getInt("MuteOnlySound"), c.sound);
    }
    // A stored value outside 0 and 1: the toggles do nothing.
    press("musicBtn");
    press("soundBtn");
    EXPECT_EQ(toggles(), "1010");
    EXPECT_EQ(store().getInt("MuteOnlyMusic"), 2);
}

TEST_F(Profile, TheMusicAndSoundTogglesGoBackAndForth) {
    openMenu();
    // One name serves both directions: each press flips the stored figure between 0 and 1 and
    // swaps the two icons with it.
    press("musicBtn");
    EXPECT_FALSE(sound().MainMusic->isPlaying());
    EXPECT_EQ(store().getInt("MuteOnlyMusic"), 1);
    EXPECT_EQ(toggles(), "0110");
    press("musicBtn");
    EXPECT_TRUE(sound().MainMusic->isPlaying());
    EXPECT_EQ(store().getInt("MuteOnlyMusic"), 0);
    EXPECT_EQ(toggles(), "1010");

    press("soundBtn");
    EXPECT_EQ(store().getInt("MuteOnlySound"), 1);
    EXPECT_EQ(toggles(), "1001");
    // Muted: the dispatcher stays quiet, the toggle itself clicks as it unmutes.
    sound().clicksound->stop();
    // The dispatcher decides about its click while the sound is still muted, so the click heard
    // here comes from the toggle after it has stored 0.
    press("soundBtn");
    EXPECT_TRUE(sound().clicksound->isPlaying());
    EXPECT_EQ(store().getInt("MuteOnlySound"), 0);
    EXPECT_EQ(toggles(), "1010");
    EXPECT_NO_ERRORS();
}

// A hand-edited store costs a few error lines at start-up; the menu still takes the player to a
// level.
TEST_F(Profile, BadStoredValuesCostBoundedErrorsAndTheMenuStaysUsable) {
    struct Case {
        const char* key;
        int value;
        std::size_t maxErrors;
    };
    // Each row breaks one key, with values below or beyond its list: avatar 6 is one past the six
    // avatars, mode1Level 40 is past the 20 level buttons. The last figure is an upper limit on
    // error lines, not an exact count; coins and Controll may cost none.
    const Case cases[] = {{"CurrentBus", 12, 3}, {"CurrentBus", -1, 3}, {"avatar", -3, 2},
                          {"avatar", 6, 2},      {"mode1Level", 40, 1}, {"coins", -250, 0},
                          {"Controll", 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        makeEngine(1);
        store().setInt(c.key, c.value);
        // A name of 10 KiB is added to every row and must be shown at full length, without adding
        // to the allowed errors.
        store().setString("Name", std::string(10 * 1024, 'N'));
        openMenu();
        EXPECT_EQ(menu().name_display->text.size(), 10u * 1024u);
        press("MainToMods");
        press("Mode1ToLevel");
        EXPECT_TRUE(shown(menu().LevelPnl));
        EXPECT_TRUE(menu().LevelButtons.at(0)->interactable);
        menu().LevelBtn(0);
        seconds(1.1);
        EXPECT_TRUE(shown(menu().GunsPnl));
        // Picking the first bus replaces a bad CurrentBus. That makes the start possible after 12
        // or -1, and explains the 0 expected in the store at the end.
        menu().Gunbtn(0);
        press("GunsToGamePlay");
        // Counted before the frames that bring in the level, so the limit covers the menu alone.
        EXPECT_LE(errors().size(), c.maxErrors) << ::testing::PrintToString(errors());
        frames(2);
        EXPECT_EQ(engine().activeSceneName(), "GameScene");
        EXPECT_EQ(store().getInt("CurrentBus"), 0);
    }
}

TEST_F(Profile, TheHintsToggleShowsTheStoredStateAndStoresEachPress) {
    struct Case {
        int stored;         // -1: never set
        std::string shown;  // hintsOn hintsOff, at start-up
        int afterPress;
    };
    // Anything but 0 counts as on, as the level reads it.
    const Case cases[] = {{-1, "10", 0}, {1, "10", 0}, {0, "01", 1}, {5, "10", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        makeEngine(1);
        // For -1 the key is left out altogether, which must behave like hints switched on.
        if (c.stored >= 0) store().setInt("CoachingHints", c.stored);
        openMenu();
        // The pair reads hintsOn then hintsOff, so exactly one of them is shown.
        EXPECT_EQ(pattern({menu().hintsOn, menu().hintsOff}), c.shown);
        // Showing the state writes nothing.
        EXPECT_EQ(store().getInt("CoachingHints", -1), c.stored);
        sound().clicksound->stop();
        press("hintsBtn");
        EXPECT_TRUE(sound().clicksound->isPlaying());  // the dispatcher's click
        // A press stores the opposite of what was shown, as 0 or 1. A stored 5 shows as on, so it
        // becomes 0 and not another odd value.
        EXPECT_EQ(store().getInt("CoachingHints", -1), c.afterPress);
        EXPECT_EQ(pattern({menu().hintsOn, menu().hintsOff}), c.afterPress ? "10" : "01");
        // The stored result must give the same icons in a newly built menu.
        load();
        EXPECT_EQ(pattern({menu().hintsOn, menu().hintsOff}), c.afterPress ? "10" : "01");
        EXPECT_NO_ERRORS();
    }
}

TEST_F(Profile, EachSchemeHasItsOwnSensitivitySliderStoredWhenMoved) {
    store().setFloat("SteerSensitivity0", 0.7f);
    store().setFloat("SteerSensitivity2", 40.0f);  // hand-edited
    openMenu();
    ASSERT_EQ(menu().steerSliders.size(), 3u);
    // Looks the slider up on each call and fails if the reference is empty.
    auto slider = [&](std::size_t k) -> Slider& { return menu().steerSliders.at(k).require(); };
    EXPECT_FLOAT_EQ(slider(0).value(), 0.7f);
    EXPECT_FLOAT_EQ(slider(1).value(), 1.0f);  // never set: as made
    // The stored 40 is above the range, so the slider stands at its upper limit while the store
    // keeps 40.
    EXPECT_FLOAT_EQ(slider(2).value(), VehicleSettings::kMaxSteerSensitivity);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(slider(k).minValue, VehicleSettings::kMinSteerSensitivity);
        EXPECT_FLOAT_EQ(slider(k).maxValue, VehicleSettings::kMaxSteerSensitivity);
    }
    // Showing the values writes nothing, not even the hand-edited one.
    frames(3);
    // The default of -1 lies outside the slider's use here and shows that the key was never
    // written.
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity1", -1.0f), -1.0f);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity2", -1.0f), 40.0f);

    // A slider the player moves is stored at once, and only its own scheme's key.
    slider(1).setValue(1.6f);
    frames(1);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity1", -1.0f), 1.6f);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity0", -1.0f), 0.7f);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity2", -1.0f), 40.0f);
    // Moving the slider is what finally replaces the hand-edited 40.
    slider(2).setValue(1.2f);
    frames(1);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity2", -1.0f), 1.2f);
    // Picking a control scheme leaves every sensitivity as it is.
    menu().setControlls(2);
    frames(1);
    EXPECT_FLOAT_EQ(store().getFloat("SteerSensitivity2", -1.0f), 1.2f);
    EXPECT_NO_ERRORS();
}

// The menu and the level's settings share their stored keys: a change in one shows in the other.
TEST_F(Profile, HintsAndSensitivityChosenInTheMenuHoldInALevelAndBack) {
    openMenu();
    // Hints count as on while the key is missing, so this one press stores off, which the level
    // must show as "01".
    press("hintsBtn");
    menu().steerSliders.at(1)->setValue(1.5f);
    frames(1);

    load("GameScene");
    CoachingHints* hints = engine().findObjectOfType<CoachingHints>(true);
    SteeringSensitivity* feel = engine().findObjectOfType<SteeringSensitivity>(true);
    ASSERT_NE(hints, nullptr);
    ASSERT_NE(feel, nullptr);
    EXPECT_EQ(pattern({hints->hintsOn, hints->hintsOff}), "01");
    EXPECT_FLOAT_EQ(feel->sliders.at(1)->value(), 1.5f);
    // Slider 0 was not touched in the menu, so the level shows the default of 1.0.
    EXPECT_FLOAT_EQ(feel->sliders.at(0)->value(), 1.0f);

    // Now the other way round: hints go back on and slider 0 is moved inside the level. The menu
    // must pick up both, while the 1.5 chosen earlier for slider 1 stays.
    hints->toggleHints();
    feel->sliders.at(0)->setValue(0.6f);
    frames(1);
    load();
    EXPECT_EQ(pattern({menu().hintsOn, menu().hintsOff}), "10");
    EXPECT_FLOAT_EQ(menu().steerSliders.at(0)->value(), 0.6f);
    EXPECT_FLOAT_EQ(menu().steerSliders.at(1)->value(), 1.5f);
    EXPECT_NO_ERRORS();
}
