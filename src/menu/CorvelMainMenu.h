#pragma once

#include <string>
#include <vector>

#include "accessories/AcessorieArrays.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

class SoundHandler;

// The hub of the game: restores the player's state from the store when the menu scene starts,
// and walks the player from the main panel through the modes, the level list and the bus garage
// to a level. Also holds the profile and menu settings. Reached through corvelMainMenu (the ad
// facade refreshes the coin labels through it). In its names a bus is called a gun.
class CorvelMainMenu : public corvel::Component {
    CORVEL_COMPONENT(CorvelMainMenu)

  public:
    static void reflect(corvel::ClassBuilder<CorvelMainMenu>& c);

    CorvelMainMenu() = default;
    CorvelMainMenu(const CorvelMainMenu&) = default;

    // --- fields, in the menu's own order ---
    static corvel::Ref<CorvelMainMenu> corvelMainMenu;
    corvel::Ref<corvel::GameObject> Mainpnl;
    corvel::Ref<corvel::GameObject> LevelPnl;
    corvel::Ref<corvel::GameObject> GunsPnl;
    corvel::Ref<corvel::GameObject> ModsPnl;
    corvel::Ref<corvel::GameObject> loadingobj;
    corvel::Ref<corvel::GameObject> GunBuyButton;
    corvel::Ref<corvel::GameObject> AllGuns;
    corvel::Ref<corvel::GameObject> UnLockedText;
    corvel::Ref<corvel::GameObject> Successfulbuy;
    corvel::Ref<corvel::GameObject> UnSuccessfulbuy;
    corvel::Ref<corvel::GameObject> settingPnl;
    corvel::Ref<corvel::GameObject> beachModeLock;
    corvel::Ref<corvel::GameObject> cityModeLock;
    corvel::Ref<corvel::GameObject> WarehouseModeLock;
    corvel::Ref<corvel::GameObject> avatar_Panel;
    corvel::Ref<corvel::GameObject> name_panel;
    corvel::Ref<corvel::GameObject> mainSetting;
    corvel::Ref<corvel::GameObject> garage_camera;
    corvel::Ref<corvel::GameObject> main_camera;
    corvel::Ref<corvel::GameObject> soundOn;
    corvel::Ref<corvel::GameObject> soundOff;
    int curMode = 0;
    int curLevel = 0;
    int Mode1LevelNo = 0;
    int Mode2LevelNo = 0;
    int Mode3LevelNo = 0;
    int Mode4LevelNo = 0;
    int Mode5LevelNo = 0;
    int CurBus = 0;
    std::vector<corvel::Ref<corvel::GameObject>> Glow;
    std::vector<corvel::Ref<corvel::GameObject>> Lock;
    std::vector<corvel::Ref<corvel::GameObject>> Rotation;
    std::vector<corvel::Ref<corvel::GameObject>> LvlBotels;
    std::vector<corvel::Ref<corvel::GameObject>> Guns;
    std::vector<corvel::Ref<corvel::GameObject>> GunSpecs;
    std::vector<corvel::Ref<corvel::GameObject>> GunGlow;
    std::vector<corvel::Ref<corvel::GameObject>> controll_glow;
    std::vector<corvel::Ref<corvel::GameObject>> controll_text;
    std::vector<corvel::Ref<corvel::GameObject>> setting_panels;
    std::vector<corvel::Ref<corvel::GameObject>> AvtarGlow;
    std::vector<corvel::Ref<corvel::GameObject>> hints;
    std::vector<corvel::Ref<corvel::Button>> LevelButtons;
    std::vector<corvel::Ref<corvel::Button>> ModeButtons;
    corvel::Ref<corvel::TextLabel> CurBusPrice;
    corvel::Ref<corvel::TextLabel> text;
    corvel::Ref<corvel::TextLabel> Cointxt;
    corvel::Ref<corvel::TextLabel> name_display;
    std::vector<int> BusPrice;
    corvel::Ref<SoundHandler> soundHandler;
    corvel::Ref<corvel::GameObject> musicOn;
    corvel::Ref<corvel::GameObject> musicOff;
    std::vector<std::string> avatars;  // sprite names of the avatar pictures
    corvel::Ref<corvel::Image> avatar;
    std::vector<corvel::Ref<corvel::TextLabel>> cointexts;
    corvel::Ref<corvel::GameObject> inputField;  // carries the name's input field
    std::string User_name;

