/*
 * Runs the main menu: panel switching, the choice of mode and level, the bus garage, profile and
 * settings, and the accessory shop. Button names arrive at ButtonPress(), which finds their action
 * in a table; other handlers are reached through the operations registered in reflect(). The
 * handlers share the selection fields, such as curLevel, CurBus, ItemType and
 * CurSelectedItemPrice, so a pick must come before the purchase or level start that reads it.
 * Lasting choices go to the preference classes, and start() reads them back. Work that may fail
 * without harm to the rest runs inside step(), so what follows it still happens.
 */
#include "menu/CorvelMainMenu.h"

#include <array>
#include <functional>
#include <map>
#include <string_view>

#include "accessories/AcessorieFitting.h"
#include "accessories/AcessorieSlots.h"
#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "platform/core/Application.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Cursor.h"
#include "platform/ui/InputField.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/web/StorePageOpener.h"
#include "progress/PlayerSettings.h"
#include "progress/_PlayerPref.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

Ref<CorvelMainMenu> CorvelMainMenu::corvelMainMenu;

namespace {

// Neither show() nor hide() tests for a missing object. Fields that a scene may leave out, such as
// buyBusFirst, are tested with get() and switched directly instead.
void show(const Ref<GameObject>& object) {
    object->setActive(true);
}
void hide(const Ref<GameObject>& object) {
    object->setActive(false);
}

// The handler is required here. Where a sound only accompanies an action, as the button click
// does, the caller wraps the call in step() so that the action goes ahead without it.
SoundHandler& sound() {
    return SoundHandler::SoundInstance.require();
}
TeskAds& ads() {
    return TeskAds::_TeskAds.require();
}

// The text label of a scene object that carries one.
template <class W>
W& widgetOn(const Ref<GameObject>& object, const char* field) {
    // Two failures are kept apart: require() covers a reference that is not set, and the test
    // below covers an object without a W component. The field argument serves only to name the
    // scene field in that error.
    W* widget = object.require().getComponent<W>();
    if (!widget) throw GameError(std::string(field) + " carries no text");
    return *widget;
}

}  // namespace

// ---------------------------------------------------------------- tables

