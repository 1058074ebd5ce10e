/*
 * Stores progress figures and flags as integers in PreferenceStore, where a figure not yet written
 * reads as 0. Coin calls are passed on to _Player_Prefs, so both classes work on one wallet.
 */
#include "progress/_PlayerPref.h"

#include <string>

#include "platform/core/PreferenceStore.h"
#include "progress/_Player_Prefs.h"

using corvel::PreferenceStore;

namespace {
const std::string kLevelNo = "LevelNo";
const std::string kMode3LevelNo = "Mode3LevelNo";
const std::string kMode5LevelNo = "Mode5LevelNo";
// _Player_Prefs::GetAllBusesUnlocked reads this same key text from its own constant; the two must
// stay equal or the unlock goes unseen.
const std::string kAllBusesUnlock = "SetAllBusesUnlock";
const std::string kAllLevelsUnlocked = "SetAllLevelsUnlocked";
const std::string kHomeLevelNo = "HomeLevelNo";
const std::string kMuteEveryThing = "MuteEveryThing";

// The last level index: unlocking all levels raises the progress figures to it.
constexpr int kLastLevel = 19;
}  // namespace

void _PlayerPref::SetLevelNo(int l) {
    PreferenceStore::setInt(kLevelNo, l);
}
int _PlayerPref::GetLevelNo() {
    return PreferenceStore::getInt(kLevelNo, 0);
}

int _PlayerPref::GetMode3LevelNo() {
    return PreferenceStore::getInt(kMode3LevelNo, 0);
}
int _PlayerPref::GetMode5LevelNo() {
    return PreferenceStore::getInt(kMode5LevelNo, 0);
}

void _PlayerPref::SetAllGunsUnlock() {
    PreferenceStore::setInt(kAllBusesUnlock, 1);
}

// Leaves "mode1Level" as it is: the first mode keeps its own progress.
void _PlayerPref::SetAllLevelsUnlocked() {
    // The flag alone moves no progress, so both figures are written as well, whatever they held: a
    // LevelNo of 3 becomes 19.
    PreferenceStore::setInt(kAllLevelsUnlocked, 1);
    PreferenceStore::setInt(kLevelNo, kLastLevel);
    PreferenceStore::setInt(kHomeLevelNo, kLastLevel);
}

void _PlayerPref::SetHomeLevelNo(int l) {
    PreferenceStore::setInt(kHomeLevelNo, l);
}

// Forwarded so that the wallet's key and its wrapping rule stay in one place.
void _PlayerPref::AddCoins(int Coins) {
    _Player_Prefs::addCoins(Coins);
}
int _PlayerPref::GetCoins() {
    return _Player_Prefs::GetCoins();
}

void _PlayerPref::SetMuteEveryThing(int l) {
    PreferenceStore::setInt(kMuteEveryThing, l);
}
