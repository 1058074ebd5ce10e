#pragma once

// Mode progress figures, the unlock-all flags, the mute-all flag and a second entry point to the
// coin wallet. Holds no state; everything lives in the preference store.
class _PlayerPref {
  public:
    // Progress figure that opens the warehouse mode ("LevelNo").
    static void SetLevelNo(int l);
    static int GetLevelNo();
    // Progress figures of the beach and city modes; nothing writes them ("Mode3LevelNo",
    // "Mode5LevelNo").
    static int GetMode3LevelNo();
    static int GetMode5LevelNo();
    // Every bus counts as owned from now on ("SetAllBusesUnlock" = 1).
    static void SetAllGunsUnlock();
    // Unlock all levels: "SetAllLevelsUnlocked" = 1, then "LevelNo" = 19, then "HomeLevelNo" = 19.
    static void SetAllLevelsUnlocked();
    // "HomeLevelNo".
    static void SetHomeLevelNo(int l);
    // The same wallet as _Player_Prefs::addCoins / GetCoins ("coins").
    static void AddCoins(int Coins);
    static int GetCoins();
    // 1 = all audio paused ("MuteEveryThing").
    static void SetMuteEveryThing(int l);
};