void CorvelMainMenu::reflect(ClassBuilder<CorvelMainMenu>& c) {
    c.staticField("corvelMainMenu", &CorvelMainMenu::corvelMainMenu);
    c.field("Mainpnl", &CorvelMainMenu::Mainpnl);
    c.field("LevelPnl", &CorvelMainMenu::LevelPnl);
    c.field("GunsPnl", &CorvelMainMenu::GunsPnl);
    c.field("ModsPnl", &CorvelMainMenu::ModsPnl);
    c.field("loadingobj", &CorvelMainMenu::loadingobj);
    c.field("GunBuyButton", &CorvelMainMenu::GunBuyButton);
    c.field("AllGuns", &CorvelMainMenu::AllGuns);
    c.field("UnLockedText", &CorvelMainMenu::UnLockedText);
    c.field("Successfulbuy", &CorvelMainMenu::Successfulbuy);
    c.field("UnSuccessfulbuy", &CorvelMainMenu::UnSuccessfulbuy);
    c.field("settingPnl", &CorvelMainMenu::settingPnl);
    c.field("beachModeLock", &CorvelMainMenu::beachModeLock);
    c.field("cityModeLock", &CorvelMainMenu::cityModeLock);
    c.field("WarehouseModeLock", &CorvelMainMenu::WarehouseModeLock);
    c.field("avatar_Panel", &CorvelMainMenu::avatar_Panel);
    c.field("name_panel", &CorvelMainMenu::name_panel);
    c.field("mainSetting", &CorvelMainMenu::mainSetting);
    c.field("garage_camera", &CorvelMainMenu::garage_camera);
    c.field("main_camera", &CorvelMainMenu::main_camera);
    c.field("soundOn", &CorvelMainMenu::soundOn);
    c.field("soundOff", &CorvelMainMenu::soundOff);
    c.field("curMode", &CorvelMainMenu::curMode);
    c.field("curLevel", &CorvelMainMenu::curLevel);
    c.field("Mode1LevelNo", &CorvelMainMenu::Mode1LevelNo);
    c.field("Mode2LevelNo", &CorvelMainMenu::Mode2LevelNo);
    c.field("Mode3LevelNo", &CorvelMainMenu::Mode3LevelNo);
    c.field("Mode4LevelNo", &CorvelMainMenu::Mode4LevelNo);
    c.field("Mode5LevelNo", &CorvelMainMenu::Mode5LevelNo);
    c.field("CurBus", &CorvelMainMenu::CurBus);
    c.field("Glow", &CorvelMainMenu::Glow);
    c.field("Lock", &CorvelMainMenu::Lock);
    c.field("Rotation", &CorvelMainMenu::Rotation);
    c.field("LvlBotels", &CorvelMainMenu::LvlBotels);
    c.field("Guns", &CorvelMainMenu::Guns);
    c.field("GunSpecs", &CorvelMainMenu::GunSpecs);
    c.field("GunGlow", &CorvelMainMenu::GunGlow);
    c.field("controll_glow", &CorvelMainMenu::controll_glow);
    c.field("controll_text", &CorvelMainMenu::controll_text);
    c.field("setting_panels", &CorvelMainMenu::setting_panels);
    c.field("AvtarGlow", &CorvelMainMenu::AvtarGlow);
    c.field("hints", &CorvelMainMenu::hints);
    c.field("LevelButtons", &CorvelMainMenu::LevelButtons);
    c.field("ModeButtons", &CorvelMainMenu::ModeButtons);
    c.field("CurBusPrice", &CorvelMainMenu::CurBusPrice);
    c.field("text", &CorvelMainMenu::text);
    c.field("Cointxt", &CorvelMainMenu::Cointxt);
    c.field("name_display", &CorvelMainMenu::name_display);
    c.field("BusPrice", &CorvelMainMenu::BusPrice);
    c.field("soundHandler", &CorvelMainMenu::soundHandler);
    c.field("musicOn", &CorvelMainMenu::musicOn);
    c.field("musicOff", &CorvelMainMenu::musicOff);
    c.field("avatars", &CorvelMainMenu::avatars);
    c.field("avatar", &CorvelMainMenu::avatar);
    c.field("cointexts", &CorvelMainMenu::cointexts);
    c.field("inputField", &CorvelMainMenu::inputField);
    c.field("User_name", &CorvelMainMenu::User_name);
    c.field("hintsOn", &CorvelMainMenu::hintsOn);
    c.field("hintsOff", &CorvelMainMenu::hintsOff);
    c.field("steerSliders", &CorvelMainMenu::steerSliders);
    c.field("driveButton", &CorvelMainMenu::driveButton);
    c.field("buyBusFirst", &CorvelMainMenu::buyBusFirst);
    c.field("AcessoriesPanel", &CorvelMainMenu::AcessoriesPanel);
    c.field("InteriorPnl", &CorvelMainMenu::InteriorPnl);
    c.field("RoofBarPnl", &CorvelMainMenu::RoofBarPnl);
    c.field("MiddleBarPnl", &CorvelMainMenu::MiddleBarPnl);
    c.field("FrontBarPnl", &CorvelMainMenu::FrontBarPnl);
    c.field("ExhaustPnl", &CorvelMainMenu::ExhaustPnl);
    c.field("purchaseBtn", &CorvelMainMenu::purchaseBtn);
    c.field("PriceText", &CorvelMainMenu::PriceText);
    c.field("AcessoriesCam", &CorvelMainMenu::AcessoriesCam);
    c.field("selectedButtons", &CorvelMainMenu::selectedButtons);
    c.field("selectedItemType", &CorvelMainMenu::selectedItemType);
    c.field("selectedBobbleHeads", &CorvelMainMenu::selectedBobbleHeads);
    c.field("selectedFlags", &CorvelMainMenu::selectedFlags);
    c.field("selectedRoofLights", &CorvelMainMenu::selectedRoofLights);
    c.field("selectedRoofLightBars", &CorvelMainMenu::selectedRoofLightBars);
    c.field("selectedMiddleLights", &CorvelMainMenu::selectedMiddleLights);
    c.field("selectedFrontLights", &CorvelMainMenu::selectedFrontLights);
    c.field("selectedFrontLightsbar", &CorvelMainMenu::selectedFrontLightsbar);
    c.field("selectedFrontBullbars", &CorvelMainMenu::selectedFrontBullbars);
    c.field("selectedSideExhaust", &CorvelMainMenu::selectedSideExhaust);
    c.field("selectedRearExhaust", &CorvelMainMenu::selectedRearExhaust);
    c.field("AllAcessoriesTypesPaneles", &CorvelMainMenu::AllAcessoriesTypesPaneles);
    c.field("All_Item_ScrolViews", &CorvelMainMenu::All_Item_ScrolViews);
    c.field("InteriorCameras", &CorvelMainMenu::InteriorCameras);
    c.field("RoofBarCameras", &CorvelMainMenu::RoofBarCameras);
    c.field("MiddleBarCameras", &CorvelMainMenu::MiddleBarCameras);
    c.field("FrontBarCameras", &CorvelMainMenu::FrontBarCameras);
    c.field("SideExhaustCameras", &CorvelMainMenu::SideExhaustCameras);
    c.field("RearExhaustCameras", &CorvelMainMenu::RearExhaustCameras);
    c.field("FlagCameras", &CorvelMainMenu::FlagCameras);
    // The accessory objects are held per bus and item type; the accessory module registers those
    // arrays itself and hands them out again through arrayOf().
    acessories::reflectArrays(c);
    c.field("curScrollView", &CorvelMainMenu::curScrollView);
    c.field("CurSelectedItemPrice", &CorvelMainMenu::CurSelectedItemPrice);
    c.field("CurSelectedItem_Num", &CorvelMainMenu::CurSelectedItem_Num);
    c.field("ItemType", &CorvelMainMenu::ItemType);
    c.field("BobbleHeadsPrice", &CorvelMainMenu::BobbleHeadsPrice);
    c.field("FlagPrices", &CorvelMainMenu::FlagPrices);
    c.field("RoofLightsPrice", &CorvelMainMenu::RoofLightsPrice);
    c.field("RoofLightBarsPrice", &CorvelMainMenu::RoofLightBarsPrice);
    c.field("MiddleLightsPrice", &CorvelMainMenu::MiddleLightsPrice);
    c.field("FrontLightsPrice", &CorvelMainMenu::FrontLightsPrice);
    c.field("FrontLightsbarPrice", &CorvelMainMenu::FrontLightsbarPrice);
    c.field("FrontBullbarsPrice", &CorvelMainMenu::FrontBullbarsPrice);
    c.field("SideExhaustPrice", &CorvelMainMenu::SideExhaustPrice);
    c.field("RearExhaustPrice", &CorvelMainMenu::RearExhaustPrice);
    c.field("AcessoriePriceTxt", &CorvelMainMenu::AcessoriePriceTxt);
    // These names are also what delayed calls use: invoke() is given "HideBuyBusFirst" and
    // "gunselectionactive" as strings. Renaming such an operation means changing the string at its
    // invoke() as well, and the compiler will not point it out.
    c.op("ButtonPress", &CorvelMainMenu::ButtonPress);
    c.op("CloseSettingPanels", &CorvelMainMenu::CloseSettingPanels);
    c.op("MoreGames", &CorvelMainMenu::MoreGames);
    c.op("RateUs", &CorvelMainMenu::RateUs);
    c.op("LevelbtnSetUp", &CorvelMainMenu::LevelbtnSetUp);
    c.op("unlockMode", &CorvelMainMenu::unlockMode);
    c.op("LevelActive", &CorvelMainMenu::LevelActive);
    c.op("LevelBtn", &CorvelMainMenu::LevelBtn);
    c.op("UnLockAllLevels", &CorvelMainMenu::UnLockAllLevels);
    c.op("gunselectionactive", &CorvelMainMenu::gunselectionactive);
    c.op("GNextButton", &CorvelMainMenu::GNextButton);
    c.op("GPreviousButton", &CorvelMainMenu::GPreviousButton);
    c.op("Gunbtn", &CorvelMainMenu::Gunbtn);
    c.op("BuyButton", &CorvelMainMenu::BuyButton);
    c.op("GGunSpecCheck", &CorvelMainMenu::GGunSpecCheck);
    c.op("HideBuyBusFirst", &CorvelMainMenu::HideBuyBusFirst);
    c.op("updatecoins", &CorvelMainMenu::updatecoins);
    c.op("UnLockAllGuns", &CorvelMainMenu::UnLockAllGuns);
    c.op("selectAvatar", &CorvelMainMenu::selectAvatar);
    c.op("setName", &CorvelMainMenu::setName);
    c.op("setControlls", &CorvelMainMenu::setControlls);
    c.op("musicCheck", &CorvelMainMenu::musicCheck);
    c.op("soundCheck", &CorvelMainMenu::soundCheck);
    c.op("musicCheckOnStart", &CorvelMainMenu::musicCheckOnStart);
    c.op("soundCheckOnStart", &CorvelMainMenu::soundCheckOnStart);
    c.op("hintsCheck", &CorvelMainMenu::hintsCheck);
    c.op("hintsCheckOnStart", &CorvelMainMenu::hintsCheckOnStart);
    c.op("steerSensitivityOnStart", &CorvelMainMenu::steerSensitivityOnStart);
    c.op("ShowInterstitialAd", &CorvelMainMenu::ShowInterstitialAd);
    c.op("ShowRewardedAd", &CorvelMainMenu::ShowRewardedAd);
    c.op("ShowAcessories", &CorvelMainMenu::ShowAcessories);
    c.op("show_acessories_specs", &CorvelMainMenu::show_acessories_specs);
    c.op("glowSelectedItem", &CorvelMainMenu::glowSelectedItem);
    c.op("AcessorieSpecCheck", &CorvelMainMenu::AcessorieSpecCheck);
    c.op("BuyAcessorie", &CorvelMainMenu::BuyAcessorie);
    c.op("Show_acessories_price", &CorvelMainMenu::Show_acessories_price);
    c.op("Bus1AcessoriesLevelStartUp", &CorvelMainMenu::Bus1AcessoriesLevelStartUp);
}

