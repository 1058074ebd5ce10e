#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "accessories/AcessorieArrays.h"
#include "accessories/AcessoriesManager.h"
#include "level/LevelFixture.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

namespace {

// ---------------------------------------------------------------- the catalogue

TEST(AccessoryCatalogue, TenCategoriesOfPricedItemsWithTheStockLookFirst) {
    const GameData data = loadGameData(CORVEL_DATA_DIR);
    ASSERT_EQ(data.accessories.size(), 10u);
    // One level's fare: the first bus's fare for the fewest passengers any level asks.
    int fewest = 1000;
    for (const LevelData& l : data.levels) fewest = std::min(fewest, l.minimumPassengers);
    const int fare = data.buses.front().Rent * std::max(fewest, 1);
    int cheapest = 1 << 30;
    int dearest = 0;
    for (std::size_t t = 0; t < data.accessories.size(); ++t) {
        const AccessoryCategory& c = data.accessories[t];
        EXPECT_GE(c.items.size(), 4u) << c.name;
        EXPECT_EQ(c.items[0].price, 0) << c.name;
        std::set<std::string> names;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_TRUE(names.insert(c.items[i].name).second) << c.name << " " << c.items[i].name;
            if (i == 0) continue;
            EXPECT_FALSE(c.items[i].parts.empty()) << c.name << " " << c.items[i].name;
            cheapest = std::min(cheapest, c.items[i].price);
            dearest = std::max(dearest, c.items[i].price);
        }
    }
    for (std::size_t t : {2u, 3u, 6u, 7u})
        EXPECT_TRUE(data.accessories[t].items[0].parts.empty()) << data.accessories[t].name;
    EXPECT_LT(cheapest, fare);
    EXPECT_GE(dearest, fare * 10);  // many levels of saving
}

// ---------------------------------------------------------------- fitting in a gameplay scene

class Fitting : public LevelFixture {
  protected:
    // Loads a gameplay scene with the saved current bus.
    AcessoriesManager& play(int bus, const std::string& scene = "GameScene") {
        store().setInt("CurrentBus", bus);
        store().setInt("isfirstgame", 1);
        load(scene);
        AcessoriesManager* m = engine().findObjectOfType<AcessoriesManager>();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    // The indices of the shown objects of an array.
    static std::vector<int> shown(const acessories::Objects& items) {
        std::vector<int> on;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->activeSelf()) on.push_back(static_cast<int>(i));
        return on;
    }
    void slot(int bus, int type, int item) {
        store().setInt(_Player_Prefs::equippedKey(bus, type), item);
        if (item != 0)
            store().setInt(
                "Acessories" + std::to_string(item) + std::to_string(type) + std::to_string(bus),
                1);
    }
};

TEST_F(Fitting, AFreshStoreShowsItemZeroOfEveryCategoryOnTheFirstBus) {
    for (const std::string scene : {"GameScene", "GameScene1", "GameScene2"}) {
        restart();
        AcessoriesManager& m = play(0, scene);
        for (int b = 0; b < 8; ++b)
            for (int t = 0; t < 10; ++t) {
                const acessories::Objects& items = acessories::arrayOf(m, b, t);
                ASSERT_EQ(items.size(), data().accessories[t].items.size());
                EXPECT_EQ(shown(items), std::vector<int>{0})
                    << scene << " " << acessories::arrayName(b, t);
            }
        EXPECT_TRUE(errors().empty()) << scene;
    }
}

TEST_F(Fitting, TheSavedItemsAppearOnTheBusInPlay) {
    slot(3, 1, 2);  // bus number 4: flag 2
    slot(3, 9, 3);  // and rear exhaust 3
    slot(0, 1, 1);  // bus number 1's flag is not fitted: bus 4 is in play
    AcessoriesManager& m = play(3);
    EXPECT_EQ(shown(m.bus4Flags), std::vector<int>{2});
    EXPECT_EQ(shown(m.bus4RearExhaust), std::vector<int>{3});
    EXPECT_EQ(shown(m.bus4BobbleHeads), std::vector<int>{0});
    EXPECT_EQ(shown(m.bus1Flags), std::vector<int>{0});
    // The holders hang on the drivable bus itself, so the items drive with it.
    GameObject* bus = level().Buses[3].get();
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(m.bus4Flags[2]->transform().isChildOf(bus->transform()));
    seconds(15.1);  // the hand-over shows the bus
    EXPECT_TRUE(m.bus4Flags[2]->activeInHierarchy());
    EXPECT_FALSE(m.bus4Flags[0]->activeInHierarchy());
}

