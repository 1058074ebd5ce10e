/*
 * Checks how the ad facade picks a network and what a finished rewarded ad pays, first in a bare
 * scene and then inside a running level. A network is made ready, the facade asks for the ad, the
 * test completes or skips it, and the next frame delivers the event that logs and pays. Without a
 * level controller the reward is fifty coins. In a level, failure pays nothing; otherwise an open
 * pump panel comes before a toll mark, and with neither the level's reward is doubled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/TeskAds.h"
#include "level/LevelPlay.h"
#include "level/ToolPlaza.h"
#include "passengers/DefineDes.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"

using namespace corvel;

namespace {

using Action = AdService::Action;

// The facade alone, in a scene that stands in for the menu (no level controller).
class AdFacade : public ::testing::Test {
  protected:
    // The builder makes a new TeskAds on each load, so loading the scene again sets a second
    // facade against the first.
    void SetUp() override {
        engine.registerScene("Menu",
                             [](Engine& e) { e.createObject("TeskAds")->addComponent<TeskAds>(); });
        load();
    }
    void load() {
        engine.loadScene("Menu");
        engine.runFrame(1.0 / 60.0);
        engine.runFrame(1.0 / 60.0);
    }
    AdService& ads() { return engine.service<AdService>(); }
    TeskAds& facade() { return TeskAds::_TeskAds.require(); }
    // The networks that got a show request of the kind, in order.
    std::vector<AdNetwork> shown(AdKind kind) {
        // The history can hold other actions and kinds, so both are filtered; an empty result
        // means that no network was asked to show this kind since the last clearHistory.
        std::vector<AdNetwork> found;
        for (const AdService::Record& r : engine.findService<AdService>()->history())
            if (r.action == Action::Show && r.kind == kind) found.push_back(r.network);
        return found;
    }
    // Needs at least one logged line, as back() on an empty list is undefined.
    const std::string& lastLine() { return engine.log().lines().back(); }
    int count(const std::string& line) {
        return static_cast<int>(
            std::count(engine.log().lines().begin(), engine.log().lines().end(), line));
    }

    // A full-screen ad of the facade: its kind and the two networks it asks in turn, the other
    // full-screen kind (made ready on one network, which must not matter) and the facade's call.
    struct FullScreen {
        AdKind kind;
        AdNetwork first;
        AdNetwork second;
        AdKind other;
        AdNetwork otherNetwork;
        // A member pointer lets expectFallback run the same check on either call.
        void (TeskAds::*show)();
    };
    static constexpr FullScreen kInterstitial{AdKind::Interstitial,       AdNetwork::Default,
                                              AdNetwork::AudienceNetwork, AdKind::Rewarded,
                                              AdNetwork::AudienceNetwork, &TeskAds::ShowISAds};
    static constexpr FullScreen kRewarded{AdKind::Rewarded,   AdNetwork::AudienceNetwork,
                                          AdNetwork::AdMob,   AdKind::Interstitial,
                                          AdNetwork::Default, &TeskAds::ShowRewardedAd};
    // Which networks are ready, and what the facade then logs and which network it shows on.
    struct Fallback {
        bool firstReady;
        bool secondReady;
        const char* line;
        std::vector<AdNetwork> shown;
    };
    // Both networks are written each time, false included, so no readiness is left over from the
    // case before, and the history is cleared so that shown() sees this case alone. The other kind
    // is ready throughout: when neither network is, the facade has to report that no ad is
    // available and must not show the other kind instead.
    void expectFallback(const FullScreen& ad, const Fallback& c) {
        ads().clearHistory();
        ads().setReady(ad.kind, ad.first, c.firstReady);
        ads().setReady(ad.kind, ad.second, c.secondReady);
        ads().setReady(ad.other, ad.otherNetwork, true);
        (facade().*ad.show)();
        EXPECT_EQ(lastLine(), c.line);
        EXPECT_EQ(shown(ad.kind), c.shown);
        EXPECT_TRUE(shown(ad.other).empty());
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's ad history or log.
    Engine engine;
};

}  // namespace

TEST_F(AdFacade, InterstitialAsksTheDefaultNetworkFirstThenAudienceNetwork) {
    const Fallback cases[] = {
        {true, true, "Showing Admob IS ad", {AdNetwork::Default}},
        {true, false, "Showing Admob IS ad", {AdNetwork::Default}},
        {false, true, "Showing Facebook IS ad", {AdNetwork::AudienceNetwork}},
        {false, false, "No Ad is Available Right Now", {}},
    };
    for (const Fallback& c : cases) {
        SCOPED_TRACE(c.line);
        expectFallback(kInterstitial, c);
        engine.runFrame(1.0 / 60.0);  // an interstitial leaves the screen at the end of its frame
    }
}

TEST_F(AdFacade, RewardedAsksAudienceNetworkFirstThenAdMob) {
    const Fallback cases[] = {
        {true, true, "Showing Facebook Rewarded ad", {AdNetwork::AudienceNetwork}},
        {true, false, "Showing Facebook Rewarded ad", {AdNetwork::AudienceNetwork}},
        {false, true, "Showing Admob Rewarded ad", {AdNetwork::AdMob}},
        {false, false, "No Rewarded Ad is Available Right Now", {}},
    };
    for (const Fallback& c : cases) {
        SCOPED_TRACE(c.line);
        expectFallback(kRewarded, c);
        for (const AdService::Record& r : ads().history())
            EXPECT_EQ(r.placement, AdService::kDefaultPlacement);
        // Ends the ad before the next case, by a skip so that no coins are paid. The last case
        // shows no ad, which is why the result is not asserted.
        ads().skipShownRewarded();
        engine.runFrame(1.0 / 60.0);
    }
}

TEST_F(AdFacade, BannerIsAudienceNetworksAtTheTopInTheStandardSize) {
    ads().setReady(AdKind::Banner, AdNetwork::AudienceNetwork, true);
    facade().ShowBannerAd();
    // Stops the test when there is no banner, since the lines below dereference the optional.
    ASSERT_TRUE(ads().banner().has_value());
    EXPECT_EQ(ads().banner()->network, AdNetwork::AudienceNetwork);
    EXPECT_EQ(ads().banner()->position, AdService::BannerPosition::Top);
    EXPECT_EQ(ads().banner()->size, AdService::kStandardBanner);
    EXPECT_EQ(ads().banner()->placement, AdService::kDefaultPlacement);
    facade().HideBannerAd();
    EXPECT_FALSE(ads().banner().has_value());
}

// Completing the ad leaves the wallet at 120; the frame that delivers the event makes it 170, and
// a second frame shows that the event is not delivered again.
TEST_F(AdFacade, CompletedAdInTheMenuCreditsFiftyCoinsOnce) {
    engine.store().setInt("coins", 120);
    ads().setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    facade().ShowRewardedAd();
    ASSERT_TRUE(ads().completeShownRewarded());
    EXPECT_EQ(engine.store().getInt("coins", 0), 120)
        << "the reward comes with the event, in the frame loop";
    engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(engine.store().getInt("coins", 0), 170);
    EXPECT_EQ(count("Rewarded ad has completed. The user should be rewarded now."), 1);
    engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(engine.store().getInt("coins", 0), 170);
}

TEST_F(AdFacade, SkippedAdOnlyLogs) {
    engine.store().setInt("coins", 120);
    ads().setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
    facade().ShowRewardedAd();
    ASSERT_TRUE(ads().skipShownRewarded());
    engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(lastLine(), "Rewarded ad was skipped. The user should NOT be rewarded.");
    EXPECT_EQ(engine.store().getInt("coins", 0), 120);
}

// SetUp and the two loads build the scene three times. If each facade stayed subscribed, one ad
// would pay 150 coins and log three lines, so the copies have to go, subscriptions included.
TEST_F(AdFacade, ReloadingTheFirstSceneKeepsTheFirstFacadeAndOneHandlingPerAd) {
    TeskAds* first = &facade();
    load();
    load();
    EXPECT_EQ(TeskAds::_TeskAds.get(), first);
    EXPECT_EQ(engine.liveComponents(classInfoOf<TeskAds>()).size(), 1u);
    EXPECT_EQ(ads().completedListeners(), 1u);
    EXPECT_EQ(ads().skippedListeners(), 1u);
    engine.store().setInt("coins", 0);
    ads().setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
    facade().ShowRewardedAd();
    ads().completeShownRewarded();
    engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(engine.store().getInt("coins", 0), 50);
    EXPECT_EQ(count("Rewarded ad has completed. The user should be rewarded now."), 1);
}

// The subscriptions follow the object's active state: none while it is off, and one again, not
// two, once it is back on.
TEST_F(AdFacade, DisablingTheFacadeDropsItsSubscriptions) {
    facade().gameObject().setActive(false);
    EXPECT_EQ(ads().completedListeners(), 0u);
    EXPECT_EQ(ads().skippedListeners(), 0u);
    facade().gameObject().setActive(true);
    EXPECT_EQ(ads().completedListeners(), 1u);
}

// ---------------------------------------------------------------- rewards during a level

using LevelReward = LevelPlay;

// The open pump panel and the toll mark are both set on purpose, to show that failure comes before
// either claim. The completed ad is still logged, but fuel, toll and wallet stay as they were.
TEST_F(LevelReward, FailedLevelGrantsNothing) {
    store().setInt("coins", 300);
    GameManager& gm = startLevel(0, 0);
    gm.Petrol_pump_Panel->setActive(true);
    gm.isToolAd = true;
    gm.carController->fuelTank = 20.0f;
    gm.GameFail();
    watchRewardedAd();
    EXPECT_TRUE(logged("Rewarded ad has completed. The user should be rewarded now."));
    EXPECT_EQ(coins(), 300);
    EXPECT_FLOAT_EQ(gm.carController->fuelTank, 20.0f);
    EXPECT_TRUE(gm.isToolAd);
    EXPECT_FALSE(gm.toolPaid);
    EXPECT_TRUE(noErrors());
}

// With both claims open, one ad settles only one of them: the fuel goes from 20 to 30 and the
// panel closes, while the toll stays unpaid.
TEST_F(LevelReward, OpenPumpPanelTakesTheAdForFuelEvenWhenTheTollIsMarked) {
    store().setInt("coins", 300);
    GameManager& gm = startLevel(0, 0);
    gm.carController->fuelTank = 20.0f;
    gm.Petrol_pump_Panel->setActive(true);
    gm.isToolAd = true;
    watchRewardedAd();
    EXPECT_FLOAT_EQ(gm.carController->fuelTank, 30.0f);
    EXPECT_FALSE(gm.Petrol_pump_Panel->activeSelf());
    EXPECT_TRUE(gm.isToolAd) << "the toll mark waits for the next ad";
    EXPECT_FALSE(gm.toolPaid);
    EXPECT_EQ(coins(), 300);
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelReward, TollMarkTakesTheAdForTheToll) {
    store().setInt("coins", 300);
    GameManager& gm = startLevel(7, 0);  // a level through the toll plaza
    gm.TPlazaPanel->setActive(true);
    // ToolAdButton sets the mark and shows the ad itself, so a network has to be ready beforehand,
    // and the test then completes that ad instead of calling watchRewardedAd.
    ads().setReady(AdKind::Rewarded, AdNetwork::AdMob, true);
    gm.ToolAdButton();
    ASSERT_TRUE(gm.isToolAd);
    ASSERT_TRUE(ads().completeShownRewarded());
    frames(1);
    EXPECT_FALSE(gm.isToolAd);
    EXPECT_TRUE(gm.toolPaid);
    EXPECT_EQ(gm.tollPaid, 40);
    EXPECT_FALSE(gm.TPlazaPanel->activeSelf());
    EXPECT_EQ(coins(), 300) << "the ad pays the toll, not the wallet";
    EXPECT_TRUE(noErrors());
}

// Each ad doubles the last reward and pays the doubled sum on top. Three passengers at 30 give 90;
// the first ad adds 180, for 270 in all, and the second adds 360, for 630.
TEST_F(LevelReward, OtherwiseEachAdDoublesTheLevelReward) {
    store().setInt("coins", 0);
    GameManager& gm = startLevel(0, 0);  // bus 0 takes 30 a passenger
    gm.totalPas = 3;
    ASSERT_TRUE(runIntoArrival());
    gameSeconds(12.1);
    ASSERT_EQ(coins(), 90);
    watchRewardedAd();
    EXPECT_EQ(DefineDes::define->totalReward, 180);
    EXPECT_EQ(coins(), 270);
    EXPECT_EQ(gm.rewardText->text, "180");
    EXPECT_TRUE(logged("Double Reward180"));
    watchRewardedAd();
    EXPECT_EQ(coins(), 630);
    EXPECT_EQ(gm.rewardText->text, "360");
    EXPECT_TRUE(noErrors());
}

TEST_F(LevelReward, RetriedLevelStillHandlesEachAdOnce) {
    store().setInt("coins", 0);
    // A Ref turns false once its object is gone, which the check after the retry relies on; a
    // plain reference would dangle there.
    const Ref<GameManager> first = &startLevel(0, 0);
    first->RetryBtn();
    frames(2);
    GameManager& gm = level();
    ASSERT_FALSE(first) << "a new controller, the old one gone";
    gameSeconds(15.1);
    EXPECT_EQ(ads().completedListeners(), 1u);
    // Two passengers at 30 give 60 and one doubling adds 120, so 180 at the end; handling the same
    // ad a second time would add 240 more.
    gm.totalPas = 2;
    ASSERT_TRUE(runIntoArrival());
    gameSeconds(12.1);
    ASSERT_EQ(coins(), 60);
    // The complete panel's button of the reloaded scene asks the surviving facade.
    ads().setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
    GameObject* button = engine().findObject("DoubleRewardButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->getComponent<Button>()->click());
    ASSERT_TRUE(ads().completeShownRewarded());
    frames(1);
    EXPECT_EQ(coins(), 180) << "one doubled reward, not two";
}

TEST_F(LevelReward, AdCompletedInTheMenuAfterALevelCreditsFiftyCoins) {
    store().setInt("coins", 10);
    startLevel(0, 0);
    // A scene without a level controller, as the menu is.
    engine().registerScene("Menu", [](Engine&) {});
    engine().loadScene("Menu");
    frames(2);
    // With a level controller still alive, the ad would go to the level's rewards instead of
    // turning 10 coins into 60.
    ASSERT_FALSE(GameManager::gameInstance);
    watchRewardedAd();
    EXPECT_EQ(coins(), 60);
    EXPECT_TRUE(noErrors());
}