// ---------------------------------------------------------------- start-up

void CorvelMainMenu::start() {
    // A controller left behind by an earlier visit reads absent, so this one takes its place.
    if (!corvelMainMenu) corvelMainMenu = this;
    // The status stays 0 until the "AvatarToSetting" button writes 1, so the avatar panel greets
    // the player at start as long as that button has not been pressed.
    if (_Player_Prefs::GetStatus() == 0) {
        step("start", [&] { show(avatar_Panel); });
        _Player_Prefs::addCoins(kFirstRunCoins);
    }
    // The time scale is a global setting that the levels use too, so the menu sets normal speed
    // itself instead of relying on what the last scene left.
    Time::setTimeScale(1.0);
    Mode1LevelNo = _Player_Prefs::GetMode1Level();
    // Loaded before GGunSpecCheck(), which judges ownership and price by CurBus. With the order
    // reversed, the drive and buy buttons would describe whichever bus the field held before.
    CurBus = _Player_Prefs::GetCurrentBus();
    step("GGunSpecCheck", [&] { GGunSpecCheck(); });
    step("updatecoins", [&] { updatecoins(); });
    step("start", [&] { sound().PlayMainMenuMusic(); });
    Cursor::setLocked(false);
    Cursor::setVisible(true);
    step("unlockMode", [&] { unlockMode(); });
    step("musicCheckOnStart", [&] { musicCheckOnStart(); });
    step("soundCheckOnStart", [&] { soundCheckOnStart(); });
    step("controlSchemeOnStart", [&] { controlSchemeOnStart(); });
    step("hintsCheckOnStart", [&] { hintsCheckOnStart(); });
    step("steerSensitivityOnStart", [&] { steerSensitivityOnStart(); });
    // A hand-edited avatar index costs the picture and its highlight, never the name.
    const int chosen = _Player_Prefs::getAvatar();
    step("start", [&] { avatar->sprite = at(avatars, chosen); });
    step("start", [&] { name_display->text = _Player_Prefs::getName(); });
    step("start", [&] { show(at(AvtarGlow, chosen)); });
    step("Bus1AcessoriesLevelStartUp", [&] { Bus1AcessoriesLevelStartUp(); });
}

// ---------------------------------------------------------------- the dispatcher

