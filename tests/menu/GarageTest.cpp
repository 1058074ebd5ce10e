/*
 * Opens the menu's garage, presses its buttons through the menu's own methods and checks the
 * labels, panels and sounds along with what is left in the store. The store carries the state: a
 * test writes wallet, selection or mute setting first and opens the garage afterwards, so the menu
 * starts from those values. Buses are numbered from 0 to 7, and a row of per-bus objects is
 * compared as a string with one digit per bus, 1 for shown.
 */
#include <string>

#include "menu/MenuFixture.h"
#include "platform/core/Shape.h"

using namespace corvel;

namespace {

class Garage : public MenuFixture {
  protected:
    CorvelMainMenu& openGarage() {
        openMenu();
        menu().gunselectionactive();
        return menu();
    }
    std::string status() { return menu().UnLockedText->getComponent<TextLabel>()->text; }
    // The bus on display and its card: exactly the selected one.
    void expectOnlyShown(int bus) {
        // For bus 5 this gives 00000100, so a second bus left showing fails just as a missing one
        // does. The index is not checked: bus must be 0 to 7.
        std::string expected(8, '0');
        expected[static_cast<std::size_t>(bus)] = '1';
        EXPECT_EQ(pattern(menu().Guns), expected);
        EXPECT_EQ(pattern(menu().GunSpecs), expected);
    }
};

}  // namespace

// Nothing is stored beforehand, so bus 0 counts as owned without a purchase, while bus 1, one
// press further, shows its price and the buy button.
TEST_F(Garage, TheFirstBusIsOwnedOnAFreshStore) {
    openGarage();
    EXPECT_EQ(status(), "Selected Bus is already purchased");
    EXPECT_EQ(menu().CurBusPrice->text, "UnLocked");
    EXPECT_FALSE(shown(menu().GunBuyButton));
    expectOnlyShown(0);
    menu().GNextButton();
    EXPECT_EQ(status(), "Buy More Busess to Have More Adventure");
    EXPECT_EQ(menu().CurBusPrice->text, std::to_string(data().buses[1].price));
    EXPECT_TRUE(shown(menu().GunBuyButton));
    EXPECT_NO_ERRORS();
}

TEST_F(Garage, NextAndPreviousWrapAroundAndStoreTheSelection) {
    struct Case {
        int from;
        bool next;
        int to;
    };
    // Both ends wrap, 7 to 0 and 0 to 7; the step from 6 to 7 shows that the last bus is reached
    // before wrapping.
    for (const Case& c : {Case{7, true, 0}, Case{6, true, 7}, Case{0, false, 7}, Case{3, true, 4},
                          Case{3, false, 2}}) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        // A new engine for each case: the count of "previous" lines below is 0 or 1 per case and
        // would add up over a shared log.
        makeEngine(1);
        store().setInt("CurrentBus", c.from);
        openGarage();
        // Raised by hand, so that the check below proves browsing hides the message of an earlier
        // purchase.
        menu().Successfulbuy->setActive(true);
        c.next ? menu().GNextButton() : menu().GPreviousButton();
        EXPECT_EQ(menu().CurBus, c.to);
        EXPECT_EQ(store().getInt("CurrentBus"), c.to);
        expectOnlyShown(c.to);
        EXPECT_FALSE(shown(menu().Successfulbuy));
        EXPECT_EQ(logCount("previous"), c.next ? 0 : 1);
        EXPECT_NO_ERRORS();
    }
}

TEST_F(Garage, AWalletOfThePriceBuysTheBusAndOneCoinShortDoesNot) {
    const int price = data().buses[2].price;
    struct Case {
        int wallet;
        bool bought;
        int left;
    };
    // The price itself is enough and leaves 0; one coin less, or a wallet already below zero, is
    // refused and stays as it was.
    for (const Case& c :
         {Case{price, true, 0}, Case{price - 1, false, price - 1}, Case{-40, false, -40}}) {
        SCOPED_TRACE(c.wallet);
        makeEngine(1);
        store().setInt("coins", c.wallet);
        // The garage opens on bus 2, the one whose price sets the wallets above.
        store().setInt("CurrentBus", 2);
        openGarage();
        menu().BuyButton();
        EXPECT_EQ(store().getInt("coins"), c.left);
        EXPECT_EQ(shown(menu().Successfulbuy), c.bought);
        EXPECT_EQ(shown(menu().UnSuccessfulbuy), !c.bought);
        // A purchase is recorded by the key's presence, so a refused one must not create it.
        EXPECT_EQ(store().hasKey("Bus2"), c.bought);
        EXPECT_EQ(sound().coins->isPlaying(), c.bought) << "the coins ring for a purchase only";
        EXPECT_EQ(shown(menu().GunBuyButton), !c.bought);
        EXPECT_EQ(menu().CurBusPrice->text, c.bought ? "UnLocked" : std::to_string(price));
        for (const auto& label : menu().cointexts) EXPECT_EQ(label->text, std::to_string(c.left));
        EXPECT_NO_ERRORS();
    }
}

