/*
 * Keeps the player's progress, fuel, wallet, unlocks and equipped items in PreferenceStore,
 * holding nothing in memory but the key texts. Plain figures use a fixed key each, while unlock
 * keys are built from their indices on each call. Equipped items use a table of keys expanded from
 * PLAYER_PREFS_EQUIPPED_SLOTS, which also generates a named setter and getter for each row. The
 * named accessors and the indexed setEquipped and getEquipped therefore reach the same stored
 * values.
 */
#include "progress/_Player_Prefs.h"

#include <array>

#include "platform/core/GameError.h"
#include "platform/core/PreferenceStore.h"
#include "progress/GameRules.h"

using corvel::PreferenceStore;

namespace {

// The keys, made once: a write every frame should not build its key text every frame.
const std::string kStatus = "Status";
const std::string kCurrentLevel = "CurrentLevel";
const std::string kMode1Level = "mode1Level";
const std::string kCurrentFuel = "CurrentFuel";
const std::string kCurrentBus = "CurrentBus";
const std::string kCoins = "coins";
// Written by _PlayerPref::SetAllGunsUnlock through a constant of its own with the same text;
// change both together.
const std::string kAllBusesUnlock = "SetAllBusesUnlock";
const std::string kAvatar = "avatar";
const std::string kControll = "Controll";
const std::string kName = "Name";
const std::string kMuteOnlyMusic = "MuteOnlyMusic";
const std::string kMuteOnlySound = "MuteOnlySound";

using SlotKeys =
    std::array<std::array<std::string, _Player_Prefs::kSlotCount>, _Player_Prefs::kBusCount>;

// Every equipped-slot key, by bus index and category, built from the slot table.
const SlotKeys& slotKeys() {
    // Built on the first call and kept until the program ends, so the references handed out by
    // equippedKey stay valid.
    static const SlotKeys keys = [] {
        SlotKeys k;
#define PLAYER_PREFS_SLOT_KEY(bus, category, stem, suffix) \
    k[(bus)-1][(category)] = "Bus" #bus suffix;
        // Each row fills one cell: bus 2 with category 0 writes k[1][0], whose key is "Bus2"
        // followed by the row's suffix. The bus must be a bare number in the table, because it is
        // turned into text and, further down, pasted into method names. A pair without a row keeps
        // an empty key.
        PLAYER_PREFS_EQUIPPED_SLOTS(PLAYER_PREFS_SLOT_KEY)
#undef PLAYER_PREFS_SLOT_KEY
        return k;
    }();
    return keys;
}

}  // namespace

void _Player_Prefs::SetStatus(int l) {
    PreferenceStore::setInt(kStatus, l);
}
int _Player_Prefs::GetStatus() {
    return PreferenceStore::getInt(kStatus, 0);
}

void _Player_Prefs::SetCurrentLevel(int l) {
    PreferenceStore::setInt(kCurrentLevel, l);
}
int _Player_Prefs::GetCurrentLevel() {
    return PreferenceStore::getInt(kCurrentLevel, 0);
}

void _Player_Prefs::SetMode1Level(int l) {
    PreferenceStore::setInt(kMode1Level, l);
}
int _Player_Prefs::GetMode1Level() {
    return PreferenceStore::getInt(kMode1Level, 0);
}

void _Player_Prefs::SetFuel(float l) {
    PreferenceStore::setFloat(kCurrentFuel, l);
}
float _Player_Prefs::GetFuel() {
    // With no fuel stored yet the tank reads as full, 62 litres, where the integer figures here
    // start at 0.
    return PreferenceStore::getFloat(kCurrentFuel, GameRules::kTankLitres);
}

void _Player_Prefs::SetCurrentBus(int l) {
    PreferenceStore::setInt(kCurrentBus, l);
}
int _Player_Prefs::GetCurrentBus() {
    return PreferenceStore::getInt(kCurrentBus, 0);
}

// Credits and debits alike; callers test affordability before a debit, and a negative credit
// (a fare after a large toll) is applied as it is.
void _Player_Prefs::addCoins(int l) {
    // Widened before adding so the addition cannot overflow: 2147483647 coins plus 1 gives
    // 2147483648 here, which the cast below stores as -2147483648.
    const long long sum = static_cast<long long>(PreferenceStore::getInt(kCoins, 0)) + l;
    // The wallet is a 32-bit integer; wrap as the stored type does instead of overflowing.
    PreferenceStore::setInt(kCoins, static_cast<int>(static_cast<unsigned int>(sum)));
}
int _Player_Prefs::GetCoins() {
    return PreferenceStore::getInt(kCoins, 0);
}