void CorvelMainMenu::ButtonPress(const std::string& btnName) {
    // 0 means that effects are not muted. The click comes before the name is looked at, so a
    // button with an empty or unknown name still clicks.
    if (_Player_Prefs::GetMuteOnlySound() == 0)
        step("ButtonPress", [&] { sound().PlayButtonSound(); });
    if (btnName.empty()) return;

    using Row = std::function<void(CorvelMainMenu&)>;
    // Built on the first press and kept for later ones. That is why each row takes the menu as a
    // parameter instead of capturing this: a captured pointer would stay tied to the menu instance
    // that happened to build the table.
    static const std::map<std::string, Row, std::less<>> rows = {
        {"MainToMods",
         [](CorvelMainMenu& m) {
             show(m.ModsPnl);
             hide(m.Mainpnl);
             // The ad is asked for last, here and in the other rows that show one, so that a
             // failure in it cannot leave the panels half switched.
             ads().ShowISAds();
         }},
        {"ModsToMain",
         [](CorvelMainMenu& m) {
             hide(m.ModsPnl);
             show(m.Mainpnl);
             ads().ShowISAds();
         }},
        {"Mode1ToLevel",
         [](CorvelMainMenu& m) {
             // A hand-edited level figure costs its error line; the list still opens.
             m.step("LevelActive", [&] { m.LevelActive(m.Mode1LevelNo); });
             hide(m.ModsPnl);
             show(m.LevelPnl);
             // startLevel() loads "GameScene" for mode 1 and "GameScene2" for any other value.
             // This row and "OtherModeToLevel", which writes 0, therefore differ in the scene the
             // level later opens in.
             m.curMode = 1;
         }},
        // The lockable modes, once open, play the same level list in the other scenery.
        {"OtherModeToLevel",
         [](CorvelMainMenu& m) {
             m.step("LevelActive", [&] { m.LevelActive(m.Mode1LevelNo); });
             hide(m.ModsPnl);
             show(m.LevelPnl);
             m.curMode = 0;
         }},
        {"LevelstoMods",
         [](CorvelMainMenu& m) {
             show(m.ModsPnl);
             hide(m.LevelPnl);
             ads().ShowISAds();
         }},
        {"GunstoLevels",
         [](CorvelMainMenu& m) {
             hide(m.AllGuns);
             hide(m.GunsPnl);
             show(m.LevelPnl);
             ads().ShowISAds();
         }},
        // A bus not bought is not driven; the press (on the grey Drive button) says so.
        {"GunsToGamePlay",
         [](CorvelMainMenu& m) {
             // Ownership is tested here as well as in GGunSpecCheck(), because driveButton is
             // optional and the greyed button therefore cannot be the only guard.
             if (busOwned(m.CurBus)) {
                 m.startLevel();
                 return;
             }
             // The notice replaces the two purchase notices, so those are hidden first, and it
             // takes itself away after two seconds. In a scene without a notice the press changes
             // nothing.
             if (GameObject* notice = m.buyBusFirst.get()) {
                 hide(m.Successfulbuy);
                 hide(m.UnSuccessfulbuy);
                 notice->setActive(true);
                 m.invoke("HideBuyBusFirst", 2.0);
             }
         }},
        {"garageToAcessories",
         [](CorvelMainMenu& m) {
             hide(m.GunsPnl);
             show(m.AcessoriesPanel);
             hide(m.main_camera);
             show(m.AcessoriesCam);
             m.placeShopCamera(m.InteriorCameras);
             show(at(m.AllAcessoriesTypesPaneles, 0));
             show(at(m.All_Item_ScrolViews, 0));
             // Must agree with the list just opened: a later item pick uses ItemType to choose the
             // objects, the prices and the highlights.
             m.ItemType = 0;
         }},
        {"AcessoriesTogarage",
         [](CorvelMainMenu& m) {
             show(m.GunsPnl);
             hide(m.AcessoriesPanel);
             show(m.main_camera);
             hide(m.AcessoriesCam);
             hide(m.purchaseBtn);
             hide(m.PriceText);
             // "garageToAcessories" shows the first tab and list without hiding others. Whatever
             // is open must be closed here, or two lists would stand over each other on the next
             // visit.
             for (const auto& panel : m.AllAcessoriesTypesPaneles) hide(panel);
             for (const auto& list : m.All_Item_ScrolViews) hide(list);
         }},
        {"Interior", [](CorvelMainMenu& m) { m.openAccessoryTab(0, 0, m.InteriorCameras); }},
        {"RoofBar", [](CorvelMainMenu& m) { m.openAccessoryTab(1, 2, m.RoofBarCameras); }},
        {"MiddleBar", [](CorvelMainMenu& m) { m.openAccessoryTab(2, 4, m.MiddleBarCameras); }},
        {"FrontBar", [](CorvelMainMenu& m) { m.openAccessoryTab(3, 5, m.FrontBarCameras); }},
        {"Exhaust", [](CorvelMainMenu& m) { m.openAccessoryTab(4, 8, m.SideExhaustCameras); }},
        {"setting", [](CorvelMainMenu& m) { show(m.settingPnl); }},
        {"settingToMain", [](CorvelMainMenu& m) { hide(m.settingPnl); }},
        {"SetAvatar",
         [](CorvelMainMenu& m) {
             m.CloseSettingPanels();
             show(m.avatar_Panel);
         }},
        {"AvatarToSetting",
         [](CorvelMainMenu& m) {
             m.CloseSettingPanels();
             show(m.mainSetting);
             // The status is read before it is written. On the first pass the player is led on to
             // the name panel; with the two lines swapped the test would not succeed even then.
             if (_Player_Prefs::GetStatus() == 0) show(m.name_panel);
             _Player_Prefs::SetStatus(1);
         }},
        {"SettingToName",
         [](CorvelMainMenu& m) {
             m.CloseSettingPanels();
             show(m.name_panel);
             // Starting from the stored name means that confirming without typing keeps it, since
             // setName() stores whatever the field holds.
             widgetOn<InputField>(m.inputField, "inputField").text = _Player_Prefs::getName();
         }},
        {"musicBtn", [](CorvelMainMenu& m) { m.musicCheck(); }},
        {"soundBtn", [](CorvelMainMenu& m) { m.soundCheck(); }},
        {"hintsBtn", [](CorvelMainMenu& m) { m.hintsCheck(); }},
        {"Exit",
         [](CorvelMainMenu&) {
             // Leaving the game: the request makes the store durable before the run ends.
             Application::quit();
         }},
        {"MoreApp", [](CorvelMainMenu&) {}},
        {"RateUs", [](CorvelMainMenu&) {}},
    };
    // A name without a row is ignored and raises no error, so a misspelt button name shows itself
    // only by doing nothing.
    if (auto row = rows.find(btnName); row != rows.end()) row->second(*this);
}

// Starting a level from the garage: the loading screen with one of the first three hints, the
// level written for the gameplay scene, and the scene of the chosen mode.
void CorvelMainMenu::startLevel() {
    // The panels, the hint card and the loading screen each have their own step, so a missing
    // object costs only its part of the picture and the level still loads.
    step("GunsToGamePlay", [&] {
        hide(AllGuns);
        hide(GunsPnl);
    });
    const int hint = Random::range(0, 3);
    step("GunsToGamePlay", [&] {
        for (const auto& card : hints) hide(card);
        show(at(hints, hint));
    });
    step("GunsToGamePlay", [&] { show(loadingobj); });
    // Written before the load because the gameplay scene takes its level from the store:
    // TimeLineScript::start(), for one, reads GetCurrentLevel(). The bus needs no write here,
    // since each change of the selection has already stored it.
    _Player_Prefs::SetCurrentLevel(curLevel);
    SceneManager::loadScene(curMode == 1 ? "GameScene" : "GameScene2");
}