TEST_F(Garage, UnlockingAllBusesOwnsEveryOne) {
    openGarage();
    menu().UnLockAllGuns();
    for (int bus = 0; bus < 8; ++bus) {
        SCOPED_TRACE(bus);
        menu().Gunbtn(bus);
        EXPECT_EQ(menu().CurBusPrice->text, "UnLocked");
        EXPECT_FALSE(shown(menu().GunBuyButton));
        // Unlocking all writes no key per bus, so a missing key alone does not mean a bus is
        // locked.
        EXPECT_FALSE(store().hasKey("Bus" + std::to_string(bus)));
    }
}

// Picking a bus clicks whatever the effects setting, and the click changes no setting: effects
// the player muted stay muted, in the store and on the settings' switch, through the next start.
TEST_F(Garage, PickingABusClicksButLeavesMutedEffectsMutedWhileBuyingStaysQuiet) {
    store().setInt("MuteOnlySound", 1);
    store().setInt("coins", 5);
    openGarage();
    menu().Gunbtn(2);
    EXPECT_TRUE(sound().clicksound->isPlaying());
    EXPECT_TRUE(sound().complete->isPlaying());
    // Silenced by hand, or the pick's click could still be playing when the check after BuyButton
    // looks for a new one.
    sound().clicksound->stop();
    EXPECT_EQ(store().getInt("MuteOnlySound"), 1);
    EXPECT_TRUE(menu().soundOff->activeSelf());
    EXPECT_FALSE(menu().soundOn->activeSelf());
    menu().BuyButton();
    EXPECT_FALSE(sound().clicksound->isPlaying());
    EXPECT_TRUE(shown(menu().UnSuccessfulbuy));
    // The level's effects stay quiet too: the next menu start still shows them off.
    load();
    EXPECT_TRUE(menu().soundOff->activeSelf());
    EXPECT_EQ(store().getInt("MuteOnlySound"), 1);

    // With the effects on, a pick leaves them on.
    store().setInt("MuteOnlySound", 0);
    menu().Gunbtn(3);
    EXPECT_EQ(store().getInt("MuteOnlySound"), 0);
}

TEST_F(Garage, BrowsingLeavesTheHighlightOfTheLastPickedBus) {
    openGarage();
    menu().Gunbtn(4);
    menu().GNextButton();
    EXPECT_EQ(menu().CurBus, 5);
    expectOnlyShown(5);
    EXPECT_EQ(pattern(menu().GunGlow), "00001000");
    menu().Gunbtn(1);
    // Bus 4 keeps its glow from the earlier pick, so two are lit at once.
    EXPECT_EQ(pattern(menu().GunGlow), "01001000");  // the glow of bus 5 was never lit
}

TEST_F(Garage, EveryBusHasACardFromItsData) {
    openGarage();
    // Both sizes are asserted before the loop, which indexes the lists unchecked.
    ASSERT_EQ(menu().GunSpecs.size(), 8u);
    ASSERT_EQ(menu().BusPrice.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const BusData& bus = data().buses[i];
        // Card objects are numbered from 1: bus 0 is on "BusName 1".
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(menu().BusPrice[i], bus.price);
        EXPECT_EQ(engine().findObject("BusName " + n)->getComponent<TextLabel>()->text, bus.name);
        EXPECT_EQ(engine().findObject("BusSeats " + n)->getComponent<TextLabel>()->text,
                  "Seats: " + std::to_string(bus.Passlimit));
        EXPECT_EQ(engine().findObject("BusFare " + n)->getComponent<TextLabel>()->text,
                  "Fare: " + std::to_string(bus.Rent) + " coins");
        // The display model is the one the levels drive: its size and colour.
        const Shape* model = menu().Guns[i]->getComponent<Shape>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->size, bus.size);
        EXPECT_EQ(model->colour, bus.colour);
    }
}
