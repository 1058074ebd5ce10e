#include <gtest/gtest.h>

#include <string>

#include "level/StopPlay.h"
#include "level/ToolPlaza.h"
#include "passengers/DefineDes.h"
#include "platform/ads/AdService.h"
#include "platform/ui/Button.h"

using namespace corvel;

namespace {

// The eighth level, whose route crosses the toll plaza, with the bus put into the plaza's volumes.
class TollPlaza : public StopPlay {
  protected:
    GameManager& play(int wallet) {
        store().setInt("coins", wallet);
        return startLevel(7, 0);
    }
    Animator& arm(const std::string& name) { return *object(name).getComponent<Animator>(); }
    ToolPlaza& volume(const std::string& name) { return *object(name).getComponent<ToolPlaza>(); }
    // Raised is "BarierUp" set and "BarierDown" cleared; lowered the other way round.
    static std::string pose(const Animator& a) {
        return std::string(a.getBool("BarierUp") ? "up" : "-") + "/" +
               (a.getBool("BarierDown") ? "down" : "-");
    }
};

}  // namespace

TEST_F(TollPlaza, WalletOfFortyNineIsRefusedAndFiftyPaysEndingAtZero) {
    GameManager& gm = play(49);
    teleportTo("TollEntry");
    ASSERT_TRUE(gm.TPlazaPanel->activeInHierarchy());
    ASSERT_EQ(gm.anim.get(), &arm("EntryArm"));

    gm.payTool();
    EXPECT_EQ(coins(), 49);
    EXPECT_TRUE(gm.not_Enough_coins_text->activeInHierarchy());
    EXPECT_TRUE(gm.TPlazaPanel->activeSelf());
    EXPECT_FALSE(gm.toolPaid);
    EXPECT_EQ(gm.tollPaid, 0);
    EXPECT_EQ(pose(arm("EntryArm")), "-/-");
    // A second press a second later: the first press's delayed call still hides the message on
    // time.
    gameSeconds(1.0);
    gm.payTool();
    gameSeconds(0.95);
    EXPECT_TRUE(gm.not_Enough_coins_text->activeSelf());
    gameSeconds(0.1);
    EXPECT_FALSE(gm.not_Enough_coins_text->activeSelf());
    EXPECT_EQ(coins(), 49);

    store().setInt("coins", 50);
    engine().setTimeScale(0.0);
    gm.payTool();
    EXPECT_EQ(coins(), 0);
    EXPECT_TRUE(gm.toolPaid);
    EXPECT_EQ(gm.tollPaid, 40);
    EXPECT_FALSE(gm.TPlazaPanel->activeSelf());
    EXPECT_EQ(pose(arm("EntryArm")), "up/-");
    EXPECT_EQ(engine().timeScale(), 1.0) << "paying leaves the game running";
    EXPECT_EQ(ToolPlaza::toolPlaza.get(), &volume("TollExit"))
        << "the payments address the volume that started last";

    // The level's fare later loses the toll of 40 as well.
    gm.totalPas = 5;
    DefineDes::define->CalculateReward();
    EXPECT_EQ(gm.rewardText->text, "110");
    EXPECT_EQ(coins(), 110);
    EXPECT_TRUE(noErrors());
}

// The ad button asked for an ad when none was ready: the mark stays, and the next rewarded ad
// watched to the end in the level pays the toll without coins.
TEST_F(TollPlaza, RewardedAdPaysTheTollWithoutCoinsAndTheFareStillLosesForty) {
    GameManager& gm = play(30);
    teleportTo("TollEntry");
    ASSERT_TRUE(gm.TPlazaPanel->activeInHierarchy());
    gm.ToolAdButton();
    EXPECT_TRUE(logged("No Rewarded Ad is Available Right Now"));
    EXPECT_TRUE(gm.isToolAd);
    EXPECT_FALSE(gm.toolPaid);

    watchRewardedAd();
    EXPECT_FALSE(gm.isToolAd);
    EXPECT_TRUE(gm.toolPaid);
    EXPECT_EQ(gm.tollPaid, 40);
    EXPECT_EQ(coins(), 30);
    EXPECT_FALSE(gm.TPlazaPanel->activeSelf());
    EXPECT_EQ(pose(arm("EntryArm")), "up/-");

    gm.totalPas = 5;
    DefineDes::define->CalculateReward();
    EXPECT_EQ(DefineDes::define->totalReward, 110);
    EXPECT_EQ(gm.rewardText->text, "110");
    EXPECT_EQ(coins(), 140);
    EXPECT_TRUE(noErrors());
}