// Tabs and item types are counted separately, because a tab can hold several types; each button
// passes its tab and the type to open first. "FrontBar" passes tab 3 with type 5, and "Exhaust"
// passes tab 4 with type 8. Types in between, such as 6 and 7, are reached through
// ShowAcessories().
void CorvelMainMenu::openAccessoryTab(int tab, int itemType,
                                      const std::vector<Ref<GameObject>>& cameras) {
    // selectedButtons runs parallel to the tab panels, and selectedItemType to the item lists in
    // the loop further down. Each needs at least as many entries as its partner, or at() fails
    // partway through the clearing.
    for (std::size_t i = 0; i < AllAcessoriesTypesPaneles.size(); ++i) {
        hide(AllAcessoriesTypesPaneles[i]);
        hide(at(selectedButtons, static_cast<long long>(i)));
    }
    show(at(selectedButtons, tab));
    for (std::size_t i = 0; i < All_Item_ScrolViews.size(); ++i) {
        hide(All_Item_ScrolViews[i]);
        hide(at(selectedItemType, static_cast<long long>(i)));
    }
    ItemType = itemType;
    show(at(selectedItemType, itemType));
    show(at(AllAcessoriesTypesPaneles, tab));
    show(at(All_Item_ScrolViews, itemType));
    placeShopCamera(cameras);
    // Switching tabs picks no item, so the button and price would still refer to the item chosen
    // under the previous type.
    hide(purchaseBtn);
    hide(PriceText);
}

// The list holds one viewpoint object per bus, indexed by CurBus, and the single shop camera takes
// over its position and rotation. The viewpoint is looked up first, so an index outside the list
// fails before the camera moves.
void CorvelMainMenu::placeShopCamera(const std::vector<Ref<GameObject>>& cameras) {
    const Transform& viewpoint = at(cameras, CurBus)->transform();
    Transform& camera = AcessoriesCam->transform();
    camera.setPosition(viewpoint.position());
    camera.setRotation(viewpoint.rotation());
}

void CorvelMainMenu::CloseSettingPanels() {
    for (const auto& panel : setting_panels) hide(panel);
}

void CorvelMainMenu::MoreGames() {
    engine().service<StorePageOpener>().open(moreGamesAddress);
}

void CorvelMainMenu::RateUs() {
    engine().service<StorePageOpener>().open(rateUsAddress);
}

// ---------------------------------------------------------------- modes and levels

void CorvelMainMenu::LevelbtnSetUp() {
    // Refreshes only the cached figure. The buttons and locks follow when LevelActive() is next
    // called with it, which the rows that open the level list do.
    Mode1LevelNo = _Player_Prefs::GetMode1Level();
}

void CorvelMainMenu::unlockMode() {
    // Three independent tests: a failing one leaves its mode as the scene set it.
    struct Mode {
        int figure;
        // A pointer to member lets each row name its lock field without copying the reference; it
        // is joined to this menu with this->* in the loop.
        Ref<GameObject> CorvelMainMenu::*lock;
        int button;
    };
    const Mode modes[] = {{_PlayerPref::GetMode3LevelNo(), &CorvelMainMenu::beachModeLock, 0},
                          {_PlayerPref::GetLevelNo(), &CorvelMainMenu::WarehouseModeLock, 1},
                          {_PlayerPref::GetMode5LevelNo(), &CorvelMainMenu::cityModeLock, 2}};
    for (const Mode& mode : modes) {
        // The figure must exceed 3: a stored 3 leaves the mode alone, while 4 hides its lock and
        // enables its button.
        if (mode.figure <= 3) continue;
        // One step per mode, so a missing lock or button in one row does not keep the following
        // modes shut.
        step("unlockMode", [&] {
            hide(this->*mode.lock);
            at(ModeButtons, mode.button)->interactable = true;
        });
    }
}

// n is the index of the last open level, not a count. With n = 4, levels 0 to 4 become pressable
// and 5 to 19 are locked; with n = 19 all twenty open and the second loop is skipped; with n = -1
// all twenty are locked. LevelButtons and Lock are parallel and need an entry for each of these
// indices.
void CorvelMainMenu::LevelActive(int n) {
    constexpr int kLast = 19;
    if (n >= 0) {
        for (int i = 0; i <= n; ++i) {
            at(LevelButtons, i)->interactable = true;
            hide(at(Lock, i));
        }
        if (n + 1 > kLast) return;
    }
    for (int j = n + 1; j <= kLast; ++j) {
        at(LevelButtons, j)->interactable = false;
        show(at(Lock, j));
    }
}

void CorvelMainMenu::LevelBtn(int n) {
    step("LevelBtn", [&] { sound().PlayGameFail(); });
    // The old highlight is cleared while curLevel still names it. Having its own step, a bad
    // earlier index cannot stop the new level from being selected and lit.
    step("LevelBtn", [&] { hide(at(Glow, curLevel)); });
    curLevel = n;
    step("LevelBtn", [&] { show(at(Glow, n)); });
    // Every pick opens the garage a second later; nothing cancels an earlier pick.
    invoke("gunselectionactive", 1.0);
}

void CorvelMainMenu::UnLockAllLevels() {
    _PlayerPref::SetAllLevelsUnlocked();
}

// ---------------------------------------------------------------- bus garage

bool CorvelMainMenu::busOwned(int bus) {
    // Bus 0 counts as owned without any stored record, so a new player has something to drive. For
    // another bus, either its own lock state or the flag for all buses must be 1.
    return _Player_Prefs::GetBusLockState(bus) == 1 || bus == 0 ||
           _Player_Prefs::GetAllBusesUnlocked() == 1;
}

TextLabel& CorvelMainMenu::statusLine() const {
    return widgetOn<TextLabel>(UnLockedText, "UnLockedText");
}

