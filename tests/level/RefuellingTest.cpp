/*
 * Plays levels of the game scene and checks how the bus's tank, the order on the pump panel and
 * the coins in the store change together. A test starts a level, sets tank and wallet by hand,
 * places an order through the level's methods or the panel's buttons, then leaves by paying, by a
 * rewarded ad or by cancelling. The tank and the wallet are set after the level has started and
 * before the order, because an order is cut to the room free when it is placed. Later tests check
 * the shipped burn rates and fares by arithmetic, without a scene, and feed the data loader
 * damaged copies of the data files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <string>

#include "level/FuelManager.h"
#include "level/LevelFixture.h"
#include "platform/ads/AdService.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

namespace {

// A level of the main scene in play: past the opening cutscene, the tutorial already seen.
class Refuelling : public LevelFixture {
  protected:
    // Has to run before bus(), panel() or level() are used, since these reach into the running
    // level. A failed assertion in here leaves this helper, not the test that called it.
    void play(int levelIndex = 0) {
        startLevel(levelIndex);
        ASSERT_TRUE(level().Buses[0]->activeInHierarchy());
    }
    // Looked up afresh at each call, so after restart() and play() it gives the new level's bus. A
    // reference kept from before a restart must not be used again.
    VehicleController& bus() { return level().carController.require(); }
    GameObject& panel() { return level().Petrol_pump_Panel.require(); }
    // Opens the pump panel as a pump does.
    void openPanel() {
        // Sets by hand the three states that arriving at a pump leads to: panel shown, driving
        // controls and minimap hidden. Tests about orders and payment can so skip the drive.
        panel().setActive(true);
        level().dashCanvus->setActive(false);
        level().MapCanvus->setActive(false);
    }
    // The default of -1 tells a missing key from an empty wallet, which reads 0.
    int coins() { return store().getInt("coins", -1); }
    // A rewarded ad asked for by the panel's ad button and watched to the end.
    void watchFuelAd() {
        // The network has to be marked ready before the button asks for the ad, and the ad must be
        // on screen before it can be completed. The reward arrives as an event of the ad service,
        // so frames have to run before a test looks at the tank.
        AdService& ads = engine().service<AdService>();
        ads.setReady(AdKind::Rewarded, AdNetwork::AudienceNetwork, true);
        level().FuelAdButton();
        ASSERT_TRUE(ads.completeShownRewarded());
        frames(2);
    }
};

}  // namespace

// With 37.6 litres in a 62 litre tank, the preset of 30 is cut to the 24.4 litres that fit. At 2
// coins a litre this costs 48.8, which the wallet of 49 covers, and the debit rounds to 49,
// leaving 0.
TEST_F(Refuelling, PresetOrderIsLimitedToTheFreeRoomAndPaysForAFullTank) {
    play();
    GameManager& gm = level();
    bus().fuelTank = 37.6f;
    store().setInt("coins", 49);
    openPanel();
    gm.addAutoFuel(30);
    EXPECT_FLOAT_EQ(gm.fuelCounter, 24.4f);
    EXPECT_FLOAT_EQ(gm.remaining_capicity, 24.4f);
    EXPECT_EQ(gm.orderdFuel->text, "24.4");
    EXPECT_EQ(gm.totalFP->text, "48.8");
    EXPECT_TRUE(logged("37.6")) << "the tank level is logged";

    // Payment does four things at once: it debits the coins, fills the tank, closes the panel with
    // the controls restored, and clears the order. The cleared order keeps a second payment from
    // charging or filling again.
    gm.payForFuel();
    EXPECT_EQ(coins(), 0);
    EXPECT_FLOAT_EQ(bus().fuelTank, 62.0f);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(gm.dashCanvus->activeSelf());
    EXPECT_TRUE(gm.MapCanvus->activeSelf());
    EXPECT_EQ(gm.orderdFuel->text, "0");
    EXPECT_EQ(gm.totalFP->text, "0");
    EXPECT_FLOAT_EQ(gm.fuelCounter, 0.0f);

    // Reopened at once, the panel shows an empty order that costs and adds nothing.
    openPanel();
    gm.payForFuel();
    EXPECT_EQ(coins(), 0);
    EXPECT_FLOAT_EQ(bus().fuelTank, 62.0f);
    EXPECT_FALSE(gm.not_Enough_coins_text->activeSelf());
    frames(2);
    EXPECT_FLOAT_EQ(store().getFloat("CurrentFuel", -1.0f), 62.0f);
    EXPECT_TRUE(noErrors());
}

// The level starts with 62 litres, so there is no free room and both kinds of order stay at 0. A
// price of 0 is covered by a wallet of 0, so paying closes the panel without the refusal message.
TEST_F(Refuelling, FullTankOrdersNothingAndPaysWithAnEmptyWallet) {
    play();
    GameManager& gm = level();
    store().setInt("coins", 0);
    openPanel();
    gm.addAutoFuel(30);
    EXPECT_EQ(gm.orderdFuel->text, "0");
    EXPECT_EQ(gm.totalFP->text, "0");
    gm.addManualFuel(5);
    EXPECT_FLOAT_EQ(gm.fuelCounter, 0.0f);
    EXPECT_FLOAT_EQ(gm.totalFPrice, 0.0f);
    gm.payForFuel();
    EXPECT_FALSE(gm.not_Enough_coins_text->activeSelf());
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_EQ(coins(), 0);
    EXPECT_FLOAT_EQ(bus().fuelTank, 62.0f);
}

// The steps add up, and the sum is held between 0 and the free room. From 20, a step of 10 stops
// at 25; from 5, a step of -10 stops at 0. The next step counts from the limited value, so 1 after
// that gives 1, not -4.
TEST_F(Refuelling, StepButtonsStopAtAnEmptyOrderAndAtTheFreeRoom) {
    play();
    GameManager& gm = level();
    bus().fuelTank = 37.0f;  // 25 litres of room
    struct Step {
        int litres;
        const char* order;
        const char* price;
    };
    const Step steps[] = {{10, "10", "20"}, {10, "20", "40"}, {10, "25", "50"}, {-10, "15", "30"},
                          {-10, "5", "10"}, {-10, "0", "0"},  {1, "1", "2"}};
    for (const Step& s : steps) {
        gm.addManualFuel(s.litres);
        EXPECT_EQ(gm.orderdFuel->text, s.order) << "after " << s.litres;
        EXPECT_EQ(gm.totalFP->text, s.price) << "after " << s.litres;
    }
    // An order reserves nothing: the free room follows from the tank alone and is still 25 after
    // all the steps.
    EXPECT_FLOAT_EQ(gm.remaining_capicity, 25.0f);
}

// Presses the real buttons, found by names built from the amounts in the data, so an amount
// without a button, or a button wired to another amount, fails here.
TEST_F(Refuelling, PanelButtonsOrderTheAmountsOfTheData) {
    play();
    bus().fuelTank = 10.0f;  // 52 litres of room
    openPanel();
    GameManager& gm = level();
    const FuelPanelData& amounts = data().world.fuelPanel;
    ASSERT_FALSE(amounts.presets.empty());
    // A preset replaces the order instead of adding to it: each press is expected to give its own
    // amount, whatever the one before ordered, cut to 52 litres.
    for (int litres : amounts.presets) {
        Button* button =
            engine().findObject("Preset " + std::to_string(litres))->getComponent<Button>();
        ASSERT_TRUE(button->click()) << litres;
        EXPECT_FLOAT_EQ(gm.fuelCounter, static_cast<float>(std::min(litres, 52)))
            << "preset " << litres;
    }
    // Starts the steps from 20 litres, so that steps down as well as up have room to show. Each
    // expected value builds on the order the previous step left.
    gm.addAutoFuel(20);
    for (int litres : amounts.steps) {
        const float before = gm.fuelCounter;
        Button* button =
            engine().findObject("Step " + std::to_string(litres))->getComponent<Button>();
        ASSERT_TRUE(button->click()) << litres;
        EXPECT_FLOAT_EQ(gm.fuelCounter,
                        std::clamp(before + static_cast<float>(litres), 0.0f, 52.0f))
            << "step " << litres;
    }
}

// Cancelling spends and fills nothing, yet the order outlives the closed panel. Reopened, it still
// stands at 10 litres for 20 coins, and paying it takes the tank from 40 to 50.
TEST_F(Refuelling, CancelClosesThePanelAndKeepsTheOrder) {
    play();
    GameManager& gm = level();
    bus().fuelTank = 40.0f;
    store().setInt("coins", 20);
    openPanel();
    gm.addAutoFuel(10);
    gm.cancelFuel();
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_TRUE(gm.dashCanvus->activeSelf());
    EXPECT_TRUE(gm.MapCanvus->activeSelf());
    EXPECT_FLOAT_EQ(bus().fuelTank, 40.0f);
    EXPECT_EQ(coins(), 20);

    openPanel();
    EXPECT_EQ(gm.orderdFuel->text, "10");
    EXPECT_EQ(gm.totalFP->text, "20");
    gm.payForFuel();
    EXPECT_FLOAT_EQ(bus().fuelTank, 50.0f);
    EXPECT_EQ(coins(), 0);
}

// The ad's 10 litres join the pending order and the sum is cut to the free room: 57 + 10 stops at
// 62, and 20 + 4 + 10 gives 34. The 4 ordered litres come free too, so the 7 coins stay untouched.
TEST_F(Refuelling, RewardedFillAddsTenLitresToTheOrderFreeAndNeverOverfills) {
    struct Case {
        float tank;
        int order;
        float filled;
    };
    // 5 litres of room takes 5; an empty tank takes 10; a pending order of 4 is filled with the 10.
    for (const Case& c : {Case{57.0f, 0, 62.0f}, Case{0.0f, 0, 10.0f}, Case{20.0f, 4, 34.0f}}) {
        SCOPED_TRACE("tank " + std::to_string(c.tank) + ", order " + std::to_string(c.order));
        // A fresh game for each case, so that no order, tank or panel state carries over from the
        // case before.
        restart();
        play();
        GameManager& gm = level();
        bus().fuelTank = c.tank;
        store().setInt("coins", 7);
        openPanel();
        gm.addManualFuel(c.order);
        watchFuelAd();
        EXPECT_FLOAT_EQ(bus().fuelTank, c.filled);
        EXPECT_EQ(coins(), 7);
        EXPECT_FALSE(panel().activeSelf());
        EXPECT_TRUE(gm.dashCanvus->activeSelf());
        EXPECT_TRUE(gm.MapCanvus->activeSelf());
        EXPECT_EQ(gm.orderdFuel->text, "0");
        EXPECT_EQ(gm.totalFP->text, "0");
        frames(2);
        EXPECT_FALSE(panel().activeSelf()) << "the tank is no longer empty";
        EXPECT_TRUE(noErrors());
    }
}

// Whether the wallet suffices is decided on the exact price, not on the rounded debit. 24.2 litres
// cost 48.4, which would round to 48, but 48 coins are still refused. Tank, wallet and order stay
// as they were, and the panel stays open.
TEST_F(Refuelling, UnroundedPriceAboveTheWalletIsRefusedWithAShortMessage) {
    play();
    GameManager& gm = level();
    bus().fuelTank = 37.8f;
    store().setInt("coins", 48);
    openPanel();
    gm.addAutoFuel(30);
    EXPECT_EQ(gm.totalFP->text, "48.4");
    gm.payForFuel();
    EXPECT_TRUE(gm.not_Enough_coins_text->activeInHierarchy());
    EXPECT_EQ(coins(), 48);
    EXPECT_FLOAT_EQ(bus().fuelTank, 37.8f);
    EXPECT_TRUE(panel().activeSelf());
    EXPECT_EQ(gm.orderdFuel->text, "24.2");
    // Brackets the message's two seconds: still shown after 1.9, gone after 2.1. The panel itself
    // does not close with it.
    seconds(1.9);
    EXPECT_TRUE(gm.not_Enough_coins_text->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(gm.not_Enough_coins_text->activeSelf());
    EXPECT_TRUE(panel().activeSelf());
}

// Prices ending in exactly .5 go to the even whole number: 48.5 debits 48 and leaves 1 of 49,
// while 49.5 debits 50. Other prices go to the nearest, so 48.8 debits 49.
TEST_F(Refuelling, DebitRoundsHalfCoinsToTheEvenNeighbour) {
    struct Case {
        float tank;
        const char* price;
        int wallet;
        int left;
    };
    // Tanks of 37.75 and 37.25 are exact in binary, so their prices are true halves and not values
    // slightly to one side, which would round without a tie.
    const Case cases[] = {{37.75f, "48.5", 49, 1},
                          {37.25f, "49.5", 50, 0},
                          {37.6f, "48.8", 49, 0},
                          {42.0f, "40", 40, 0}};
    play();
    GameManager& gm = level();
    for (const Case& c : cases) {
        bus().fuelTank = c.tank;
        store().setInt("coins", c.wallet);
        openPanel();
        gm.addAutoFuel(30);
        EXPECT_EQ(gm.totalFP->text, c.price);
        gm.payForFuel();
        EXPECT_EQ(coins(), c.left) << "price " << c.price;
        EXPECT_FLOAT_EQ(bus().fuelTank, std::min(c.tank + 30.0f, 62.0f)) << "price " << c.price;
    }
}

// The bus drives into a pump's volume: the panel opens over hidden driving controls and minimap,
// which come back by whichever way the player leaves the panel.
TEST_F(Refuelling, AtAPumpTheDrivingControlsHideUntilThePanelIsLeft) {
    // Each way out of the panel, with an order of 20 litres on a tank of 30 and 100 coins.
    struct Exit {
        const char* name;
        std::function<void(GameManager&)> leave;
        float tank;
        int coins;
    };
    // The order of 20 litres costs 40 coins, so paying gives 50 litres and leaves 60 coins. The ad
    // adds its 10 litres to the order, giving 30 + 20 + 10 = 60 with the coins untouched.
    // Cancelling changes neither.
    const Exit exits[] = {
        {"payForFuel", [](GameManager& gm) { gm.payForFuel(); }, 50.0f, 60},
        {"FillFuelThroughAd", [this](GameManager&) { watchFuelAd(); }, 60.0f, 100},
        {"cancelFuel", [](GameManager& gm) { gm.cancelFuel(); }, 30.0f, 100},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.name);
        restart();
        play();
        GameManager& gm = level();
        ASSERT_TRUE(gm.dashCanvus->activeSelf());
        ASSERT_TRUE(gm.MapCanvus->activeSelf());
        store().setInt("coins", 100);
        // On the dead-end road to the western pump, 40 m short of it, heading west.
        bus().teleport({-430.0f, 0.0f, 0.0f}, math::euler({0.0f, 270.0f, 0.0f}));
        gm.startEngine();
        bus().setDriverInput(0.6f, 0.0f, 0.0f, false);
        // Drives frame by frame until the panel opens, and gives up after 1800 frames so that a
        // bus that misses the pump fails the test instead of hanging it.
        for (int i = 0; i < 60 * 30 && !panel().activeSelf(); ++i) frames(1);
        ASSERT_TRUE(panel().activeSelf()) << "the bus reached the pump";
        bus().setDriverInput(0.0f, 1.0f, 0.0f, true);
        // The panel must have opened near the pump at x = -470. One that opened early, at the
        // starting point of -430, would be 40 m off and fail.
        EXPECT_LT(std::abs(bus().transform().position().x - -470.0f), 20.0f);
        EXPECT_FALSE(gm.dashCanvus->activeSelf());
        EXPECT_FALSE(gm.MapCanvus->activeSelf());
        EXPECT_TRUE(gm._fuelmanager->Petrol_pump_Panel->activeSelf());
        seconds(1.0);
        gm.startEngine();  // off, so the tank holds still
        ASSERT_FALSE(bus().engineRunning);

        // Set after the engine is off, because the drive has burnt fuel and a running engine would
        // go on doing so, spoiling the exact amounts expected below.
        bus().fuelTank = 30.0f;
        gm.addAutoFuel(20);
        exit.leave(gm);
        EXPECT_FLOAT_EQ(bus().fuelTank, exit.tank);
        EXPECT_EQ(coins(), exit.coins);
        EXPECT_FALSE(panel().activeSelf());
        EXPECT_TRUE(gm.dashCanvus->activeSelf());
        EXPECT_TRUE(gm.MapCanvus->activeSelf());
        frames(10);
        EXPECT_FALSE(panel().activeSelf()) << "standing on in the volume does not reopen it";
        EXPECT_TRUE(noErrors());
    }
}

// The ad service serves both fuel and toll rewards, and the level marks a toll request with
// isToolAd. With that mark already set, an ad asked for at the pump must still be credited as
// fuel: 10 litres in the tank, the toll unpaid and the mark left standing.
TEST_F(Refuelling, RewardedAdAtThePanelFillsFuelAndLeavesTheTollMark) {
    play();
    GameManager& gm = level();
    bus().fuelTank = 30.0f;
    store().setInt("coins", 0);
    openPanel();
    gm.isToolAd = true;
    watchFuelAd();
    EXPECT_FLOAT_EQ(bus().fuelTank, 40.0f);
    EXPECT_TRUE(gm.isToolAd);
    EXPECT_FALSE(gm.toolPaid);
    EXPECT_EQ(gm.tollPaid, 0);
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(panel().activeSelf());
}

// An empty tank holds the bus at the panel from the first frame; the engine stays off through
// the purchase and only the engine button starts it again.
TEST_F(Refuelling, EmptyTankOpensThePanelAndTheEngineStaysOffUntilStarted) {
    // The store is filled before the scene loads, since the tank is taken from it at load. The 40
    // coins are exactly the price of the 20 litres bought later.
    store().setInt("isfirstgame", 1);
    store().setFloat("CurrentFuel", 0.0f);
    store().setInt("coins", 40);
    load("GameScene");
    GameManager& gm = level();
    EXPECT_TRUE(panel().activeInHierarchy());
    EXPECT_FALSE(bus().engineRunning);
    // Waits out the opening before the driver takes over; ok() then answers the information panel.
    seconds(15.1);
    gm.ok();
    // The engine button itself does start an empty bus. It is the next frame update that switches
    // the engine off again, which is why a frame runs before each check.
    gm.startEngine();
    ASSERT_TRUE(bus().engineRunning);
    engine().runFrame(0.0);  // a frame without a physics step: the level's own frame update
    EXPECT_FALSE(bus().engineRunning);
    gm.startEngine();
    frames(3);
    EXPECT_FALSE(bus().engineRunning);
    // Cancelling does close the panel, but the next frame finds the tank still empty and opens it
    // again.
    gm.cancelFuel();
    frames(1);
    EXPECT_TRUE(panel().activeSelf()) << "an empty bus leaves the panel only with fuel";

    gm.addAutoFuel(20);
    gm.payForFuel();
    EXPECT_FLOAT_EQ(bus().fuelTank, 20.0f);
    seconds(2.0);
    EXPECT_FALSE(panel().activeSelf());
    EXPECT_FALSE(bus().engineRunning);
    EXPECT_FLOAT_EQ(bus().fuelTank, 20.0f) << "an engine that is off burns nothing";
    EXPECT_EQ(coins(), 0);

    // The engine has to be started by hand after the purchase; that fuel now falls below 20 shows
    // it really runs.
    gm.startEngine();
    seconds(2.0);
    EXPECT_TRUE(bus().engineRunning);
    EXPECT_LT(bus().fuelTank, 20.0f);
    EXPECT_TRUE(noErrors());
}

// The level writes the tank into the store every frame: whatever else wrote to that key or took
// it away meanwhile, the next frame puts the bus's tank there again.
TEST_F(Refuelling, EveryFrameWritesTheTankOverWhatElseTheStoreWasGiven) {
    struct Case {
        const char* name;
        void (*change)(Store&);
    };
    const Case cases[] = {
        {"another value", [](Store& s) { s.setFloat("CurrentFuel", 3.0f); }},
        {"another type", [](Store& s) { s.setInt("CurrentFuel", 3); }},
        {"the key deleted", [](Store& s) { s.deleteKey("CurrentFuel"); }},
        {"every key deleted", [](Store& s) { s.deleteAll(); }},
    };
    play();
    // The cases follow each other in one level. Each first lets frames run until store and tank
    // agree, so that the match found afterwards comes from the frame that followed the change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames(2);
        // Exact comparison, since the stored number is a copy of the tank and not the result of a
        // calculation. The default of -1 makes a missing key fail.
        ASSERT_EQ(store().getFloat("CurrentFuel", -1.0f), bus().fuelTank);
        c.change(store());
        engine().runFrame(0.0);  // a frame without a physics step: the level's own frame update
        EXPECT_EQ(store().getFloat("CurrentFuel", -1.0f), bus().fuelTank);
    }
    EXPECT_TRUE(noErrors());
}

// A damaged or hand-edited save: a stored fuel below 0 or not a number reads as an empty tank, one
// above 62 as a full tank, and a key of another type as never stored (full). The first frame
// writes the tank back, which mends the save.
TEST_F(Refuelling, StoredFuelOutsideTheTankIsLimitedAtLoad) {
    // The tank column is the level expected in the bus, from 0 to 62. A good value inside that
    // range, 12.5, comes through unchanged.
    struct Case {
        const char* name;
        void (*write)(Store&);
        float tank;
    };
    const Case cases[] = {
        {"-5", [](Store& s) { s.setFloat("CurrentFuel", -5.0f); }, 0.0f},
        {"NaN",
         [](Store& s) { s.setFloat("CurrentFuel", std::numeric_limits<float>::quiet_NaN()); },
         0.0f},
        {"-inf",
         [](Store& s) { s.setFloat("CurrentFuel", -std::numeric_limits<float>::infinity()); },
         0.0f},
        {"100", [](Store& s) { s.setFloat("CurrentFuel", 100.0f); }, 62.0f},
        {"62.5", [](Store& s) { s.setFloat("CurrentFuel", 62.5f); }, 62.0f},
        {"inf", [](Store& s) { s.setFloat("CurrentFuel", std::numeric_limits<float>::infinity()); },
         62.0f},
        {"int 30", [](Store& s) { s.setInt("CurrentFuel", 30); }, 62.0f},
        {"text", [](Store& s) { s.setString("CurrentFuel", "30"); }, 62.0f},
        {"12.5", [](Store& s) { s.setFloat("CurrentFuel", 12.5f); }, 12.5f},
    };
    // Each case writes its value into a restarted game before loading the scene, because the
    // stored fuel is read and limited at load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        store().setInt("isfirstgame", 1);
        c.write(store());
        load("GameScene");
        EXPECT_FLOAT_EQ(bus().fuelTank, c.tank);
        EXPECT_EQ(panel().activeSelf(), c.tank <= 0.0f);
        EXPECT_FALSE(bus().engineRunning);
        EXPECT_FLOAT_EQ(store().getFloat("CurrentFuel", -1.0f), c.tank);
        if (c.tank <= 0.0f) {
            // The panel fills the tank as it would any empty one.
            store().setInt("coins", 20);
            level().addAutoFuel(10);
            EXPECT_EQ(level().totalFP->text, "20");
            level().payForFuel();
            EXPECT_FLOAT_EQ(bus().fuelTank, 10.0f);
        } else {
            // Ordering a whole tank shows that the free room was worked out from the limited
            // value: 0 litres for a full tank, 49.5 for a tank of 12.5.
            level().addAutoFuel(62);
            EXPECT_FLOAT_EQ(level().fuelCounter, 62.0f - c.tank);
        }
        EXPECT_TRUE(noErrors());
    }
}

// ---------------------------------------------------------------- tuning of the fuel use

namespace {

// Normal driving, as the tuning assumes it: the engine runs the whole level at about 40% throttle
// on average (pulling away, cruising, idling at the stops). A hard driver holds full throttle.
constexpr float kNormalThrottle = 0.4f;
// Coins for a litre, the price the panel tests see as well: 24.4 litres for 48.8.
constexpr float kPricePerLitre = 2.0f;
constexpr float kTank = 62.0f;
constexpr int kTollCharge = 40;

// Litres per second, in a straight line between the idle rate at throttle 0 and the full rate at
// 1. With rates of 0.02 and 0.1, a throttle of 0.4 gives 0.02 + 0.08 * 0.4 = 0.052.
float burnPerSecond(const FuelBurnData& burn, float throttle) {
    return burn.idle + (burn.fullThrottle - burn.idle) * throttle;
}

}  // namespace

// Guards the balance of the data: changing the burn rates or the minutes of the levels can fail it
// without any code changing. A tank of 12 to 18 minutes means a normal burn of about 0.057 to
// 0.086 litres per second.
TEST(FuelTuning, AFullTankLastsAboutThreeLevelsOfNormalDriving) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    const float perSecond = burnPerSecond(data.fuelBurn, kNormalThrottle);
    const float tankMinutes = kTank / perSecond / 60.0f;
    EXPECT_GE(tankMinutes, 12.0f);
    EXPECT_LE(tankMinutes, 18.0f);
    const int totalMinutes =
        std::accumulate(data.levels.begin(), data.levels.end(), 0,
                        [](int sum, const LevelData& l) { return sum + l.minutes; });
    // Both whole numbers are converted before dividing, otherwise the average would lose its
    // fraction.
    const float averageLevel =
        static_cast<float>(totalMinutes) / static_cast<float>(data.levels.size());
    const float levelsPerTank = tankMinutes / averageLevel;
    EXPECT_GE(levelsPerTank, 2.5f)
        << "average level " << averageLevel << " min, tank " << tankMinutes << " min";
    EXPECT_LE(levelsPerTank, 3.5f)
        << "average level " << averageLevel << " min, tank " << tankMinutes << " min";
}

// The fare of a level is at least its minimum passengers at the cheapest fare, less the toll when
// its route crosses the plaza; even driven flat out for its whole time, the fuel costs less.
TEST(FuelTuning, EveryLevelsFarePaysForTheFuelItBurns) {
    // Two demands on each level: the fare must be at least twice the fuel cost of normal driving,
    // and at least the cost of full throttle throughout. A three-minute level burning 0.1 litres
    // per second flat out, for example, uses 18 litres and needs a fare of 36 coins.
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    int cheapestFare = data.buses.front().Rent;
    for (const BusData& bus : data.buses) cheapestFare = std::min(cheapestFare, bus.Rent);
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        const LevelData& l = data.levels[i];
        // The toll is charged against any level whose route names the plaza, so adding it to a
        // route takes 40 coins from the fare tested here.
        const bool toll = std::find(l.route.begin(), l.route.end(), "TollPlaza") != l.route.end();
        const int fare = l.minimumPassengers * cheapestFare - (toll ? kTollCharge : 0);
        const float seconds = static_cast<float>(l.minutes) * 60.0f;
        const float normalCost =
            seconds * burnPerSecond(data.fuelBurn, kNormalThrottle) * kPricePerLitre;
        const float hardCost = seconds * burnPerSecond(data.fuelBurn, 1.0f) * kPricePerLitre;
        EXPECT_GE(static_cast<float>(fare), 2.0f * normalCost) << "level " << i;
        EXPECT_GE(static_cast<float>(fare), hardCost) << "level " << i;
    }
}

// Follows the rates from the data into every bus of the level and on into the tank. Ten seconds of
// idling take 0.5 litres, ten at full throttle another 2.5, leaving 59.
TEST_F(Refuelling, BusesBurnTheDataRatesAndAnEmptyTankStopsTheEngine) {
    // Rates of their own, so that the scene cannot pass on defaults that happen to match.
    GameData tuned = data();
    tuned.fuelBurn = {0.05f, 0.25f};
    // The scenes must be registered with the changed data before play() builds the level, as the
    // buses get their rates from it.
    registerGameScenes(engine(), std::make_shared<GameData>(tuned));
    play();
    VehicleController& vehicle = bus();
    for (const Ref<GameObject>& other : level().Buses) {
        EXPECT_FLOAT_EQ(other->getComponent<VehicleController>()->idleFuelBurn, 0.05f);
        EXPECT_FLOAT_EQ(other->getComponent<VehicleController>()->fullThrottleFuelBurn, 0.25f);
    }
    level().startEngine();
    seconds(10.0);
    EXPECT_NEAR(vehicle.fuelTank, 62.0f - 10.0f * 0.05f, 0.02f) << "idling";
    vehicle.setDriverInput(1.0f, 0.0f, 0.0f, false);
    seconds(10.0);
    EXPECT_NEAR(vehicle.fuelTank, 62.0f - 10.0f * 0.05f - 10.0f * 0.25f, 0.02f) << "full throttle";
    // At 0.25 litres per second this lasts 0.04 s, so the tank runs dry well within the half
    // second. The engine then stops and the panel opens, wherever the bus stands.
    vehicle.fuelTank = 0.01f;
    seconds(0.5);
    EXPECT_FALSE(vehicle.engineRunning);
    EXPECT_TRUE(panel().activeSelf());
}

// ---------------------------------------------------------------- the fuel data

namespace {

// Loads the shipped data from a temporary copy in which the object under key in file is replaced
// by replacement; returns the load's error, or "" when it loads.
std::string loadWithReplaced(const std::string& file, const std::string& key,
                             const std::string& replacement) {
    // Works on a copy so that the shipped files stay untouched. The process id in the folder's
    // name keeps test processes running side by side apart, and clearing the folder first removes
    // what an earlier run left.
    const std::filesystem::path from = CORVEL_DATA_DIR;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvel-fuel-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (entry.path().extension() == ".json")
            std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    std::ifstream in(from / file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Cuts from the quoted key to the first closing brace after it, so the object must not hold
    // another object; arrays are fine. The replacement brings its own key, which lets a case
    // rename or drop the entry.
    const auto start = text.find("\"" + key + "\"");
    const auto end = text.find('}', start);
    // A key that is not found returns a text of its own, which matches no expected error, so the
    // test fails instead of passing on unchanged data.
    if (start == std::string::npos || end == std::string::npos) return "no " + key + " in " + file;
    text.replace(start, end + 1 - start, replacement);
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the load reads it.
    std::ofstream(dir / file) << text;
    std::string error;
    try {
        loadGameData(dir);
    } catch (const DataError& e) {
        // Written against the folder read, shown here as data/.
        error = e.what();
        // The temporary folder differs from run to run, so it is swapped for "data/" to compare
        // with fixed texts. An error that does not begin with the folder is marked as such and so
        // cannot match.
        const std::string folder = dir.string() + "/";
        error = error.rfind(folder, 0) == 0 ? "data/" + error.substr(folder.size())
                                            : "not naming " + folder + ": " + error;
    }
    std::filesystem::remove_all(dir);
    return error;
}

}  // namespace

TEST(FuelDataFiles, BadPanelAmountsStopTheLoadNamingTheEntry) {
    struct Case {
        const char* panel;
        const char* error;
    };
    // The first case is a good panel and must load, which shows that the replacing itself does no
    // damage. The others each break one rule: a missing list, an amount out of range, a fraction,
    // too few or too many presets, a repeated step, or no panel at all.
    const Case cases[] = {
        {R"("fuelPanel": {"presets": [10, 20], "steps": [-1, 1]})", ""},
        {R"("fuelPanel": {"steps": [-1, 1]})", "data/world.json: fuelPanel: missing \"presets\""},
        {R"("fuelPanel": {"presets": [10, 63], "steps": [-1, 1]})",
         "data/world.json: fuelPanel: \"presets\" amounts must be from 1 to 62, not 0"},
        {R"("fuelPanel": {"presets": [10], "steps": [0, 1]})",
         "data/world.json: fuelPanel: \"steps\" amounts must be from -62 to 62, not 0"},
        {R"("fuelPanel": {"presets": [10, 2.5], "steps": [1]})",
         "data/world.json: fuelPanel: \"presets\" must hold whole numbers"},
        {R"("fuelPanel": {"presets": [], "steps": [1]})",
         "data/world.json: fuelPanel: \"presets\" must hold 1 to 4 amounts"},
        {R"("fuelPanel": {"presets": [1, 2, 3, 4, 5], "steps": [1]})",
         "data/world.json: fuelPanel: \"presets\" must hold 1 to 4 amounts"},
        {R"("fuelPanel": {"presets": [10], "steps": [5, -5, 5]})",
         "data/world.json: fuelPanel: \"steps\" lists 5 twice"},
        {R"("noPanel": {})", "data/world.json: missing \"fuelPanel\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadWithReplaced("world.json", "fuelPanel", c.panel), c.error) << c.panel;
}

// Both rates must be given as numbers, and full throttle may not burn less than idling. The error
// has to name the file, the object and the entry, so that whoever edits the data can find it.
TEST(FuelDataFiles, BadBurnRatesStopTheLoadNamingTheEntry) {
    struct Case {
        const char* burn;
        const char* error;
    };
    const Case cases[] = {
        {R"("fuelBurn": {"idle": 0.02, "fullThrottle": 0.1})", ""},
        {R"("fuelBurn": {"idle": 0.02})", "data/buses.json: fuelBurn: missing \"fullThrottle\""},
        {R"("fuelBurn": {"idle": -0.01, "fullThrottle": 0.1})",
         "data/buses.json: fuelBurn: \"idle\" must be from 0 to 1"},
        {R"("fuelBurn": {"idle": 0.2, "fullThrottle": 0.1})",
         "data/buses.json: fuelBurn: \"fullThrottle\" must be at least \"idle\""},
        {R"("fuelBurn": {"idle": "low", "fullThrottle": 0.1})",
         "data/buses.json: fuelBurn: \"idle\" must be a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadWithReplaced("buses.json", "fuelBurn", c.burn), c.error) << c.burn;
}