// Each pass into the entry volume flips its counter: the first asks for the toll (or raises the
// arm once paid), the next lowers the arm.
TEST_F(TollPlaza, EntryVolumeAlternatesBetweenAskingOrRaisingAndLowering) {
    struct Pass {
        bool payBefore;
        int counter;
        bool panel;
        const char* arm;
    };
    const Pass passes[] = {
        {false, 2, true, "-/-"},    {false, 1, false, "-/down"}, {false, 2, true, "-/down"},
        {true, 1, false, "-/down"}, {false, 2, false, "up/-"},   {false, 1, false, "-/down"},
    };
    GameManager& gm = play(100);
    ToolPlaza& entry = volume("TollEntry");
    int n = 0;
    for (const Pass& p : passes) {
        SCOPED_TRACE("pass " + std::to_string(++n));
        driveAway();
        gm.TPlazaPanel->setActive(false);
        if (p.payBefore) {
            gm.payTool();
            ASSERT_TRUE(gm.toolPaid);
        }
        teleportTo("TollEntry");
        EXPECT_EQ(entry.counterin, p.counter);
        EXPECT_EQ(gm.TPlazaPanel->activeSelf(), p.panel);
        EXPECT_EQ(pose(arm("EntryArm")), p.arm);
        EXPECT_EQ(gm.anim.get(), &arm("EntryArm"));
    }
    EXPECT_EQ(coins(), 50);
    EXPECT_TRUE(noErrors());
}

// The exit volume lets an unpaid bus pass unnoticed; once paid it raises its arm and lowers it on
// the next pass, and the volumes beyond each arm lower it behind the bus.
TEST_F(TollPlaza, ExitVolumeIgnoresAnUnpaidBusThenAlternatesRaisingAndLowering) {
    GameManager& gm = play(100);
    ToolPlaza& exitVolume = volume("TollExit");
    teleportTo("TollExit");
    EXPECT_EQ(exitVolume.counterOut, 1);
    EXPECT_EQ(pose(arm("ExitArm")), "-/-");
    EXPECT_NE(gm.anim.get(), &arm("ExitArm")) << "an unpaid bus captures no barrier";
    EXPECT_FALSE(logged("ExitArm"));

    driveAway();
    teleportTo("TollEntry");
    gm.payTool();
    ASSERT_TRUE(gm.toolPaid);
    struct Pass {
        int counter;
        const char* arm;
        int raisedLines;
        int loweredLines;
    };
    const Pass passes[] = {{2, "up/-", 1, 0}, {1, "-/down", 1, 1}, {2, "up/-", 2, 1}};
    int n = 0;
    for (const Pass& p : passes) {
        SCOPED_TRACE("pass " + std::to_string(++n));
        driveAway();
        teleportTo("TollExit");
        EXPECT_EQ(exitVolume.counterOut, p.counter);
        EXPECT_EQ(pose(arm("ExitArm")), p.arm);
        EXPECT_EQ(gm.anim.get(), &arm("ExitArm"));
        EXPECT_EQ(logCount("ExitArm"), p.raisedLines) << "the raised arm's name";
        EXPECT_EQ(logCount("down down down"), p.loweredLines);
    }
    // A toll-ad mark left from earlier pays again when an ad is watched, which re-arms the exit:
    // the next pass raises the arm once more instead of lowering it.
    gm.isToolAd = true;
    watchRewardedAd();
    EXPECT_EQ(exitVolume.counterOut, 1);
    driveAway();
    teleportTo("TollExit");
    EXPECT_EQ(exitVolume.counterOut, 2);
    EXPECT_EQ(logCount("ExitArm"), 3);
    EXPECT_EQ(logCount("down down down"), 1);

    EXPECT_EQ(pose(arm("EntryArm")), "up/-");
    teleportTo("EntryArmDown");
    EXPECT_EQ(pose(arm("EntryArm")), "-/down");
    EXPECT_EQ(logCount("arm down"), 1);
    teleportTo("ExitArmDown");
    EXPECT_EQ(pose(arm("ExitArm")), "-/down");
    EXPECT_EQ(logCount("arm down"), 2);
    EXPECT_EQ(exitVolume.counterOut, 2) << "the arm-down volumes leave the counters alone";
    EXPECT_TRUE(noErrors());
}