void CorvelMainMenu::GGunSpecCheck() {
    // Set before the labels, so the drive button is already right if a label or a price below
    // turns out to be missing.
    if (Button* drive = driveButton.get()) drive->interactable = busOwned(CurBus);
    if (!busOwned(CurBus)) {
        statusLine().text = "Buy More Busess to Have More Adventure";
        show(GunBuyButton);
        CurBusPrice->text = intText(at(BusPrice, CurBus));
    } else {
        hide(GunBuyButton);
        statusLine().text = "Selected Bus is already purchased";
        CurBusPrice->text = "UnLocked";
    }
}

void CorvelMainMenu::HideBuyBusFirst() {
    // Reached from the delayed call as well as directly from showSelectedBus() and BuyButton(), so
    // it must cope with a notice that is already hidden or not in the scene.
    if (GameObject* notice = buyBusFirst.get()) notice->setActive(false);
}

void CorvelMainMenu::updatecoins() {
    // The labels hold plain text and do not follow the store. Code that changes the coins has to
    // call this afterwards, as BuyButton() and BuyAcessorie() do.
    for (const auto& label : cointexts) label->text = intText(_Player_Prefs::GetCoins());
}

// Only shows the selected bus. Hiding the previous one is left to the callers, which must do it
// while CurBus still holds the old index. The purchase notices speak of the earlier selection, so
// they are cleared here.
void CorvelMainMenu::showSelectedBus() {
    step("showSelectedBus", [&] {
        show(at(Guns, CurBus));
        show(at(GunSpecs, CurBus));
    });
    step("showSelectedBus", [&] {
        hide(UnSuccessfulbuy);
        hide(Successfulbuy);
    });
    HideBuyBusFirst();
}

void CorvelMainMenu::gunselectionactive() {
    step("gunselectionactive", [&] { ads().ShowISAds(); });
    hide(LevelPnl);
    show(GunsPnl);
    show(AllGuns);
    // Clearing the whole list makes the result independent of which bus was shown last. GunSpecs
    // is walked by the length of Guns and so needs at least as many entries.
    for (std::size_t i = 0; i < Guns.size(); ++i) {
        hide(Guns[i]);
        hide(at(GunSpecs, static_cast<long long>(i)));
    }
    showSelectedBus();
}

void CorvelMainMenu::GNextButton() {
    step("GNextButton", [&] { sound().PlayGameComplete(); });
    // A hand-edited bus index costs its error line; the selection still moves on.
    step("GNextButton", [&] {
        hide(at(Guns, CurBus));
        hide(at(GunSpecs, CurBus));
    });
    // Buses 0 to 7 form a ring: 6 goes to 7, and 7 goes to 0. A stored index above the range, such
    // as 12, lands on 0 as well.
    CurBus = CurBus + 1 > 7 ? 0 : CurBus + 1;
    // The selection is stored whether the bus is owned or not. Browsing is not buying, and it is
    // the busOwned() test in "GunsToGamePlay" that holds back an unbought bus.
    _Player_Prefs::SetCurrentBus(CurBus);
    step("GGunSpecCheck", [&] { GGunSpecCheck(); });
    showSelectedBus();
}

void CorvelMainMenu::GPreviousButton() {
    Log::info("previous");
    step("GPreviousButton", [&] { sound().PlayGameComplete(); });
    step("GPreviousButton", [&] {
        hide(at(Guns, CurBus));
        hide(at(GunSpecs, CurBus));
    });
    // The same ring walked backwards: 1 goes to 0, and 0 goes to 7. The number 7 here and in
    // GNextButton() must change together if a bus is added.
    CurBus = CurBus - 1 < 0 ? 7 : CurBus - 1;
    _Player_Prefs::SetCurrentBus(CurBus);
    step("GGunSpecCheck", [&] { GGunSpecCheck(); });
    showSelectedBus();
}

void CorvelMainMenu::Gunbtn(int selgunindex) {
    // Both sounds play whatever the effects setting; the click leaves that setting alone.
    step("Gunbtn", [&] {
        sound().PlayGameComplete();
        sound().PlayClick();
    });
    step("Gunbtn", [&] {
        hide(at(GunGlow, CurBus));
        hide(at(Guns, CurBus));
        hide(at(GunSpecs, CurBus));
    });
    // The step above ends at its first bad index and could leave the old bus standing. This loop
    // does not depend on CurBus and hides every model before the new one is shown.
    for (const auto& bus : Guns) hide(bus);
    CurBus = selgunindex;
    _Player_Prefs::SetCurrentBus(CurBus);
    step("GGunSpecCheck", [&] { GGunSpecCheck(); });
    showSelectedBus();
    show(at(GunGlow, CurBus));
}

void CorvelMainMenu::BuyButton() {
    if (_Player_Prefs::GetMuteOnlySound() == 0)
        step("BuyButton", [&] { sound().PlayButtonSound(); });
    const int wallet = _Player_Prefs::GetCoins();
    // Looked up before any coins move, so a bus index without a price ends the purchase with
    // nothing taken.
    const int price = at(BusPrice, CurBus);
    HideBuyBusFirst();  // the purchase's own notice takes its place
    // A wallet that just covers the price is enough: 500 coins buy a bus priced at 500 and leave
    // 0.
    if (wallet < price) {
        show(UnSuccessfulbuy);
        hide(Successfulbuy);
        return;
    }
    _Player_Prefs::addCoins(-price);
    step("BuyButton", [&] { sound().PlayCoinSound(); });
    show(Successfulbuy);
    hide(UnSuccessfulbuy);
    _Player_Prefs::SetUnLockBus(CurBus);
    // Both refreshes read the store, so they come after the coins and the lock state have been
    // written. Run earlier, they would still show the bus as locked and the old balance.
    GGunSpecCheck();
    updatecoins();
}

void CorvelMainMenu::UnLockAllGuns() {
    _PlayerPref::SetAllGunsUnlock();
    GGunSpecCheck();
}

// ---------------------------------------------------------------- profile and settings

void CorvelMainMenu::selectAvatar(int avatar_index) {
    // Every highlight is cleared, so the previous choice need not be known. The store is written
    // last, which means an index outside either list fails before it can be saved.
    for (const auto& glow : AvtarGlow) hide(glow);
    show(at(AvtarGlow, avatar_index));
    avatar->sprite = at(avatars, avatar_index);
    _Player_Prefs::setAvatar(avatar_index);
}