void _Player_Prefs::SetUnLockBus(int index) {
    // The index enters the key unshifted, so index 0 is "Bus0", while the slot keys number their
    // buses from the table's own bus column. Slot keys share the "Bus" prefix, so a suffix must
    // keep them distinct from these.
    PreferenceStore::setInt("Bus" + std::to_string(index), 1);
}
// Looks at this bus's own key only; the unlock of all buses is a separate flag, so a caller
// deciding ownership has to ask GetAllBusesUnlocked too.
int _Player_Prefs::GetBusLockState(int index) {
    return PreferenceStore::getInt("Bus" + std::to_string(index), 0);
}

int _Player_Prefs::GetAllBusesUnlocked() {
    return PreferenceStore::getInt(kAllBusesUnlock, 0);
}

void _Player_Prefs::setAvatar(int index) {
    PreferenceStore::setInt(kAvatar, index);
}
int _Player_Prefs::getAvatar() {
    return PreferenceStore::getInt(kAvatar, 0);
}

void _Player_Prefs::setControll(int index) {
    PreferenceStore::setInt(kControll, index);
}
int _Player_Prefs::getControll() {
    return PreferenceStore::getInt(kControll, 0);
}

void _Player_Prefs::setName(const std::string& name) {
    PreferenceStore::setString(kName, name);
}
std::string _Player_Prefs::getName() {
    return PreferenceStore::getString(kName, "");
}

void _Player_Prefs::SetMuteOnlyMusic(int l) {
    PreferenceStore::setInt(kMuteOnlyMusic, l);
}
int _Player_Prefs::GetMuteOnlyMusic() {
    return PreferenceStore::getInt(kMuteOnlyMusic, 0);
}

void _Player_Prefs::SetMuteOnlySound(int l) {
    PreferenceStore::setInt(kMuteOnlySound, l);
}
int _Player_Prefs::GetMuteOnlySound() {
    return PreferenceStore::getInt(kMuteOnlySound, 0);
}

namespace {
// "Acessories" + item + category + bus index, each in plain decimal with no separator.
std::string accessoryKey(int index, int itemType, int bus_n) {
    // Item 4, category 1, bus 2 gives "Acessories412". The order and the spelling are part of the
    // stored data: change either and unlocks already saved read as 0.
    return "Acessories" + std::to_string(index) + std::to_string(itemType) + std::to_string(bus_n);
}
}  // namespace

void _Player_Prefs::SetUnLockAcessorie(int index, int itemType, int bus_n) {
    PreferenceStore::setInt(accessoryKey(index, itemType, bus_n), 1);
}
int _Player_Prefs::GetUnLockAcessorie(int index, int itemType, int bus_n) {
    return PreferenceStore::getInt(accessoryKey(index, itemType, bus_n), 0);
}

// Expands one table row into a setter and getter pair, with the bus number and stem pasted into
// the names. The stem shapes only the method names and the suffix only the key, so renaming a stem
// leaves stored data readable.
#define PLAYER_PREFS_DEFINE_SLOT(bus, category, stem, suffix)               \
    void _Player_Prefs::setBus##bus##stem(int n) {                          \
        PreferenceStore::setInt(slotKeys()[(bus)-1][(category)], n);        \
    }                                                                       \
    int _Player_Prefs::getBus##bus##stem() {                                \
        return PreferenceStore::getInt(slotKeys()[(bus)-1][(category)], 0); \
    }
PLAYER_PREFS_EQUIPPED_SLOTS(PLAYER_PREFS_DEFINE_SLOT)
#undef PLAYER_PREFS_DEFINE_SLOT

const std::string& _Player_Prefs::equippedKey(int busIndex, int category) {
    // busIndex counts from 0 here, unlike the bus numbers in the table: busIndex 0 picks the keys
    // that begin with "Bus1".
    return corvel::at(corvel::at(slotKeys(), busIndex), category);
}
// Writes the same entry as the generated setter for that row, so busIndex 0 and a category change
// what the matching getBus1 accessor returns.
void _Player_Prefs::setEquipped(int busIndex, int category, int item) {
    PreferenceStore::setInt(equippedKey(busIndex, category), item);
}
int _Player_Prefs::getEquipped(int busIndex, int category) {
    return PreferenceStore::getInt(equippedKey(busIndex, category), 0);
}
