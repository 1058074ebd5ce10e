/*
 * Drives the menu's accessory shop through its buttons and the calls behind them, then checks the
 * store, the shown items, the price label and the buy button against each other. openShop writes
 * the store before it opens the menu, and tap opens a category before it picks an item, since an
 * item number alone names no category. Ownership and fitting are separate entries: a record per
 * item, type and bus, and a slot per bus and type. Later tests follow the saved items into a level
 * and back, and check the cameras.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accessories/AcessorieArrays.h"
#include "accessories/AcessoriesManager.h"
#include "menu/MenuFixture.h"
#include "motion/OrbitCamera.h"
#include "motion/rotateArea.h"
#include "platform/input/Input.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

namespace {

// The menu's accessory shop on the garage's current bus.
class Shop : public MenuFixture {
  protected:
    // The flag is static, so it outlives a test's engine; left set by a drag, it would carry into
    // the next test of the same process.
    void TearDown() override { rotateArea::isRotating = false; }

    // Opens the menu with a saved current bus and coins, then the garage and the shop.
    CorvelMainMenu& openShop(int bus = 0, int coins = 0) {
        store().setInt("CurrentBus", bus);
        store().setInt("coins", coins);
        CorvelMainMenu& m = openMenu();
        m.gunselectionactive();
        press("garageToAcessories");
        return m;
    }
    // Opens a category and taps an item, as its buttons do.
    void tap(int itemType, int item) {
        menu().ShowAcessories(itemType);
        menu().show_acessories_specs(item);
    }
    // A slot that was never saved reads as 0, the same as one that holds item zero.
    int slot(int bus, int type) { return store().getInt(_Player_Prefs::equippedKey(bus, type), 0); }
    // The digits run item, type, bus, while slot takes the bus first: item 3 of type 1 on bus 0 is
    // "Acessories310".
    static std::string record(int item, int type, int bus) {
        return "Acessories" + std::to_string(item) + std::to_string(type) + std::to_string(bus);
    }
    acessories::Objects& items(int bus, int type) { return acessories::arrayOf(menu(), bus, type); }
    const std::string& priceLabel() { return menu().AcessoriePriceTxt->text; }
    bool buyShown() { return menu().purchaseBtn->activeSelf(); }
    // The expected row with a single item on, to compare with pattern(): only(2, 5) is "00100". n
    // has to be below of.
    static std::string only(std::size_t n, std::size_t of) {
        std::string p(of, '0');
        p[n] = '1';
        return p;
    }
};

TEST_F(Shop, AFreshStoreShowsItemZeroEverywhereAndOwnsNothing) {
    CorvelMainMenu& m = openShop();
    for (int b = 0; b < 8; ++b)
        for (int t = 0; t < 10; ++t) {
            ASSERT_EQ(items(b, t).size(), data().accessories[t].items.size());
            EXPECT_EQ(pattern(items(b, t)), only(0, items(b, t).size()))
                << acessories::arrayName(b, t);
        }
    for (int t = 0; t < 10; ++t) {
        // A tap on an item without a record is a preview: it brings up the price and the buy
        // button but leaves the slot at 0.
        tap(t, 1);
        EXPECT_EQ(priceLabel(), std::to_string(data().accessories[t].items[1].price)) << t;
        EXPECT_TRUE(buyShown()) << t;
        EXPECT_EQ(slot(0, t), 0) << t;
    }
    EXPECT_EQ(m.BobbleHeadsPrice.size(), data().accessories[0].items.size());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The owned item 2 is fitted by the tap alone. Item zero has no record, yet a tap fits it the same
// way and takes the slot back to 0.
TEST_F(Shop, TappingAnOwnedItemOrItemZeroEquipsItAtOnce) {
    store().setInt(record(2, 1, 0), 1);
    openShop();
    tap(1, 2);
    EXPECT_EQ(slot(0, 1), 2);
    EXPECT_EQ(priceLabel(), "Equiped");
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(pattern(menu().selectedFlags), only(2, menu().selectedFlags.size()));
    tap(1, 0);
    EXPECT_EQ(slot(0, 1), 0);
    EXPECT_EQ(priceLabel(), "Equiped");
    EXPECT_FALSE(buyShown());
    EXPECT_EQ(pattern(items(0, 1)), only(0, items(0, 1).size()));
}

TEST_F(Shop, ARecordOtherThanOneCountsAsNotOwned) {
    store().setInt(record(3, 1, 0), 2);
    openShop();
    tap(1, 3);
    EXPECT_EQ(slot(0, 1), 0);
    EXPECT_EQ(priceLabel(), std::to_string(data().accessories[1].items[3].price));
    EXPECT_TRUE(buyShown());
    EXPECT_EQ(pattern(items(0, 1)), only(3, items(0, 1).size()));  // shown, not fitted
}

// The pairs are 2 with 3 and 6 with 7, tried from both sides. The partner starts with an owned
// item in its slot, so the reset is visible as 2 becoming 0, and it happens even though the tapped
// item is only previewed. Afterwards the partner's row shows nothing, not even its item zero.
TEST_F(Shop, SelectingFromAnExclusivePairResetsItsPartner) {
    struct Case {
        int type, partner;
    };
    for (const Case c : {Case{2, 3}, Case{3, 2}, Case{6, 7}, Case{7, 6}}) {
        makeEngine(1);
        store().setInt(_Player_Prefs::equippedKey(0, c.partner), 2);
        store().setInt(record(2, c.partner, 0), 1);
        openShop();
        tap(c.type, 3);  // not owned: shown, not fitted
        EXPECT_EQ(slot(0, c.partner), 0) << c.type;
        EXPECT_EQ(slot(0, c.type), 0) << c.type;
        EXPECT_EQ(pattern(items(0, c.type)), only(3, items(0, c.type).size())) << c.type;
        EXPECT_EQ(pattern(items(0, c.partner)), std::string(items(0, c.partner).size(), '0'))
            << c.type;
    }
}

// Tries both sides of the limit. With exactly the price, the wallet ends at 0, the record becomes
// 1 and the slot 3; with one coin less, all three stay as they were and the item remains a preview
// with its price.
TEST_F(Shop, AWalletOfExactlyThePriceBuysAndOneCoinShortDoesNothing) {
    const int price = data().accessories[1].items[3].price;
    struct Case {
        int coins;
        bool bought;
    };
    for (const Case c : {Case{price, true}, Case{price - 1, false}}) {
        // Both cases use the record key "Acessories311", so each needs a fresh start: a purchase
        // kept from the first would make the item owned in the second.
        makeEngine(1);
        openShop(1, c.coins);
        tap(1, 3);
        menu().BuyAcessorie();
        EXPECT_EQ(store().getInt(record(3, 1, 1), 0), c.bought ? 1 : 0) << c.coins;
        EXPECT_EQ(slot(1, 1), c.bought ? 3 : 0) << c.coins;
        EXPECT_EQ(store().getInt("coins", -1), c.bought ? 0 : price - 1) << c.coins;
        EXPECT_EQ(buyShown(), !c.bought) << c.coins;
        EXPECT_EQ(sound().coins->isPlaying(), c.bought) << c.coins;
        EXPECT_EQ(priceLabel(), c.bought ? "Equiped" : std::to_string(price)) << c.coins;
        // Every coin label of the menu follows the wallet.
        for (const auto& label : menu().cointexts)
            EXPECT_EQ(label->text, std::to_string(c.bought ? 0 : price - 1)) << c.coins;
    }
}

// The bus is the last digit of the record key: the purchase writes "Acessories311", while bus 2
// depends on "Acessories312", which nobody has set.
TEST_F(Shop, AnItemBoughtForOneBusIsNotOwnedOnAnother) {
    const int price = data().accessories[1].items[3].price;
    openShop(1, price);
    tap(1, 3);
    menu().BuyAcessorie();
    ASSERT_EQ(priceLabel(), "Equiped");
    menu().Gunbtn(2);
    tap(1, 3);
    EXPECT_EQ(priceLabel(), std::to_string(price));
    EXPECT_TRUE(buyShown());
    EXPECT_EQ(slot(2, 1), 0);
}

// Five tabs open onto ten item types, so a tab's position and its item type differ: "Exhaust" is
// panel 4 but type 8. Panels are therefore checked by k and scroll views by itemType.
TEST_F(Shop, EachTabSelectsItsItemTypeAndViewpoint) {
    CorvelMainMenu& m = openShop(4);
    struct Case {
        const char* tab;
        int itemType;
        std::vector<Ref<GameObject>> CorvelMainMenu::*viewpoints;
    };
    const Case cases[] = {{"Interior", 0, &CorvelMainMenu::InteriorCameras},
                          {"RoofBar", 2, &CorvelMainMenu::RoofBarCameras},
                          {"MiddleBar", 4, &CorvelMainMenu::MiddleBarCameras},
                          {"FrontBar", 5, &CorvelMainMenu::FrontBarCameras},
                          {"Exhaust", 8, &CorvelMainMenu::SideExhaustCameras}};
    // Index 4 is the bus given to openShop. A quaternion and its negative are the same rotation,
    // hence the absolute dot product; a value above 0.9999 leaves less than about 1.7 degrees
    // between the two.
    auto cameraAt = [&](const std::vector<Ref<GameObject>>& viewpoints) {
        const Transform& v = viewpoints.at(4)->transform();
        const Transform& cam = m.AcessoriesCam->transform();
        return glm::length(cam.position() - v.position()) < 1e-4f &&
               std::abs(glm::dot(cam.rotation(), v.rotation())) > 0.9999f;
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        press(c.tab);
        EXPECT_EQ(m.ItemType, c.itemType) << c.tab;
        EXPECT_TRUE(cameraAt(m.*c.viewpoints)) << c.tab;
        EXPECT_EQ(pattern(m.AllAcessoriesTypesPaneles), only(k, 5)) << c.tab;
        EXPECT_EQ(pattern(m.All_Item_ScrolViews), only(static_cast<std::size_t>(c.itemType), 10))
            << c.tab;
        EXPECT_FALSE(shown(m.purchaseBtn)) << c.tab;
        EXPECT_FALSE(shown(m.PriceText)) << c.tab;
    }
    // On the interior tab the flags, up on the roof, are seen from outside, and the bobble heads
    // from inside again; on the exhaust tab the rear-exhaust category moves the camera round,
    // and back.
    m.ShowAcessories(1);
    EXPECT_TRUE(cameraAt(m.FlagCameras));
    m.ShowAcessories(0);
    EXPECT_TRUE(cameraAt(m.InteriorCameras));
    m.ShowAcessories(9);
    EXPECT_TRUE(cameraAt(m.RearExhaustCameras));
    m.ShowAcessories(8);
    EXPECT_TRUE(cameraAt(m.SideExhaustCameras));
    // The shop camera replaces the menu camera while the shop is open.
    EXPECT_TRUE(shown(m.AcessoriesCam));
    EXPECT_FALSE(shown(m.main_camera));
    // A visit that ended on "Exhaust" opens again on the first tab.
    press("AcessoriesTogarage");
    EXPECT_TRUE(shown(m.main_camera));
    EXPECT_TRUE(shown(m.GunsPnl));
    press("garageToAcessories");
    EXPECT_EQ(m.ItemType, 0);
    EXPECT_TRUE(shown(m.AllAcessoriesTypesPaneles[0]));
    EXPECT_TRUE(shown(m.All_Item_ScrolViews[0]));
    EXPECT_TRUE(cameraAt(m.InteriorCameras));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Separates what is saved from what is merely shown: the purchase is in the store and comes
// through both scene loads, while the previewed flag was never stored and is gone after the first.
TEST_F(Shop, TheSavedItemsAppearOnTheLevelsBusAndInTheGarageAtTheNextStartUp) {
    const int price = data().accessories[9].items[2].price;
    openShop(2, price);
    tap(9, 2);
    menu().BuyAcessorie();  // rear exhaust 2, bought and fitted
    tap(1, 4);              // flag 4 only previewed
    ASSERT_EQ(slot(2, 9), 2);
    // A level drives the bus with what was saved.
    store().setInt("isfirstgame", 1);
    load("GameScene");
    AcessoriesManager* level = engine().findObjectOfType<AcessoriesManager>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(pattern(level->bus3RearExhaust), only(2, level->bus3RearExhaust.size()));
    EXPECT_EQ(pattern(level->bus3Flags), only(0, level->bus3Flags.size()));
    // Back in the menu the garage bus shows the saved set again, the preview gone.
    load("CorvelMainMenu");
    EXPECT_EQ(pattern(items(2, 9)), only(2, items(2, 9).size()));
    EXPECT_EQ(pattern(items(2, 1)), only(0, items(2, 1).size()));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The same drag is made twice, from a button and from the display area, since the place of the
// press decides whether the camera turns. The drag without effect comes first, so one starting
// position serves both comparisons.
TEST_F(Shop, ADragOverTheBusDisplayTurnsTheGarageCameraAndADragElsewhereDoesNot) {
    CorvelMainMenu& m = openMenu();
    m.gunselectionactive();
    frames(1);
    OrbitCamera* orbit = m.main_camera->getComponent<OrbitCamera>();
    ASSERT_NE(orbit, nullptr);
    Input& input = engine().service<Input>();
    GameObject* area = engine().findObject("BusDisplayArea");
    ASSERT_NE(area, nullptr);
    const Vector3 before = m.main_camera->transform().position();
    input.pressPointer(engine().findObject("GNextButton"));
    input.movePointer({200.0f, 0.0f});
    frames(1);
    input.releasePointer();
    frames(5);
    EXPECT_LT(glm::length(m.main_camera->transform().position() - before), 1e-3f);
    input.pressPointer(area);
    input.movePointer({200.0f, 0.0f});
    frames(1);
    input.releasePointer();
    frames(5);
    EXPECT_GT(glm::length(m.main_camera->transform().position() - before), 1.0f);
    // Still circling the bus at the same distance.
    EXPECT_NEAR(glm::length(m.main_camera->transform().position() - orbit->target->position()),
                orbit->distance, 1e-3f);
}

}  // namespace
