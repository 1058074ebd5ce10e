/*
 * Drives the menu by button names and checks which panels show, which scene loads and what is
 * stored or logged on the way. Most tests open the menu with a confirmed profile, press names
 * through the dispatcher and compare the panel flags as one text. Scene loads and delayed calls
 * need frames to run before their result can be checked. The last tests cover the free drive menu,
 * which has a dispatcher of its own, and the accessory tabs, whose objects are built inside the
 * test.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "level/GameManager.h"
#include "menu/Main_menu.h"
#include "menu/MenuFixture.h"
#include "platform/ads/AdService.h"
#include "platform/core/Random.h"
#include "platform/ui/Button.h"

using namespace corvel;

namespace {

class Navigation : public MenuFixture {
  protected:
    // The shown flags of every panel the dispatcher moves between.
    std::string panels() {
        CorvelMainMenu& m = menu();
        // pattern reads each object's own flag and ignores its parents. That is how mainSetting
        // can read 1 in the steps below while settingPnl reads 0. The order here fixes the meaning
        // of each digit in the expected texts.
        return pattern({m.Mainpnl, m.ModsPnl, m.LevelPnl, m.GunsPnl, m.AllGuns, m.settingPnl,
                        m.avatar_Panel, m.name_panel, m.mainSetting, m.loadingobj});
    }
    // Walks from the main panel to the garage with level index level picked.
    void toGarage(int level) {
        press("MainToMods");
        press("Mode1ToLevel");
        menu().LevelBtn(level);
        seconds(1.1);
    }
};

}  // namespace

TEST_F(Navigation, FirstStartUpsShowTheAvatarPanelAndCreditCoinsUntilTheProfileIsConfirmed) {
    // Uses load and not openMenu, since openMenu sets Status to 1 and would suppress the credit
    // under test.
    load();
    EXPECT_TRUE(shown(menu().avatar_Panel));
    EXPECT_EQ(store().getInt("coins"), 100);
    load();
    // Status is still unset, so the second start-up adds another 100.
    EXPECT_EQ(store().getInt("coins"), 200);

    // The first confirmation opens the name panel as well; later ones only the settings.
    press("AvatarToSetting");
    EXPECT_TRUE(shown(menu().name_panel));
    EXPECT_EQ(store().getInt("Status"), 1);
    press("AvatarToSetting");
    EXPECT_FALSE(shown(menu().name_panel));

    // Status is 1 from here on: the third start-up hides the avatar panel and leaves the coins at
    // 200.
    load();
    EXPECT_FALSE(shown(menu().avatar_Panel));
    EXPECT_EQ(store().getInt("coins"), 200);
    EXPECT_EQ(menu().cointexts.size(), 3u);
    for (const auto& label : menu().cointexts) EXPECT_EQ(label->text, "200");
    EXPECT_NO_ERRORS();
}

TEST_F(Navigation, NamesAreMatchedExactlyAndEveryPressClicksUnlessMuted) {
    openMenu();
    const std::string before = panels();
    // Other capitals, near misses, unknown and empty names: only the click.
    for (const char* name :
         {"maintomods", "MAINTOMODS", "GunsToLevels", "LevelsToMods", "gunsToGamePlay",
          "SettingToMain", "settingToName", "MainToMods ", "Setting", "nothing", ""}) {
        SCOPED_TRACE(name);
        // Stopped before each press, so a playing click can only come from this press and not from
        // the one before.
        sound().clicksound->stop();
        press(name);
        EXPECT_TRUE(sound().clicksound->isPlaying());
        EXPECT_EQ(panels(), before);
        EXPECT_EQ(engine().activeSceneName(), "CorvelMainMenu");
    }
    store().setInt("MuteOnlySound", 1);
    sound().clicksound->stop();
    // Muting silences the click but must not block the move to the next panel.
    press("MainToMods");
    EXPECT_FALSE(sound().clicksound->isPlaying());
    EXPECT_TRUE(shown(menu().ModsPnl));
    EXPECT_NO_ERRORS();
}

TEST_F(Navigation, PanelsChainForwardAndBackWithAnInterstitialAtEachStepButTheFirstMode) {
    openMenu();
    const char* noAd = "No Ad is Available Right Now";
    struct Step {
        const char* name;
        const char* panels;  // Main Mods Level Guns AllGuns setting avatar name mainSetting loading
        int ads;
    };
    // The ads figure is a running total over the whole walk, not a count for the step. It stays at
    // 3 across the first Mode1ToLevel and at 4 across the second, and opening or closing the
    // settings adds nothing either.
    const Step steps[] = {
        {"MainToMods", "0100000010", 1},   {"ModsToMain", "1000000010", 2},
        {"MainToMods", "0100000010", 3},   {"Mode1ToLevel", "0010000010", 3},
        {"LevelstoMods", "0100000010", 4}, {"Mode1ToLevel", "0010000010", 4},
        {"setting", "0010010010", 4},      {"settingToMain", "0010000010", 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        press(s.name);
        EXPECT_EQ(panels(), s.panels);
        EXPECT_EQ(logCount(noAd), s.ads);
    }
    // Picking a level asks for no ad by itself; the fifth comes when the garage opens a second
    // later. The garage sets two flags, GunsPnl and AllGuns, and the way back must clear both.
    menu().LevelBtn(0);
    seconds(1.1);
    EXPECT_EQ(panels(), "0001100010");
    EXPECT_EQ(logCount(noAd), 5);
    press("GunstoLevels");
    EXPECT_EQ(panels(), "0010000010");
    EXPECT_EQ(logCount(noAd), 6);
    EXPECT_NO_ERRORS();
}

TEST_F(Navigation, StartingALevelNeedsADrivableBusAndLoadsTheSceneOfTheMode) {
    struct Case {
        const char* what;
        int bus;
        bool owned;
        bool allUnlocked;
        bool firstMode;
        const char* scene;  // nullptr: the press is ignored
    };
    // A bus can be driven if it is the first one, if its own key is 1, or if all buses are
    // unlocked. The scene depends on the mode alone: GameScene after Mode1ToLevel, otherwise
    // GameScene2.
    const Case cases[] = {
        {"an unowned bus", 3, false, false, true, nullptr},
        {"the first bus, first mode", 0, false, false, true, "GameScene"},
        {"the first bus, no mode picked", 0, false, false, false, "GameScene2"},
        {"a bought bus", 3, true, false, true, "GameScene"},
        {"every bus unlocked", 5, false, true, false, "GameScene2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeEngine(1);
        store().setInt("CurrentBus", c.bus);
        // Ownership has one key for each bus, so bus 3 is owned through "Bus3".
        if (c.owned) store().setInt("Bus" + std::to_string(c.bus), 1);
        if (c.allUnlocked) store().setInt("SetAllBusesUnlock", 1);
        openMenu();
        if (c.firstMode) press("Mode1ToLevel");
        menu().LevelBtn(4);
        seconds(1.1);
        const std::string before = panels();
        press("GunsToGamePlay");
        if (!c.scene) {
            EXPECT_EQ(panels(), before);
            // Unchanged panels alone would not prove the press was ignored, as a load could still
            // be waiting for the next frame.
            EXPECT_FALSE(engine().loadPending());
            continue;
        }
        EXPECT_TRUE(shown(menu().loadingobj));
        EXPECT_FALSE(shown(menu().GunsPnl));
        EXPECT_FALSE(shown(menu().AllGuns));
        // The level index is stored at the press, before the scene changes. The default of -1
        // keeps a missing key from passing as a level.
        EXPECT_EQ(store().getInt("CurrentLevel", -1), 4);
        // The press only requests the load; the active scene changes while these frames run.
        frames(2);
        EXPECT_EQ(engine().activeSceneName(), c.scene);
    }
}

TEST_F(Navigation, TheLoadingScreenShowsExactlyOneOfTheFirstThreeHints) {
    // A scene with a fourth card: it must never be drawn.
    GameData fourCards = data();
    fourCards.menu.hints.push_back("A fourth card");
    std::set<int> drawn;
    // The drawn card depends on the engine's seed, so a range of seeds is tried. The final check
    // needs each of the three cards to turn up at least once within these 24 runs; a change to how
    // random numbers are consumed can alter which cards appear.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        makeEngine(seed, fourCards);
        openMenu();
        press("GunsToGamePlay");
        const std::string cards = pattern(menu().hints);
        // Exactly one 1 must be present before its position is taken as the card index.
        ASSERT_EQ(std::count(cards.begin(), cards.end(), '1'), 1) << cards;
        const int shownCard = static_cast<int>(cards.find('1'));
        EXPECT_LT(shownCard, 3);
        drawn.insert(shownCard);
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST_F(Navigation, ARewardedAdWatchedInTheMenuCreditsFiftyOnEveryCoinLabel) {
    store().setInt("coins", 120);
    openMenu();
    AdService& ads = engine().service<AdService>();
    ads.setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    // In manual mode the ad stays open until completeShownRewarded ends it, so the test decides
    // when the reward is earned.
    ads.setEndMode(AdService::EndMode::Manual);
    menu().ShowRewardedAd();
    ASSERT_TRUE(ads.completeShownRewarded());
    frames(1);  // the event arrives in the frame loop
    // 120 stored at the start plus the reward of 50.
    EXPECT_EQ(store().getInt("coins"), 170);
    for (const auto& label : menu().cointexts) EXPECT_EQ(label->text, "170");
    EXPECT_NO_ERRORS();
}

TEST_F(Navigation, ComingHomeFromALevelRegistersTheNewMenu) {
    openMenu();
    // Kept across both scene changes to show that a reference to a destroyed menu turns empty and
    // does not move over to the new one.
    const Ref<CorvelMainMenu> first = &menu();
    load("GameScene");
    // No menu may stay registered during a level, or callers would reach a destroyed object.
    EXPECT_FALSE(CorvelMainMenu::corvelMainMenu);
    GameManager::gameInstance->HomeBtn();
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "CorvelMainMenu");
    ASSERT_TRUE(CorvelMainMenu::corvelMainMenu);
    EXPECT_FALSE(first);
    EXPECT_TRUE(shown(menu().Mainpnl));
}

TEST_F(Navigation, StorePagesOpenFromTheirOwnButtonsOnly) {
    openMenu();
    press("MoreApp");
    press("RateUs");
    // The dispatcher knows neither name as a way to a store page, so no line with this prefix may
    // exist before the two methods are called directly.
    for (const std::string& line : engine().log().lines())
        EXPECT_EQ(line.rfind("open store page:", 0), std::string::npos) << line;
    menu().MoreGames();
    menu().RateUs();
    EXPECT_EQ(logCount("open store page: " + data().menu.moreGamesPage), 1);
    EXPECT_EQ(logCount("open store page: " + data().menu.rateUsPage), 1);
    EXPECT_NO_ERRORS();
}

TEST_F(Navigation, ExitQuitsWithTheStoreMadeDurable) {
    openMenu();
    store().setInt("coins", 77);
    // Confirms that there is unsaved data before the press. Without this, a clean store afterwards
    // would prove nothing about Exit.
    ASSERT_TRUE(store().dirty());
    ASSERT_FALSE(engine().quitRequested());
    press("Exit");
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_FALSE(store().dirty());
}

TEST_F(Navigation, TheFreeDriveMenuLoadsThePracticeMap) {
    openMenu();
    Main_menu& simple = *engine().findObjectOfType<Main_menu>(true);
    // Both menus work on the same main panel object, so hiding it through one hides it for the
    // other.
    EXPECT_EQ(simple.mainPanel, menu().Mainpnl);
    // An empty name and one with a wrong capital must leave the main panel showing.
    simple.btnPress("");
    simple.btnPress("modeToLevel");
    EXPECT_TRUE(shown(simple.mainPanel));
    simple.btnPress("MainToMode");
    EXPECT_FALSE(shown(simple.mainPanel));
    EXPECT_TRUE(shown(simple.modePanel));
    simple.btnPress("ModeToLevel");
    EXPECT_FALSE(shown(simple.modePanel));
    EXPECT_TRUE(shown(simple.levelPanel));
    // No level pressed: the first one.
    store().setInt("CurrentLevel", 9);
    simple.btnPress("LevelToGamePlay");
    // The 9 left in the store must not carry over: with no level pressed, 0 is written.
    EXPECT_EQ(store().getInt("CurrentLevel"), 0);
    frames(2);
    EXPECT_EQ(engine().activeSceneName(), "GameScene1");
    EXPECT_EQ(logCount("No Ad is Available Right Now"), 0);
}

TEST_F(Navigation, FreeDriveButtonsReachTheSimpleMenuFromTheMainPanel) {
    openMenu();
    for (const char* button :
         {"FreeDriveButton", "PracticeMapButton", "FreeDriveStart 7", "FreeDriveGo"})
        ASSERT_TRUE(engine().findObject(button)->getComponent<Button>()->click()) << button;
    // Button labels count from 1 and the stored level from 0, so "FreeDriveStart 7" stores 6.
    EXPECT_EQ(store().getInt("CurrentLevel"), 6);
}

// The shop's own screen comes with the accessory shop; its tabs are wired here by hand.
TEST_F(Navigation, AccessoryTabsShowTheirPanelCategoryAndViewpoint) {
    openMenu();
    CorvelMainMenu& m = menu();
    // Objects start inactive unless asked otherwise, so each 1 found later was set by a tab press.
    // The engine creates them and the test holds only references.
    auto make = [&](const std::string& name, bool active = false) {
        GameObject* o = engine().createObject(name);
        o->setActive(active);
        return Ref<GameObject>(o);
    };
    auto list = [&](const std::string& stem, int n) {
        std::vector<Ref<GameObject>> objects;
        for (int i = 0; i < n; ++i) objects.push_back(make(stem + " " + std::to_string(i)));
        return objects;
    };
    m.AcessoriesPanel = make("AcessoriesPanel");
    // This button and the price text start active, because the test must see a tab press hide
    // them.
    m.purchaseBtn = make("purchaseBtn", true);
    m.PriceText = make("PriceText", true);
    m.AcessoriesCam = make("AcessoriesCam");
    m.selectedButtons = list("selectedButtons", 5);
    m.AllAcessoriesTypesPaneles = list("AllAcessoriesTypesPaneles", 5);
    m.selectedItemType = list("selectedItemType", 10);
    m.All_Item_ScrolViews = list("All_Item_ScrolViews", 10);
    // Every viewpoint of every list stands somewhere of its own.
    float listNumber = 0.0f;
    for (auto* cameras : {&m.InteriorCameras, &m.RoofBarCameras, &m.MiddleBarCameras,
                          &m.FrontBarCameras, &m.SideExhaustCameras}) {
        *cameras = list("viewpoint", 8);
        // Viewpoint b of list n stands at (b, n, 0). For bus 3 the roof bar view is (3, 1, 0), so
        // a wrong list or a wrong bus gives a different position.
        for (int b = 0; b < 8; ++b)
            (*cameras)[static_cast<std::size_t>(b)]->transform().setPosition(
                {static_cast<float>(b), listNumber, 0.0f});
        listNumber += 1.0f;
    }
    // Selects which viewpoint of each list the camera must take: index 3.
    m.CurBus = 3;
    struct Case {
        const char* name;
        int tab;
        int itemType;
        const std::vector<Ref<GameObject>>* cameras;
    };
    // The tab index and the item type are separate numberings: five tabs, ten types. Exhaust gives
    // tabs "00001" and types "0000000010". The rows jump between tabs so that each press also has
    // to clear the previous one, and they end away from the first tab for the check below.
    const Case cases[] = {{"Exhaust", 4, 8, &m.SideExhaustCameras},
                          {"RoofBar", 1, 2, &m.RoofBarCameras},
                          {"Interior", 0, 0, &m.InteriorCameras},
                          {"FrontBar", 3, 5, &m.FrontBarCameras},
                          {"MiddleBar", 2, 4, &m.MiddleBarCameras}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.name);
        std::string tabs(5, '0'), types(10, '0');
        tabs[static_cast<std::size_t>(c.tab)] = '1';
        types[static_cast<std::size_t>(c.itemType)] = '1';
        EXPECT_EQ(m.ItemType, c.itemType);
        EXPECT_EQ(pattern(m.selectedButtons), tabs);
        EXPECT_EQ(pattern(m.AllAcessoriesTypesPaneles), tabs);
        EXPECT_EQ(pattern(m.selectedItemType), types);
        EXPECT_EQ(pattern(m.All_Item_ScrolViews), types);
        // The one accessory camera is moved to the viewpoint; the viewpoints themselves serve only
        // as positions.
        EXPECT_EQ(m.AcessoriesCam->transform().position(), (*c.cameras)[3]->transform().position());
        EXPECT_FALSE(m.purchaseBtn->activeSelf());
        EXPECT_FALSE(m.PriceText->activeSelf());
    }
    // Leaving on the last tab and coming back opens the first tab again.
    press("AcessoriesTogarage");
    EXPECT_TRUE(shown(m.GunsPnl));
    EXPECT_TRUE(shown(m.main_camera));
    EXPECT_FALSE(m.AcessoriesCam->activeSelf());
    EXPECT_EQ(pattern(m.AllAcessoriesTypesPaneles), "00000");
    // MiddleBar was the last tab, so item type 0 and the interior viewpoint show a real reset and
    // not a leftover state.
    press("garageToAcessories");
    EXPECT_FALSE(shown(m.GunsPnl));
    EXPECT_FALSE(shown(m.main_camera));
    EXPECT_TRUE(shown(m.AcessoriesCam));
    EXPECT_EQ(m.ItemType, 0);
    EXPECT_EQ(pattern(m.AllAcessoriesTypesPaneles), "10000");
    EXPECT_EQ(m.AcessoriesCam->transform().position(),
              m.InteriorCameras[3]->transform().position());
    EXPECT_NO_ERRORS();
}