// A toll the player cannot pay (too few coins, no ad) never holds the level: the panel stays while
// the bus waits at the barrier, and goes when the bus backs out of the entry volume or the player
// closes it, leaving the toll unpaid and the barrier down; a later pass asks again.
TEST_F(TollPlaza, AnUnpaidPanelGoesWhenTheBusBacksOutOrThePlayerClosesIt) {
    struct Way {
        const char* name;
        bool backOut;  // otherwise the panel's Close button
    };
    for (const Way way : {Way{"the bus backs out", true}, Way{"Close pressed", false}}) {
        SCOPED_TRACE(way.name);
        restart();
        GameManager& gm = play(10);
        teleportTo("TollEntry");
        ASSERT_TRUE(gm.TPlazaPanel->activeInHierarchy());
        gm.payTool();
        EXPECT_TRUE(gm.not_Enough_coins_text->activeInHierarchy());
        steps(100);
        EXPECT_TRUE(gm.TPlazaPanel->activeInHierarchy()) << "waiting at the barrier, it asks on";
        if (way.backOut)
            driveAway();
        else if (GameObject* close = engine().findObject("CloseToll"))
            ASSERT_TRUE(close->getComponent<Button>()->click());
        else
            FAIL() << "the toll panel has no Close button";
        EXPECT_FALSE(gm.TPlazaPanel->activeInHierarchy());
        EXPECT_FALSE(gm.toolPaid);
        EXPECT_EQ(gm.tollPaid, 0);
        EXPECT_EQ(coins(), 10);
        EXPECT_EQ(pose(arm("EntryArm")), "-/-") << "the barrier stays down";
        EXPECT_EQ(engine().timeScale(), 1.0);
        // The entry volume keeps its own alternation: the next pass lowers, the one after asks.
        driveAway();
        teleportTo("TollEntry");
        EXPECT_FALSE(gm.TPlazaPanel->activeInHierarchy());
        driveAway();
        teleportTo("TollEntry");
        EXPECT_TRUE(gm.TPlazaPanel->activeInHierarchy());
        EXPECT_TRUE(noErrors());
    }
}

// ---------------------------------------------------------------- the fare

using Fare = StopPlay;

// The fare is passengers times the bus's fare less the toll, credited as it is, even below zero.
TEST_F(Fare, RewardIsPassengersTimesTheBusFareLessTheToll) {
    struct Case {
        int bus;
        int passengers;
        int toll;
        int wallet;
        int reward;
    };
    const int coastalFare = data().buses.at(2).Rent;
    ASSERT_NE(coastalFare, 30) << "a bus whose fare is not the default";
    const Case cases[] = {
        {0, 5, 40, 0, 110}, {0, 0, 40, 100, -40},          {0, 1, 40, 20, -10},
        {0, 5, 0, 0, 150},  {2, 5, 0, 7, 5 * coastalFare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + ", " + std::to_string(c.passengers) +
                     " passengers, toll " + std::to_string(c.toll));
        restart();
        store().setInt("coins", c.wallet);
        GameManager& gm = startLevel(0, c.bus);
        gm.totalPas = c.passengers;
        gm.tollPaid = c.toll;
        DefineDes& profile = DefineDes::define.require();
        profile.CalculateReward();
        EXPECT_EQ(profile.totalReward, c.reward);
        EXPECT_EQ(gm.rewardText->text, std::to_string(c.reward));
        EXPECT_TRUE(logged(std::to_string(c.reward)));
        EXPECT_EQ(coins(), c.wallet + c.reward);
        profile.CalculateReward();
        EXPECT_EQ(coins(), c.wallet + 2 * c.reward) << "each computation credits again";
    }
}