void CorvelMainMenu::setName() {
    // Taken as typed: no trimming, no limit, an empty name stays empty.
    User_name = widgetOn<InputField>(inputField, "inputField").text;
    name_display->text = User_name;
    _Player_Prefs::setName(User_name);
    CloseSettingPanels();
    show(mainSetting);
}

void CorvelMainMenu::setControlls(int index) {
    for (int k = 0; k < 3; ++k) {
        hide(at(controll_glow, k));
        hide(at(controll_text, k));
    }
    show(at(controll_glow, index));
    show(at(controll_text, index));
    // Stored only after both lookups have succeeded, so an index without a highlight or a text
    // does not reach the store.
    _Player_Prefs::setControll(index);
}

void CorvelMainMenu::controlSchemeOnStart() {
    // The menu shows picked what the levels apply; a stored number that names no scheme shows
    // none picked, as the levels do.
    const int scheme = _Player_Prefs::getControll();
    for (int k = 0; k < 3; ++k) {
        hide(at(controll_glow, k));
        hide(at(controll_text, k));
    }
    if (!modeOfControlScheme(scheme)) return;
    show(at(controll_glow, scheme));
    show(at(controll_text, scheme));
}

void CorvelMainMenu::musicCheck() {
    const int muted = _Player_Prefs::GetMuteOnlyMusic();
    // muted is the state before the press, so 0 leads to the off picture here, while
    // musicCheckOnStart() shows the on picture for the same 0. A stored value other than 0 or 1
    // changes nothing.
    if (muted == 0) {
        hide(musicOn);
        show(musicOff);
        sound().StopOnlyMusic();
    } else if (muted == 1) {
        show(musicOn);
        hide(musicOff);
        sound().Startmusic();
    }
}

void CorvelMainMenu::soundCheck() {
    const int muted = _Player_Prefs::GetMuteOnlySound();
    if (muted == 0) {
        hide(soundOn);
        show(soundOff);
        sound().muteButtonSound();
    } else if (muted == 1) {
        show(soundOn);
        hide(soundOff);
        sound().PlayButtonSound();
    }
}

void CorvelMainMenu::musicCheckOnStart() {
    // Shows the stored state and drives the music source itself, without writing the store.
    const int muted = _Player_Prefs::GetMuteOnlyMusic();
    if (muted == 0) {
        show(musicOn);
        hide(musicOff);
        sound().MainMusic->play();
    } else if (muted == 1) {
        hide(musicOn);
        show(musicOff);
        sound().MainMusic->stop();
    }
}

void CorvelMainMenu::soundCheckOnStart() {
    const int muted = _Player_Prefs::GetMuteOnlySound();
    // Only the pictures need setting. Effects have no running source to start or stop, and
    // ButtonPress() asks for the stored state at each press.
    if (muted == 0) {
        show(soundOn);
        hide(soundOff);
    } else if (muted == 1) {
        hide(soundOn);
        show(soundOff);
    }
}

void CorvelMainMenu::hintsCheck() {
    // The new state is stored first and then read back by hintsCheckOnStart(), so the pictures
    // show what the store holds and the two cannot drift apart here.
    PlayerSettings::setHintsOn(!PlayerSettings::hintsOn());
    hintsCheckOnStart();
}

void CorvelMainMenu::hintsCheckOnStart() {
    const bool on = PlayerSettings::hintsOn();
    hintsOn->setActive(on);
    hintsOff->setActive(!on);
}

void CorvelMainMenu::steerSensitivityOnStart() {
    shownSensitivity_.assign(steerSliders.size(), 0.0f);
    for (std::size_t i = 0; i < steerSliders.size(); ++i) {
        Slider& slider = steerSliders[i].require();
        // A hand-edited value shows at the nearer end and stays stored until the player moves it.
        slider.setValue(PlayerSettings::steerSensitivity(static_cast<int>(i)));
        // Keeps the number the slider shows, not the stored one. On a slider that ends at 2, a
        // stored 5 shows as 2; update() then compares 2 with 2 and writes nothing.
        shownSensitivity_[i] = slider.value();
    }
}

void CorvelMainMenu::update() {
    // Moves are found by polling. The exact comparison works because the remembered number is a
    // copy of the slider's own value. steerSensitivityOnStart() sizes that list, and the second
    // bound keeps the loop inside it when it is shorter than steerSliders.
    for (std::size_t i = 0; i < steerSliders.size() && i < shownSensitivity_.size(); ++i) {
        const Slider* slider = steerSliders[i].get();
        if (!slider || slider->value() == shownSensitivity_[i]) continue;
        shownSensitivity_[i] = slider->value();
        PlayerSettings::setSteerSensitivity(static_cast<int>(i), slider->value());
    }
}

// ---------------------------------------------------------------- ads

void CorvelMainMenu::ShowInterstitialAd() {
    ads().ShowISAds();
}

void CorvelMainMenu::ShowRewardedAd() {
    ads().ShowRewardedAd();
}

// ---------------------------------------------------------------- accessories

void CorvelMainMenu::ShowAcessories(int n) {
    for (std::size_t i = 0; i < All_Item_ScrolViews.size(); ++i) {
        hide(All_Item_ScrolViews[i]);
        hide(at(selectedItemType, static_cast<long long>(i)));
    }
    show(at(selectedItemType, n));
    // Decides what the next item pick, its highlight and its purchase refer to, so it has to
    // change together with the list on screen.
    ItemType = n;
    curScrollView = n;
    hide(purchaseBtn);
    hide(PriceText);
    show(at(All_Item_ScrolViews, curScrollView));
    // The two categories of the interior tab and of the exhaust tab stand apart on the bus, so
    // each is seen from its own viewpoint; the other categories keep the tab's, which shows them.
    const std::vector<Ref<GameObject>>* viewpoints = n == 0   ? &InteriorCameras
                                                     : n == 1 ? &FlagCameras
                                                     : n == 8 ? &SideExhaustCameras
                                                     : n == 9 ? &RearExhaustCameras
                                                              : nullptr;
    // Types 2 to 7 leave here with the camera where openAccessoryTab() put it. Type 3, for
    // example, is still seen from the viewpoint of the "RoofBar" tab.
    if (!viewpoints) return;
    hide(main_camera);
    show(AcessoriesCam);
    placeShopCamera(*viewpoints);
}

