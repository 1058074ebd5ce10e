#pragma once

#include <string>

// The equipped-slot table: category number, accessor stem and key suffix of the ten accessory
// slots of a bus. The key says "BoobleHead" where the accessor says BobbleHead.
// PLAYER_PREFS_SLOTS(X, M) expands X(M, category, Stem, "Suffix") once per slot.
#define PLAYER_PREFS_SLOTS(X, M)              \
    X(M, 0, BobbleHead, "BoobleHead")         \
    X(M, 1, Flags, "Flags")                   \
    X(M, 2, RoofLights, "RoofLights")         \
    X(M, 3, RoofLightsBar, "RoofLightsBar")   \
    X(M, 4, MiddleLights, "MiddleLights")     \
    X(M, 5, FrontLights, "FrontLights")       \
    X(M, 6, FrontLightsBar, "FrontLightsBar") \
    X(M, 7, FrontBullsBar, "FrontBullsBar")   \
    X(M, 8, SideExhaust, "SideExhaust")       \
    X(M, 9, RearExhaust, "RearExhaust")

// Expands M(busNumber, category, Stem, "Suffix") for the bus numbers 1-8 of one slot.
#define PLAYER_PREFS_FOR_EACH_BUS(M, category, stem, suffix) \
    M(1, category, stem, suffix)                             \
    M(2, category, stem, suffix)                             \
    M(3, category, stem, suffix)                             \
    M(4, category, stem, suffix)                             \
    M(5, category, stem, suffix)                             \
    M(6, category, stem, suffix)                             \
    M(7, category, stem, suffix)                             \
    M(8, category, stem, suffix)

// Expands M(busNumber, category, Stem, "Suffix") for all 80 equipped slots.
#define PLAYER_PREFS_EQUIPPED_SLOTS(M) PLAYER_PREFS_SLOTS(PLAYER_PREFS_FOR_EACH_BUS, M)

// The game's progress as the menu and the levels read and write it: one store key per
// operation. Holds no state; everything lives in the preference store.
class _Player_Prefs {
  public:
    // Ten accessory categories per bus, eight buses.
    static constexpr int kSlotCount = 10;
    static constexpr int kBusCount = 8;

    // 1 once the profile has been confirmed the first time ("Status").
    static void SetStatus(int l);
    static int GetStatus();
    // Index of the level the gameplay scene is to play ("CurrentLevel").
    static void SetCurrentLevel(int l);
    static int GetCurrentLevel();
    // Highest level unlocked in the first game mode ("mode1Level").
    static void SetMode1Level(int l);
    static int GetMode1Level();
    // Fuel in the tank; 62 is full ("CurrentFuel").
    static void SetFuel(float l);
    static float GetFuel();
    // Index of the selected bus ("CurrentBus").
    static void SetCurrentBus(int l);
    static int GetCurrentBus();
    // Adds the signed amount to the wallet, without bounds ("coins").
    static void addCoins(int l);
    static int GetCoins();
    // Ownership of the bus of that index ("Bus" + index).
    static void SetUnLockBus(int index);
    static int GetBusLockState(int index);
    // 1 when every bus counts as owned ("SetAllBusesUnlock").
    static int GetAllBusesUnlocked();
    // Index of the chosen avatar picture ("avatar").
    static void setAvatar(int index);
    static int getAvatar();
    // Driving control scheme 0-2 ("Controll").
    static void setControll(int index);
    static int getControll();
    // The player's name ("Name").
    static void setName(const std::string& name);
    static std::string getName();
    // 1 = music muted ("MuteOnlyMusic").
    static void SetMuteOnlyMusic(int l);
    static int GetMuteOnlyMusic();
    // 1 = sound effects muted ("MuteOnlySound").
    static void SetMuteOnlySound(int l);
    static int GetMuteOnlySound();
    // Ownership of item index of category itemType for bus index bus_n
    // ("Acessories" + index + itemType + bus_n).
    static void SetUnLockAcessorie(int index, int itemType, int bus_n);
    static int GetUnLockAcessorie(int index, int itemType, int bus_n);

    // The item fitted in each slot of each bus: setBus1BobbleHead(n) / getBus1BobbleHead() ...
    // setBus8RearExhaust(n) / getBus8RearExhaust(), on the key "Bus" + bus number + suffix.
#define PLAYER_PREFS_DECLARE_SLOT(bus, category, stem, suffix) \
    static void setBus##bus##stem(int n);                      \
    static int getBus##bus##stem();
    PLAYER_PREFS_EQUIPPED_SLOTS(PLAYER_PREFS_DECLARE_SLOT)
#undef PLAYER_PREFS_DECLARE_SLOT

    // The same slots addressed by bus index 0-7 and category 0-9, for code that holds them as
    // numbers; an index outside those ranges raises a GameError.
    static void setEquipped(int busIndex, int category, int item);
    static int getEquipped(int busIndex, int category);
    // The key of that slot, e.g. "Bus1BoobleHead" for bus index 0, category 0.
    static const std::string& equippedKey(int busIndex, int category);
};