    // --- the coaching hints and the steering feel, the same stored settings as in a level ---
    // The two states of the hints toggle; exactly one is shown.
    corvel::Ref<corvel::GameObject> hintsOn;
    corvel::Ref<corvel::GameObject> hintsOff;
    // The steering sensitivity of each control scheme 0-2; a slider the player moves is stored
    // at once.
    std::vector<corvel::Ref<corvel::Slider>> steerSliders;

    // --- the garage's Drive button: grey for a bus not bought, and a press on it then says so ---
    corvel::Ref<corvel::Button> driveButton;
    corvel::Ref<corvel::GameObject> buyBusFirst;  // the notice, hidden again after 2 seconds

    // --- the accessory shop ---
    corvel::Ref<corvel::GameObject> AcessoriesPanel;  // the shop screen
    // The five tab panels by name; the operations reach them through AllAcessoriesTypesPaneles.
    corvel::Ref<corvel::GameObject> InteriorPnl;
    corvel::Ref<corvel::GameObject> RoofBarPnl;
    corvel::Ref<corvel::GameObject> MiddleBarPnl;
    corvel::Ref<corvel::GameObject> FrontBarPnl;
    corvel::Ref<corvel::GameObject> ExhaustPnl;
    corvel::Ref<corvel::GameObject> purchaseBtn;
    corvel::Ref<corvel::GameObject> PriceText;      // holds the price label
    corvel::Ref<corvel::GameObject> AcessoriesCam;  // shown instead of main_camera in the shop
    std::vector<corvel::Ref<corvel::GameObject>> selectedButtons;   // tab highlights, 5
    std::vector<corvel::Ref<corvel::GameObject>> selectedItemType;  // category highlights, 10
    // Per category, the highlight of each item button.
    std::vector<corvel::Ref<corvel::GameObject>> selectedBobbleHeads;
    std::vector<corvel::Ref<corvel::GameObject>> selectedFlags;
    std::vector<corvel::Ref<corvel::GameObject>> selectedRoofLights;
    std::vector<corvel::Ref<corvel::GameObject>> selectedRoofLightBars;
    std::vector<corvel::Ref<corvel::GameObject>> selectedMiddleLights;
    std::vector<corvel::Ref<corvel::GameObject>> selectedFrontLights;
    std::vector<corvel::Ref<corvel::GameObject>> selectedFrontLightsbar;
    std::vector<corvel::Ref<corvel::GameObject>> selectedFrontBullbars;
    std::vector<corvel::Ref<corvel::GameObject>> selectedSideExhaust;
    std::vector<corvel::Ref<corvel::GameObject>> selectedRearExhaust;
    std::vector<corvel::Ref<corvel::GameObject>> AllAcessoriesTypesPaneles;  // tab panels, 5
    std::vector<corvel::Ref<corvel::GameObject>> All_Item_ScrolViews;        // item lists, 10
    // Viewpoints around each garage bus, one per bus index.
    std::vector<corvel::Ref<corvel::GameObject>> InteriorCameras;
    std::vector<corvel::Ref<corvel::GameObject>> RoofBarCameras;
    std::vector<corvel::Ref<corvel::GameObject>> MiddleBarCameras;
    std::vector<corvel::Ref<corvel::GameObject>> FrontBarCameras;
    std::vector<corvel::Ref<corvel::GameObject>> SideExhaustCameras;
    std::vector<corvel::Ref<corvel::GameObject>> RearExhaustCameras;
    // The flags stand on the roof at the back, out of the interior's sight: seen from outside.
    std::vector<corvel::Ref<corvel::GameObject>> FlagCameras;
    // The accessory objects of the garage's buses: bus1BobbleHeads ... bus8RearExhaust.
    ACESSORIE_ARRAY_FIELDS
    int curScrollView = 0;         // the item type whose list a category button opened last
    int CurSelectedItemPrice = 0;  // coins
    int CurSelectedItem_Num = 0;   // item index
    int ItemType = 0;              // the current item type 0-9
    // The price of each item in coins, per category, shared by all buses.
    std::vector<int> BobbleHeadsPrice;
    std::vector<int> FlagPrices;
    std::vector<int> RoofLightsPrice;
    std::vector<int> RoofLightBarsPrice;
    std::vector<int> MiddleLightsPrice;
    std::vector<int> FrontLightsPrice;
    std::vector<int> FrontLightsbarPrice;
    std::vector<int> FrontBullbarsPrice;
    std::vector<int> SideExhaustPrice;
    std::vector<int> RearExhaustPrice;
    corvel::Ref<corvel::TextLabel> AcessoriePriceTxt;  // the price, or "Equiped"