// Previews item n of the current type on the current bus, notes its price and, if it is owned,
// saves it as fitted. The button and price shown at the top are provisional: AcessorieSpecCheck()
// at the end hides the button again when there is nothing to buy.
void CorvelMainMenu::show_acessories_specs(int n) {
    CurSelectedItem_Num = n;
    show(purchaseBtn);
    show(PriceText);
    glowSelectedItem();
    if (CurBus < 0 || CurBus >= acessories::kBuses) return;
    if (ItemType >= 0 && ItemType < acessories::kItemTypes) {
        const int type = ItemType;
        // A negative result means that the type has no paired type, so both uses of partner below
        // are guarded by that test.
        const int partner = acessories::partnerOf(type);
        acessories::Objects& items = acessories::arrayOf(*this, CurBus, type);
        // Both looked up before anything changes, so a bad item index changes nothing.
        const Ref<GameObject> item = at(items, n);
        const int price = at(pricesOf(type), n);
        for (const auto& o : items) hide(o);
        if (partner >= 0)
            for (const auto& o : acessories::arrayOf(*this, CurBus, partner)) hide(o);
        show(item);
        CurSelectedItemPrice = price;
        // An item not owned is only previewed. Its type's slot is written once BuyAcessorie() has
        // unlocked it and calls this method again.
        if (acessories::owns(CurSelectedItem_Num, ItemType, CurBus))
            acessories::storeSlot(CurBus, type, n);
        // Only one of a pair is ever fitted: choosing from one takes the other off.
        if (partner >= 0) acessories::storeSlot(CurBus, partner, 0);
    }
    AcessorieSpecCheck();
}

void CorvelMainMenu::glowSelectedItem() {
    if (ItemType < 0 || ItemType >= acessories::kItemTypes) return;
    // Taken by reference, so the loop and the lookup work on the menu's own list. Each list is
    // indexed by item number, like the objects and prices of the same type.
    std::vector<Ref<GameObject>>& highlights = highlightsOf(ItemType);
    for (const auto& h : highlights) hide(h);
    show(at(highlights, CurSelectedItem_Num));
}

void CorvelMainMenu::AcessorieSpecCheck() {
    // Item 0 is not for sale and reads as equipped whatever the store says; slot value 0 is also
    // what takes a paired type off the bus.
    if (_Player_Prefs::GetUnLockAcessorie(CurSelectedItem_Num, ItemType, CurBus) != 1 &&
        CurSelectedItem_Num != 0) {
        AcessoriePriceTxt->text = intText(CurSelectedItemPrice);
        show(purchaseBtn);
    } else {
        hide(purchaseBtn);
        AcessoriePriceTxt->text = "Equiped";
    }
}

void CorvelMainMenu::BuyAcessorie() {
    const int price = CurSelectedItemPrice;
    // Too few coins end the purchase silently, whereas BuyButton() shows a notice in that case.
    if (_Player_Prefs::GetCoins() < price) return;
    // The unlock must come before the repeated pick: show_acessories_specs() saves the item as
    // fitted only if it finds it owned.
    _Player_Prefs::SetUnLockAcessorie(CurSelectedItem_Num, ItemType, CurBus);
    show_acessories_specs(CurSelectedItem_Num);
    _Player_Prefs::addCoins(-CurSelectedItemPrice);
    step("BuyAcessorie", [&] { sound().PlayCoinSound(); });
    updatecoins();
    AcessorieSpecCheck();
}

// Holds only until the next pick: show_acessories_specs() overwrites it with the figure from the
// type's price list.
void CorvelMainMenu::Show_acessories_price(int price) {
    CurSelectedItemPrice = price;
}

std::vector<Ref<GameObject>>& CorvelMainMenu::highlightsOf(int itemType) {
    using List = std::vector<Ref<GameObject>> CorvelMainMenu::*;
    // The position in the table is the item type, the same number that the tab buttons and
    // ShowAcessories() pass, so the order must not change. The entries are member pointers and
    // hold no object, which lets one static table serve any menu instance.
    static constexpr std::array<List, acessories::kItemTypes> kHighlights{
        &CorvelMainMenu::selectedBobbleHeads,    &CorvelMainMenu::selectedFlags,
        &CorvelMainMenu::selectedRoofLights,     &CorvelMainMenu::selectedRoofLightBars,
        &CorvelMainMenu::selectedMiddleLights,   &CorvelMainMenu::selectedFrontLights,
        &CorvelMainMenu::selectedFrontLightsbar, &CorvelMainMenu::selectedFrontBullbars,
        &CorvelMainMenu::selectedSideExhaust,    &CorvelMainMenu::selectedRearExhaust};
    return this->*at(kHighlights, itemType);
}

std::vector<int>& CorvelMainMenu::pricesOf(int itemType) {
    using List = std::vector<int> CorvelMainMenu::*;
    // Must keep the order of kHighlights: type 5 finds selectedFrontLights there and
    // FrontLightsPrice here. An entry moved in only one table would pair the items of one type
    // with the prices of another.
    static constexpr std::array<List, acessories::kItemTypes> kPrices{
        &CorvelMainMenu::BobbleHeadsPrice,    &CorvelMainMenu::FlagPrices,
        &CorvelMainMenu::RoofLightsPrice,     &CorvelMainMenu::RoofLightBarsPrice,
        &CorvelMainMenu::MiddleLightsPrice,   &CorvelMainMenu::FrontLightsPrice,
        &CorvelMainMenu::FrontLightsbarPrice, &CorvelMainMenu::FrontBullbarsPrice,
        &CorvelMainMenu::SideExhaustPrice,    &CorvelMainMenu::RearExhaustPrice};
    return this->*at(kPrices, itemType);
}

void CorvelMainMenu::Bus1AcessoriesLevelStartUp() {
    acessories::fitSavedBus(*this);
}