// The copies the cutscenes show (the opening's copy of the bus model, the arrival's bus) wear
// the same accessories as the bus in play, item for item, in every gameplay scene.
TEST_F(Fitting, TheCutscenesCopiesOfTheBusWearItsSavedItems) {
    // Which accessory holders of a bus are shown, in the order they hang on it.
    auto look = [](const GameObject& bus) {
        std::vector<std::string> on;
        for (const Transform* rack : bus.transform().children()) {
            if (rack->gameObject().name() != "Accessories") continue;
            for (const Transform* holder : rack->children())
                if (holder->gameObject().activeSelf()) on.push_back(holder->gameObject().name());
        }
        return on;
    };
    for (const std::string scene : {"GameScene", "GameScene1", "GameScene2"}) {
        restart();
        slot(2, 1, 2);  // bus number 3: flag 2
        slot(2, 2, 1);  // roof light 1
        slot(2, 8, 3);  // side exhaust 3
        AcessoriesManager& m = play(2, scene);
        const GameObject* driven = level().Buses[2].get();
        const GameObject* opening = level().instantiatedBus.get();
        const GameObject* arrival = engine().findObject("ArrivalBus 3");
        ASSERT_TRUE(driven && opening && arrival) << scene;
        const std::vector<std::string> fitted = look(*driven);
        ASSERT_EQ(fitted.size(), 10u) << scene;
        EXPECT_NE(std::find(fitted.begin(), fitted.end(), m.bus3Flags[2]->name()), fitted.end());
        EXPECT_EQ(look(*opening), fitted) << scene;
        EXPECT_EQ(look(*arrival), fitted) << scene;
        EXPECT_TRUE(errors().empty()) << scene;
    }
}

TEST_F(Fitting, BothCategoriesOfAnExclusivePairShowTheirOwnSlot) {
    slot(0, 2, 3);  // roof light 3
    slot(0, 3, 0);  // roof light bar reset by the shop
    AcessoriesManager& m = play(0);
    EXPECT_EQ(shown(m.bus1RoofLights), std::vector<int>{3});
    EXPECT_EQ(shown(m.bus1RoofLightBars), std::vector<int>{0});
}

TEST_F(Fitting, ASavedBusOutsideTheGarageChangesNothing) {
    for (int bus : {8, -1}) {
        restart();
        slot(0, 1, 2);
        AcessoriesManager& m = play(bus);
        for (int b = 0; b < 8; ++b)
            for (int t = 0; t < 10; ++t)
                EXPECT_EQ(shown(acessories::arrayOf(m, b, t)), std::vector<int>{0}) << bus;
    }
}

TEST_F(Fitting, ABadStoredRecordShowsItemZeroWithOneErrorLineAndTheOthersGoOn) {
    struct Case {
        const char* what;
        int slot;
        int record;
        const char* says;
    };
    for (const Case c :
         {Case{"beyond the items", 99, 1, "stored item 99 is not one of its 5 items"},
          Case{"one past the last item", 5, 1, "stored item 5 is not one of its 5 items"},
          Case{"negative", -3, 1, "stored item -3 is not one of its 5 items"},
          Case{"record of 2", 2, 2, "stored item 2 has an ownership record of 2"},
          Case{"record of -1", 3, -1, "stored item 3 has an ownership record of -1"}}) {
        restart();
        store().setInt("Bus2Flags", c.slot);
        store().setInt("Acessories" + std::to_string(c.slot) + "11", c.record);
        slot(1, 5, 2);  // the front lights are fitted all the same
        AcessoriesManager& m = play(1);
        EXPECT_EQ(shown(m.bus2Flags), std::vector<int>{0}) << c.what;
        EXPECT_EQ(shown(m.bus2FrontLights), std::vector<int>{2}) << c.what;
        ASSERT_EQ(errors().size(), 1u) << c.what;
        EXPECT_EQ(errors()[0], std::string("error: AcessoriesManager.Bus1AcessoriesLevelStartUp: "
                                           "bus2Flags: ") +
                                   c.says + "; item 0 shown")
            << c.what;
    }
}

}  // namespace
