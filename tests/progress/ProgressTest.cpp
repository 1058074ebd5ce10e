/*
 * Checks the static accessors for saved player progress against the store of a fresh engine,
 * pinning down the key text, value type and default of what they read and write. The accessors
 * take no store argument, yet their writes are expected in the fixture's store, so that engine has
 * to exist before they are called. Simple values are tested through tables of cases, each run on
 * an emptied store. The equipped slots are tested through a generated table of function pointers,
 * compared with keys spelled out separately here. The remaining tests cover coin arithmetic, the
 * unlock-all operations and values of the wrong type.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/store/Store.h"
#include "progress/_PlayerPref.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

namespace {

// A fresh installation: an engine of its own with an empty in-memory store.
class Progress : public ::testing::Test {
  protected:
    Engine engine;
    // Refers into engine, so it must stay declared after it: members are initialised in
    // declaration order.
    Store& store = engine.store();

    // The store holds exactly this one key with this value and type.
    void expectOnlyKey(const std::string& key, const Store::StoredValue& value) {
        // Counting the entries catches a write to a second key as well as a missing one. A failed
        // ASSERT leaves only this helper, so the calling test carries on with its next statement.
        ASSERT_EQ(store.entries().size(), 1u) << "expected only " << key;
        ASSERT_TRUE(store.get(key).has_value()) << key << " was not written";
        EXPECT_EQ(*store.get(key), value) << key;
    }
};

// The slot suffixes of the keys, by category, as the save file spells them.
const std::array<std::string, 10> kSuffixes = {
    "BoobleHead",  "Flags",          "RoofLights",    "RoofLightsBar", "MiddleLights",
    "FrontLights", "FrontLightsBar", "FrontBullsBar", "SideExhaust",   "RearExhaust"};

// One row per equipped slot. Plain function pointers are enough because the accessors are static,
// and they let a single loop drive all the separately named pairs.
struct SlotAccessor {
    int bus;  // bus number 1-8
    // Index into kSuffixes, 0-9.
    int category;
    const char* name;
    void (*set)(int);
    int (*get)();
};

// Builds one row from a bus number and a stem: 3 and Flags give the name "Bus3Flags" with
// &setBus3Flags and &getBus3Flags. The trailing comma separates the rows in the initialiser list.
// The suffix argument stays out of the row, since the expected key text is taken from kSuffixes
// instead.
#define PROGRESS_TEST_SLOT(bus, category, stem, suffix)                              \
    SlotAccessor{bus, category, "Bus" #bus #stem, &_Player_Prefs::setBus##bus##stem, \
                 &_Player_Prefs::getBus##bus##stem},
const std::vector<SlotAccessor> kSlotAccessors = {PLAYER_PREFS_EQUIPPED_SLOTS(PROGRESS_TEST_SLOT)};
#undef PROGRESS_TEST_SLOT

}  // namespace

TEST_F(Progress, FreshInstallationReadsEveryDefault) {
    // Fuel is the one number here whose default is not zero, so a missing key must not be read as
    // an empty tank.
    EXPECT_EQ(_Player_Prefs::GetFuel(), 62.0f);
    EXPECT_EQ(_Player_Prefs::getName(), "");
    EXPECT_EQ(_Player_Prefs::GetCoins(), 0);
    EXPECT_EQ(_PlayerPref::GetCoins(), 0);
    EXPECT_EQ(_Player_Prefs::GetStatus(), 0);
    EXPECT_EQ(_Player_Prefs::GetCurrentLevel(), 0);
    EXPECT_EQ(_Player_Prefs::GetMode1Level(), 0);
    EXPECT_EQ(_Player_Prefs::GetCurrentBus(), 0);
    EXPECT_EQ(_Player_Prefs::GetAllBusesUnlocked(), 0);
    EXPECT_EQ(_Player_Prefs::getAvatar(), 0);
    EXPECT_EQ(_Player_Prefs::getControll(), 0);
    EXPECT_EQ(_Player_Prefs::GetMuteOnlyMusic(), 0);
    EXPECT_EQ(_Player_Prefs::GetMuteOnlySound(), 0);
    EXPECT_EQ(_PlayerPref::GetLevelNo(), 0);
    EXPECT_EQ(_PlayerPref::GetMode3LevelNo(), 0);
    EXPECT_EQ(_PlayerPref::GetMode5LevelNo(), 0);
    for (int bus = 0; bus < 8; ++bus) {
        EXPECT_EQ(_Player_Prefs::GetBusLockState(bus), 0) << bus;
        for (int category = 0; category < 10; ++category)
            for (int item : {0, 3, 12}) {
                EXPECT_EQ(_Player_Prefs::GetUnLockAcessorie(item, category, bus), 0);
            }
    }
    for (const SlotAccessor& slot : kSlotAccessors) EXPECT_EQ(slot.get(), 0) << slot.name;
    // Reading never writes.
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(Progress, EachOperationWritesItsOwnKeyAndReadsItBack) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string key;
        Store::StoredValue stored;
        std::function<Store::StoredValue()> read;  // null for write-only keys
    };
    // Keys are written out as literals, so changing one, which would cut existing saves off from
    // their values, fails here. Accessory keys join item, category and bus without separators:
    // (12, 5, 7) gives "Acessories1257". Some keys differ from the function name, as with
    // SetAllGunsUnlock, which writes "SetAllBusesUnlock".
    const std::vector<Case> cases = {
        {"SetStatus", [] { _Player_Prefs::SetStatus(1); }, "Status", 1,
         [] { return _Player_Prefs::GetStatus(); }},
        {"SetCurrentLevel", [] { _Player_Prefs::SetCurrentLevel(7); }, "CurrentLevel", 7,
         [] { return _Player_Prefs::GetCurrentLevel(); }},
        {"SetMode1Level", [] { _Player_Prefs::SetMode1Level(5); }, "mode1Level", 5,
         [] { return _Player_Prefs::GetMode1Level(); }},
        {"SetFuel", [] { _Player_Prefs::SetFuel(24.4f); }, "CurrentFuel", 24.4f,
         [] { return _Player_Prefs::GetFuel(); }},
        {"SetCurrentBus", [] { _Player_Prefs::SetCurrentBus(3); }, "CurrentBus", 3,
         [] { return _Player_Prefs::GetCurrentBus(); }},
        {"addCoins", [] { _Player_Prefs::addCoins(25); }, "coins", 25,
         [] { return _Player_Prefs::GetCoins(); }},
        {"AddCoins", [] { _PlayerPref::AddCoins(25); }, "coins", 25,
         [] { return _PlayerPref::GetCoins(); }},
        {"SetUnLockBus", [] { _Player_Prefs::SetUnLockBus(3); }, "Bus3", 1,
         [] { return _Player_Prefs::GetBusLockState(3); }},
        {"SetUnLockAcessorie 3 2 0", [] { _Player_Prefs::SetUnLockAcessorie(3, 2, 0); },
         "Acessories320", 1, [] { return _Player_Prefs::GetUnLockAcessorie(3, 2, 0); }},
        {"SetUnLockAcessorie 12 5 7", [] { _Player_Prefs::SetUnLockAcessorie(12, 5, 7); },
         "Acessories1257", 1, [] { return _Player_Prefs::GetUnLockAcessorie(12, 5, 7); }},
        {"setAvatar", [] { _Player_Prefs::setAvatar(4); }, "avatar", 4,
         [] { return _Player_Prefs::getAvatar(); }},
        {"setControll", [] { _Player_Prefs::setControll(2); }, "Controll", 2,
         [] { return _Player_Prefs::getControll(); }},
        {"setName", [] { _Player_Prefs::setName("Ana \"Bus\" Ü"); }, "Name",
         std::string("Ana \"Bus\" Ü"), [] { return _Player_Prefs::getName(); }},
        {"SetMuteOnlyMusic", [] { _Player_Prefs::SetMuteOnlyMusic(1); }, "MuteOnlyMusic", 1,
         [] { return _Player_Prefs::GetMuteOnlyMusic(); }},
        {"SetMuteOnlySound", [] { _Player_Prefs::SetMuteOnlySound(1); }, "MuteOnlySound", 1,
         [] { return _Player_Prefs::GetMuteOnlySound(); }},
        {"SetLevelNo", [] { _PlayerPref::SetLevelNo(4); }, "LevelNo", 4,
         [] { return _PlayerPref::GetLevelNo(); }},
        {"SetAllGunsUnlock", [] { _PlayerPref::SetAllGunsUnlock(); }, "SetAllBusesUnlock", 1,
         [] { return _Player_Prefs::GetAllBusesUnlocked(); }},
        {"SetHomeLevelNo", [] { _PlayerPref::SetHomeLevelNo(3); }, "HomeLevelNo", 3, nullptr},
        {"SetMuteEveryThing", [] { _PlayerPref::SetMuteEveryThing(1); }, "MuteEveryThing", 1,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the one-key check and for the coin cases, which add to what is there: without
        // it the second credit of 25 would store 50.
        store.deleteAll();
        c.write();
        expectOnlyKey(c.key, c.stored);
        // An empty std::function tests as false; calling it would throw std::bad_function_call.
        if (c.read) {
            EXPECT_EQ(c.read(), c.stored);
        }
    }
}

TEST_F(Progress, ReadersUseTheKeysTheOtherPartsOfTheGameWrite) {
    struct Case {
        std::string key;
        int value;
        std::function<int()> read;
    };
    const std::vector<Case> cases = {
        {"Mode3LevelNo", 4, [] { return _PlayerPref::GetMode3LevelNo(); }},
        {"Mode5LevelNo", 6, [] { return _PlayerPref::GetMode5LevelNo(); }},
        {"Bus0", 1, [] { return _Player_Prefs::GetBusLockState(0); }},
        {"Bus7", 1, [] { return _Player_Prefs::GetBusLockState(7); }},
        {"Acessories1257", 1, [] { return _Player_Prefs::GetUnLockAcessorie(12, 5, 7); }},
        {"Acessories090", 1, [] { return _Player_Prefs::GetUnLockAcessorie(0, 9, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        store.deleteAll();
        // Reading 0 first shows that the value read next comes from the key set in between.
        EXPECT_EQ(c.read(), 0);
        store.setInt(c.key, c.value);
        EXPECT_EQ(c.read(), c.value);
    }
}

// Every one of the 160 slot operations, against the key text the save file uses.
TEST_F(Progress, EverySlotGetterReadsTheKeyItsSetterWritesAndNoOther) {
    // 8 buses times 10 categories. Without this check a row dropped from the list would simply go
    // untested.
    ASSERT_EQ(kSlotAccessors.size(), 80u);
    for (const SlotAccessor& slot : kSlotAccessors) {
        SCOPED_TRACE(slot.name);
        const std::string key = "Bus" + std::to_string(slot.bus) +
                                kSuffixes.at(static_cast<std::size_t>(slot.category));
        // Gives every slot its own nonzero value, from 110 to 189: bus 3, category 1 gives 100 +
        // 30 + 1 = 131. A getter reading the wrong slot therefore cannot match by chance.
        const int item = 100 + slot.bus * 10 + slot.category;
        store.deleteAll();
        slot.set(item);
        expectOnlyKey(key, item);
        EXPECT_EQ(slot.get(), item);
        // The other 79 getters must still see the default, which exposes two slots sharing a key.
        for (const SlotAccessor& other : kSlotAccessors) {
            if (&other != &slot) {
                EXPECT_EQ(other.get(), 0) << other.name;
            }
        }
        // The numeric form addresses the same slot by bus index.
        EXPECT_EQ(_Player_Prefs::equippedKey(slot.bus - 1, slot.category), key);
        EXPECT_EQ(_Player_Prefs::getEquipped(slot.bus - 1, slot.category), item);
        // The numeric form counts buses from 0, hence slot.bus - 1. Writing a changed value, 132
        // after 131, proves that the named getter sees this write and not the earlier one.
        _Player_Prefs::setEquipped(slot.bus - 1, slot.category, item + 1);
        EXPECT_EQ(slot.get(), item + 1);
    }
}

TEST_F(Progress, SlotKeysKeepTheSaveFileSpellingAndTheBusNumber) {
    // The function says Bobble but the key says Booble. Correcting the key would lose the item in
    // existing saves.
    _Player_Prefs::setBus1BobbleHead(2);
    EXPECT_EQ(store.getInt("Bus1BoobleHead", -1), 2);
    _Player_Prefs::setBus8RearExhaust(5);
    EXPECT_EQ(store.getInt("Bus8RearExhaust", -1), 5);
    // "Bus3Flags" is a slot of bus number 3; "Bus3" is the ownership of bus index 3.
    _Player_Prefs::setBus3Flags(4);
    EXPECT_EQ(_Player_Prefs::GetBusLockState(3), 0);
    _Player_Prefs::SetUnLockBus(3);
    EXPECT_EQ(_Player_Prefs::getBus3Flags(), 4);
    EXPECT_EQ(_Player_Prefs::getBus4Flags(), 0);
    // The four keys are Bus1BoobleHead, Bus8RearExhaust, Bus3Flags and Bus3.
    EXPECT_EQ(store.entries().size(), 4u);
}

TEST_F(Progress, NumericSlotAccessOutsideTheTableRaisesAGameError) {
    // Valid bus indices are 0-7 and categories 0-9, so these calls try the first value past an
    // edge. The refused write must also leave the store empty.
    EXPECT_THROW(_Player_Prefs::getEquipped(8, 0), GameError);
    EXPECT_THROW(_Player_Prefs::getEquipped(-1, 0), GameError);
    EXPECT_THROW(_Player_Prefs::setEquipped(0, 10, 1), GameError);
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(Progress, AddingCoinsAppliesTheSignedAmountWithoutBounds) {
    struct Case {
        int wallet;
        int amount;
        int expected;
    };
    // The last case expects the wallet to wrap. Overflow of a plain signed addition is undefined
    // in C++, so the sum must be formed in a way that defines wrapping.
    const std::vector<Case> cases = {
        {120, -50, 70},
        {5, -10, -5},  // a negative credit is applied as it is
        {0, 100, 100},
        {50, -50, 0},
        {-5, 3, -2},
        {std::numeric_limits<int>::max(), 1,
         std::numeric_limits<int>::min()},  // a 32-bit wallet wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wallet) + " + " + std::to_string(c.amount));
        // Overwrites the previous case's result, so no clearing is needed between cases.
        store.setInt("coins", c.wallet);
        _Player_Prefs::addCoins(c.amount);
        EXPECT_EQ(_Player_Prefs::GetCoins(), c.expected);
        // The second entry point is the same wallet.
        store.setInt("coins", c.wallet);
        _PlayerPref::AddCoins(c.amount);
        EXPECT_EQ(_PlayerPref::GetCoins(), c.expected);
        EXPECT_EQ(_Player_Prefs::GetCoins(), c.expected);
    }
    // No wallet yet: credits start from 0.
    store.deleteAll();
    // The two entry points add to one total: 0 + 50 + 100 = 150.
    _PlayerPref::AddCoins(50);
    _Player_Prefs::addCoins(100);
    EXPECT_EQ(_Player_Prefs::GetCoins(), 150);
}

TEST_F(Progress, UnlockingAllLevelsLeavesTheFirstModeProgressAlone) {
    _PlayerPref::SetAllLevelsUnlocked();
    EXPECT_EQ(store.getInt("SetAllLevelsUnlocked", -1), 1);
    EXPECT_EQ(_PlayerPref::GetLevelNo(), 19);
    EXPECT_EQ(store.getInt("HomeLevelNo", -1), 19);
    EXPECT_FALSE(store.hasKey("mode1Level"));
    // The three entries are the flag, LevelNo and HomeLevelNo; a first-mode key would make a
    // fourth.
    EXPECT_EQ(store.entries().size(), 3u);

    // Repeats the unlock with first-mode progress already saved, since the check above only covers
    // a key that was absent.
    _Player_Prefs::SetMode1Level(4);
    _PlayerPref::SetAllLevelsUnlocked();
    EXPECT_EQ(_Player_Prefs::GetMode1Level(), 4);
}

TEST_F(Progress, UnlockingAllBusesIsReadByTheLockTest) {
    EXPECT_EQ(_Player_Prefs::GetAllBusesUnlocked(), 0);
    _PlayerPref::SetAllGunsUnlock();
    EXPECT_EQ(_Player_Prefs::GetAllBusesUnlocked(), 1);
}

TEST_F(Progress, AHandEditedValueOfAnotherTypeReadsAsTheDefault) {
    store.setString("coins", "lots");
    // An int under a float key is not converted: fuel reads as the default 62, not as 10.
    store.setInt("CurrentFuel", 10);
    store.setInt("Name", 3);
    EXPECT_EQ(_Player_Prefs::GetCoins(), 0);
    EXPECT_EQ(_Player_Prefs::GetFuel(), 62.0f);
    EXPECT_EQ(_Player_Prefs::getName(), "");
    // The unreadable text counts as 0, so the sum is 10, and the write replaces the string with an
    // int.
    _Player_Prefs::addCoins(10);
    EXPECT_EQ(store.get("coins"), Store::StoredValue(10));
}
