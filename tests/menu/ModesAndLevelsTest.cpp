/*
 * Checks how stored progress figures decide which modes and levels the menu opens, and how a
 * picked level leads through the garage into a scene. Figures go into the store before openMenu,
 * because the mode buttons take them up at start-up, not while the menu is running. The helpers
 * flatten button and lock states into texts of 1s and 0s in list order, so one comparison covers a
 * whole list.
 */
#include <string>

#include "menu/MenuFixture.h"

using namespace corvel;

namespace {

class ModesAndLevels : public MenuFixture {
  protected:
    // Which of the 20 level buttons are interactable, and which locks are shown.
    std::string open() {
        std::string flags;
        for (const auto& b : menu().LevelButtons) flags += b->interactable ? '1' : '0';
        return flags;
    }
    std::string locks() { return pattern(menu().Lock); }
    // Button states in list order, a slash, then the locks as beach, warehouse, city. "010/101"
    // means the second button is open and the second lock is hidden.
    std::string modes() {
        std::string flags;
        for (const auto& b : menu().ModeButtons) flags += b->interactable ? '1' : '0';
        return flags + "/" +
               pattern({menu().beachModeLock, menu().WarehouseModeLock, menu().cityModeLock});
    }
};

std::string ones(int n) {
    return std::string(static_cast<std::size_t>(n), '1');
}
std::string zeros(int n) {
    return std::string(static_cast<std::size_t>(n), '0');
}

}  // namespace

TEST_F(ModesAndLevels, TheLevelListFollowsTheStoredFigure) {
    struct Case {
        int mode1Level;
        std::string open;
    };
    // The figure is the highest open index, not a count: 7 opens indices 0 to 7, eight buttons.
    for (const Case& c :
         {Case{0, ones(1) + zeros(19)}, Case{7, ones(8) + zeros(12)}, Case{19, ones(20)}}) {
        SCOPED_TRACE(c.mode1Level);
        makeEngine(1);
        store().setInt("mode1Level", c.mode1Level);
        openMenu();
        press("Mode1ToLevel");
        EXPECT_EQ(menu().curMode, 1);
        EXPECT_EQ(open(), c.open);
        std::string expectedLocks = c.open;
        for (char& f : expectedLocks) f = f == '1' ? '0' : '1';
        EXPECT_EQ(locks(), expectedLocks);
        EXPECT_NO_ERRORS();
    }
    // Still on the last case's menu, where all 20 were open, so -1 has to close each of them.
    menu().LevelActive(-1);
    EXPECT_EQ(open(), zeros(20));
    EXPECT_EQ(locks(), ones(20));
}

TEST_F(ModesAndLevels, ALockableModeOpensWhenItsFigurePassesThree) {
    struct Case {
        const char* key;
        int figure;
        std::string modes;
    };
    // Three stays closed and four opens. Each row sets one key in a fresh engine, so the other two
    // modes must stay locked.
    const Case cases[] = {
        {"LevelNo", 3, "000/111"},       {"LevelNo", 4, "010/101"},
        {"Mode3LevelNo", 4, "100/011"},  {"Mode5LevelNo", 9, "001/110"},
        {"Mode5LevelNo", -2, "000/111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.figure));
        makeEngine(1);
        store().setInt(c.key, c.figure);
        openMenu();
        EXPECT_EQ(modes(), c.modes);
    }
}

TEST_F(ModesAndLevels, UnlockingAllLevelsShowsOnlyAtTheNextStartUp) {
    store().setInt("mode1Level", 2);
    openMenu();
    menu().UnLockAllLevels();
    // The new figures are stored by now, yet the buttons keep their start-up state until the scene
    // loads again.
    EXPECT_EQ(modes(), "000/111");
    EXPECT_EQ(store().getInt("LevelNo"), 19);
    EXPECT_EQ(store().getInt("HomeLevelNo"), 19);
    EXPECT_EQ(store().getInt("SetAllLevelsUnlocked"), 1);
    load();
    EXPECT_EQ(modes(), "010/101");
    press("Mode1ToLevel");
    // mode1Level is still 2, so the first mode keeps three open levels.
    EXPECT_EQ(open(), ones(3) + zeros(17));
}

TEST_F(ModesAndLevels, AnOpenedLockableModeLeadsToTheLevelListOfTheOtherScenery) {
    store().setInt("LevelNo", 19);
    openMenu();
    press("Mode1ToLevel");
    press("LevelstoMods");
    ASSERT_TRUE(engine().findObject("Mode3Button")->getComponent<Button>()->click());
    EXPECT_TRUE(shown(menu().LevelPnl));
    // The first mode had set this to 1, so 0 shows that the mode was really switched.
    EXPECT_EQ(menu().curMode, 0);
    menu().LevelBtn(0);
    seconds(1.1);
    press("GunsToGamePlay");
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "GameScene2");
}

TEST_F(ModesAndLevels, EveryLevelPickOpensTheGarageASecondLater) {
    openMenu();
    press("Mode1ToLevel");
    store().setInt("MuteOnlySound", 1);
    sound().fail->stop();
    menu().LevelBtn(2);
    EXPECT_TRUE(sound().fail->isPlaying());  // whatever the effects setting
    seconds(0.5);
    menu().LevelBtn(5);
    EXPECT_EQ(menu().curLevel, 5);
    EXPECT_EQ(pattern(menu().Glow), "00000100000000000000");
    const char* noAd = "No Ad is Available Right Now";
    // Each pick has its own one-second call: the first fires at 1.0 s, the second at 1.5 s.
    seconds(0.6);  // 1.1 s after the first pick
    EXPECT_TRUE(shown(menu().GunsPnl));
    EXPECT_EQ(logCount(noAd), 1);
    press("GunstoLevels");
    EXPECT_EQ(logCount(noAd), 2);
    seconds(0.5);  // the second pick's call opens it once more
    EXPECT_TRUE(shown(menu().GunsPnl));
    EXPECT_FALSE(shown(menu().LevelPnl));
    EXPECT_EQ(logCount(noAd), 3);
    EXPECT_NO_ERRORS();
}