    // The two application-store pages, from the game's data.
    std::string moreGamesAddress;
    std::string rateUsAddress;

    // Coins credited on the first start-up, while the profile has never been confirmed.
    static constexpr int kFirstRunCoins = 100;

    // --- start-up and navigation ---
    void start() override;
    void ButtonPress(const std::string& btnName);
    void CloseSettingPanels();
    void MoreGames();
    void RateUs();

    // --- modes and levels ---
    void LevelbtnSetUp();
    void unlockMode();
    void LevelActive(int n);
    void LevelBtn(int n);
    void UnLockAllLevels();

    // --- bus garage ---
    void gunselectionactive();
    void GNextButton();
    void GPreviousButton();
    void Gunbtn(int selgunindex);
    void BuyButton();
    void GGunSpecCheck();
    // Hides the notice that the selected bus must be bought before it is driven.
    void HideBuyBusFirst();
    void updatecoins();
    void UnLockAllGuns();
    // True when the bus of that index may be driven: bought, the first bus, or all unlocked.
    static bool busOwned(int bus);

    // --- profile and settings ---
    void selectAvatar(int avatar_index);
    void setName();
    void setControlls(int index);
    void musicCheck();
    void soundCheck();
    void musicCheckOnStart();
    void soundCheckOnStart();
    // Shows the stored control scheme picked, the one the levels steer by.
    void controlSchemeOnStart();
    // Switches the coaching hints off or on, stored at once (dispatcher, "hintsBtn").
    void hintsCheck();
    // Shows the stored hints state and each scheme's stored sensitivity.
    void hintsCheckOnStart();
    void steerSensitivityOnStart();
    // Stores a sensitivity slider the player has moved.
    void update() override;

    // --- the menu's ad buttons ---
    void ShowInterstitialAd();
    void ShowRewardedAd();

    // --- the accessory shop ---
    // Opens the item list of item type n.
    void ShowAcessories(int n);
    // Selects item n of the current item type, shows it on the bus and equips it if owned.
    void show_acessories_specs(int n);
    // Moves the item highlight to the selected item.
    void glowSelectedItem();
    // Sets the purchase button and the price label for the selected item.
    void AcessorieSpecCheck();
    // Buys the selected item for the current bus and equips it.
    void BuyAcessorie();
    void Show_acessories_price(int price);
    // Fits the saved accessories onto the saved current bus of the garage.
    void Bus1AcessoriesLevelStartUp();

  private:
    // Runs one step of a sequence; a failing step logs its error line and the next step runs.
    template <class F>
    void step(const char* name, F&& body) {
        engine().guarded(this, name, body);
    }
    void startLevel();
    void openAccessoryTab(int tab, int itemType,
                          const std::vector<corvel::Ref<corvel::GameObject>>& cameras);
    std::vector<corvel::Ref<corvel::GameObject>>& highlightsOf(int itemType);
    std::vector<int>& pricesOf(int itemType);
    void placeShopCamera(const std::vector<corvel::Ref<corvel::GameObject>>& cameras);
    void showSelectedBus();
    corvel::TextLabel& statusLine() const;

    // What each sensitivity slider showed when last stored or restored.
    std::vector<float> shownSensitivity_;
};
