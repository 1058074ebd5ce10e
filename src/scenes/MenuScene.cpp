#include "scenes/MenuScene.h"

#include "menu/CorvelMainMenu.h"
#include "menu/Main_menu.h"
#include "platform/core/Camera.h"
#include "platform/core/NumberText.h"
#include "platform/ui/InputField.h"
#include "scenes/GameServices.h"
#include "scenes/SceneKit.h"

namespace corvel {

namespace {

const Vector3 kFloor{0.35f, 0.36f, 0.40f};

Arg name(const std::string& text) {
    return Arg{text};
}
Arg number(std::size_t n) {
    return Arg{static_cast<long long>(n)};
}

// Everything the menu is made of, kept while it is wired.
class MenuBuilder {
  public:
    MenuBuilder(Engine& engine, const GameData& data) : kit_(engine), data_(data) {}

    void build() {
        buildGameServices(kit_);
        menu_ = kit_.object("CorvelMainMenu")->addComponent<CorvelMainMenu>();
        menu_->moreGamesAddress = data_.menu.moreGamesPage;
        menu_->rateUsAddress = data_.menu.rateUsPage;
        buildGarageDisplay();
        canvas_ = kit_.object("MenuCanvas");
        buildMainPanel();
        buildModes();
        buildLevels();
        buildGarage();
        buildSettings();
        buildProfilePanels();
        buildFreeDrive();
        buildLoadingScreen();
    }

  private:
    // A button of the dispatcher, named after the name it sends.
    Button* press(const std::string& objectName, GameObject* parent, const std::string& caption,
                  const std::string& btnName, const Rect& rect) {
        return kit_.button(objectName, parent, caption, menu_, "ButtonPress", rect, name(btnName));
    }
    TextLabel* coinLabel(const std::string& objectName, GameObject* parent, const Rect& rect) {
        kit_.imageObject(objectName + "Icon", parent, "coin",
                         {rect.x - 0.035f, rect.y, 0.03f, rect.height});
        TextLabel* label = kit_.label(objectName, parent, "0", rect);
        menu_->cointexts.emplace_back(label);
        return label;
    }

    // ------------------------------------------------------------ the buses on display

    void buildGarageDisplay() {
        GameObject* stage = kit_.object("GarageStage");
        kit_.prop("GarageFloor", stage, {0.0f, -0.05f, 0.0f}, {30.0f, 0.1f, 30.0f}, kFloor);
        kit_.prop("Turntable", stage, {0.0f, 0.02f, 0.0f}, {16.0f, 0.04f, 16.0f},
                  {0.55f, 0.55f, 0.60f}, Shape::Kind::Cylinder);
        // Shown when the garage opens; only the selected bus is shown on it.
        GameObject* display = kit_.hidden(kit_.object("AllGuns"));
        menu_->AllGuns = display;
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& b = data_.buses[i];
            // The same body the levels drive: the bus's own size and colour, standing on the floor.
            GameObject* bus = kit_.hidden(
                kit_.object("GarageBus " + intText(i + 1), display, Vector3(0.0f), 30.0f));
            bus->addComponent<Shape>(Shape::Kind::Box, b.size, b.colour)->offset = {
                0.0f, b.size.y * 0.5f, 0.0f};
            menu_->Guns.emplace_back(bus);
            menu_->BusPrice.push_back(b.price);
        }
        GameObject* camera = kit_.object("MainCamera", nullptr, {0.0f, 5.0f, -18.0f});
        camera->transform().setRotation(math::lookRotation(Vector3(0.0f, -3.5f, 18.0f)));
        camera->addComponent<Camera>(0);
        menu_->main_camera = camera;
        GameObject* garageCamera =
            kit_.hidden(kit_.object("GarageCamera", nullptr, {10.0f, 4.0f, -10.0f}));
        garageCamera->transform().setRotation(math::lookRotation(Vector3(-10.0f, -2.5f, 10.0f)));
        garageCamera->addComponent<Camera>(0);
        menu_->garage_camera = garageCamera;
    }

    // ------------------------------------------------------------ main panel

    void buildMainPanel() {
        GameObject* main = kit_.panel("Mainpnl", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "menu");
        menu_->Mainpnl = main;
        kit_.label("GameTitle", main, "Corvel Bus", {0.35f, 0.06f, 0.30f, 0.10f});
        menu_->avatar =
            kit_.image("avatar", main, at(data_.menu.avatars, 0), {0.02f, 0.02f, 0.07f, 0.10f});
        menu_->name_display = kit_.label("name_display", main, "", {0.10f, 0.04f, 0.25f, 0.06f});
        coinLabel("MainCoins", main, {0.86f, 0.04f, 0.12f, 0.06f});
        press("PlayButton", main, "Play", "MainToMods", {0.38f, 0.28f, 0.24f, 0.10f});
        // The free drive goes through the simple menu, whose first panel is this one.
        free_ = kit_.object("FreeDriveMenu")->addComponent<Main_menu>();
        free_->mainPanel = main;
        kit_.button("FreeDriveButton", main, "Free drive", free_, "btnPress",
                    {0.38f, 0.40f, 0.24f, 0.10f}, name("MainToMode"));
        press("SettingsButton", main, "Settings", "setting", {0.38f, 0.52f, 0.24f, 0.10f});
        kit_.button("MoreGamesButton", main, "More games", menu_, "MoreGames",
                    {0.20f, 0.80f, 0.18f, 0.08f});
        kit_.button("RateUsButton", main, "Rate us", menu_, "RateUs", {0.41f, 0.80f, 0.18f, 0.08f});
        press("ExitButton", main, "Exit", "Exit", {0.62f, 0.80f, 0.18f, 0.08f});
        kit_.button("FreeCoinsButton", main, "+50 coins (ad)", menu_, "ShowRewardedAd",
                    {0.80f, 0.12f, 0.18f, 0.07f});
    }

    // ------------------------------------------------------------ modes and levels

    void buildModes() {
        GameObject* modes =
            kit_.hidden(kit_.panel("ModsPnl", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "menu"));
        menu_->ModsPnl = modes;
        kit_.label("ModesTitle", modes, "Choose a mode", {0.35f, 0.06f, 0.30f, 0.08f});
        const auto& names = data_.menu.modes;
        press("Mode1Button", modes, at(names, 0), "Mode1ToLevel", {0.08f, 0.30f, 0.20f, 0.30f});
        // The lockable modes play the same levels in the other scenery; each is locked (overlay
        // shown, button off) until its progress figure opens it.
        Ref<GameObject> CorvelMainMenu::*locks[] = {&CorvelMainMenu::beachModeLock,
                                                    &CorvelMainMenu::WarehouseModeLock,
                                                    &CorvelMainMenu::cityModeLock};
        for (std::size_t k = 0; k < 3; ++k) {
            const float x = 0.30f + 0.22f * static_cast<float>(k);
            Button* mode = press("Mode" + intText(k + 2) + "Button", modes, at(names, k + 1),
                                 "OtherModeToLevel", {x, 0.30f, 0.20f, 0.30f});
            mode->interactable = false;
            menu_->ModeButtons.emplace_back(mode);
            const char* lockNames[] = {"beachModeLock", "WarehouseModeLock", "cityModeLock"};
            menu_->*locks[k] =
                kit_.imageObject(lockNames[k], modes, "lock", {x + 0.06f, 0.38f, 0.08f, 0.12f});
        }
        press("ModsBack", modes, "Back", "ModsToMain", {0.02f, 0.88f, 0.12f, 0.08f});
    }

    void buildLevels() {
        GameObject* levels =
            kit_.hidden(kit_.panel("LevelPnl", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "menu"));
        menu_->LevelPnl = levels;
        kit_.label("LevelsTitle", levels, "Choose a level", {0.35f, 0.06f, 0.30f, 0.08f});
        coinLabel("LevelCoins", levels, {0.86f, 0.04f, 0.12f, 0.06f});
        // Five rows of four; every level starts locked until the list is shown for the mode.
        for (std::size_t i = 0; i < data_.levels.size(); ++i) {
            const std::string n = intText(i + 1);
            const Rect r{0.20f + 0.16f * static_cast<float>(i % 4),
                         0.18f + 0.14f * static_cast<float>(i / 4), 0.12f, 0.11f};
            menu_->Glow.emplace_back(kit_.hidden(
                kit_.imageObject("Glow " + n, levels, "glow",
                                 {r.x - 0.01f, r.y - 0.01f, r.width + 0.02f, r.height + 0.02f})));
            Button* level =
                kit_.button("LevelButton " + n, levels, n, menu_, "LevelBtn", r, number(i));
            level->interactable = false;
            menu_->LevelButtons.emplace_back(level);
            menu_->Lock.emplace_back(kit_.imageObject("Lock " + n, levels, "lock",
                                                      {r.x + 0.08f, r.y + 0.06f, 0.04f, 0.05f}));
        }
        press("LevelsBack", levels, "Back", "LevelstoMods", {0.02f, 0.88f, 0.12f, 0.08f});
    }

    // ------------------------------------------------------------ bus garage

    void buildGarage() {
        GameObject* garage = kit_.hidden(kit_.object("GunsPnl", canvas_));
        menu_->GunsPnl = garage;
        coinLabel("GarageCoins", garage, {0.86f, 0.04f, 0.12f, 0.06f});
        kit_.button("GPreviousButton", garage, "<", menu_, "GPreviousButton",
                    {0.02f, 0.42f, 0.07f, 0.12f});
        kit_.button("GNextButton", garage, ">", menu_, "GNextButton", {0.91f, 0.42f, 0.07f, 0.12f});
        for (std::size_t i = 0; i < data_.buses.size(); ++i) {
            const BusData& b = data_.buses[i];
            const std::string n = intText(i + 1);
            const Rect r{0.10f + 0.10f * static_cast<float>(i), 0.80f, 0.09f, 0.08f};
            menu_->GunGlow.emplace_back(kit_.hidden(kit_.imageObject(
                "GunGlow " + n, garage, "glow", {r.x, r.y + r.height, r.width, 0.015f})));
            kit_.button("BusButton " + n, garage, b.name, menu_, "Gunbtn", r, number(i));
            // The bus's card: what it carries, what each passenger pays, how fast, what it costs.
            GameObject* card = kit_.hidden(
                kit_.panel("GunSpec " + n, garage, {0.02f, 0.10f, 0.26f, 0.28f}, "card"));
            kit_.label("BusName " + n, card, b.name, {0.03f, 0.11f, 0.24f, 0.05f});
            kit_.label("BusSeats " + n, card, "Seats: " + intText(b.Passlimit),
                       {0.03f, 0.17f, 0.24f, 0.04f});
            kit_.label("BusFare " + n, card, "Fare: " + intText(b.Rent) + " coins",
                       {0.03f, 0.22f, 0.24f, 0.04f});
            kit_.label("BusSpeed " + n, card, "Top speed: " + floatText(b.maxSpeed) + " km/h",
                       {0.03f, 0.27f, 0.24f, 0.04f});
            kit_.label("BusCost " + n, card,
                       b.price == 0 ? "Price: free" : "Price: " + intText(b.price) + " coins",
                       {0.03f, 0.32f, 0.24f, 0.04f});
            menu_->GunSpecs.emplace_back(card);
        }
        menu_->UnLockedText =
            kit_.labelObject("UnLockedText", garage, "", {0.30f, 0.04f, 0.40f, 0.06f});
        menu_->CurBusPrice = kit_.label("CurBusPrice", garage, "", {0.72f, 0.64f, 0.14f, 0.06f});
        menu_->GunBuyButton = &kit_.button("GunBuyButton", garage, "Buy", menu_, "BuyButton",
                                           {0.72f, 0.70f, 0.14f, 0.08f})
                                   ->gameObject();
        menu_->Successfulbuy = kit_.hidden(kit_.labelObject(
            "Successfulbuy", garage, "Bus bought: enjoy the ride!", {0.35f, 0.14f, 0.30f, 0.06f}));
        menu_->UnSuccessfulbuy = kit_.hidden(kit_.labelObject(
            "UnSuccessfulbuy", garage, "Not enough coins for this bus: win more levels!",
            {0.30f, 0.14f, 0.40f, 0.06f}));
        press("GunsBack", garage, "Back", "GunstoLevels", {0.02f, 0.90f, 0.12f, 0.08f});
        press("PlayLevelButton", garage, "Drive", "GunsToGamePlay", {0.84f, 0.90f, 0.14f, 0.08f});
    }

    // ------------------------------------------------------------ settings and profile

    void buildSettings() {
        GameObject* settings = kit_.hidden(kit_.object("settingPnl", canvas_));
        menu_->settingPnl = settings;
        GameObject* main =
            kit_.panel("mainSetting", settings, {0.20f, 0.10f, 0.60f, 0.80f}, "panel");
        menu_->mainSetting = main;
        menu_->setting_panels.emplace_back(main);
        kit_.label("SettingsTitle", main, "Settings", {0.40f, 0.12f, 0.20f, 0.06f});
        press("SetAvatarButton", main, "Avatar", "SetAvatar", {0.24f, 0.22f, 0.24f, 0.08f});
        press("SettingToNameButton", main, "Name", "SettingToName", {0.52f, 0.22f, 0.24f, 0.08f});
        press("MusicButton", main, "Music", "musicBtn", {0.24f, 0.36f, 0.20f, 0.08f});
        menu_->musicOn =
            kit_.imageObject("musicOn", main, "music-on", {0.45f, 0.36f, 0.06f, 0.08f});
        menu_->musicOff = kit_.hidden(
            kit_.imageObject("musicOff", main, "music-off", {0.45f, 0.36f, 0.06f, 0.08f}));
        press("SoundButton", main, "Sound", "soundBtn", {0.52f, 0.36f, 0.20f, 0.08f});
        menu_->soundOn =
            kit_.imageObject("soundOn", main, "sound-on", {0.73f, 0.36f, 0.06f, 0.08f});
        menu_->soundOff = kit_.hidden(
            kit_.imageObject("soundOff", main, "sound-off", {0.73f, 0.36f, 0.06f, 0.08f}));
        kit_.label("ControlsTitle", main, "Controls", {0.24f, 0.50f, 0.30f, 0.05f});
        // The steering wheel shows picked until the player picks a scheme here.
        for (std::size_t k = 0; k < data_.menu.controlSchemes.size(); ++k) {
            const std::string& scheme = data_.menu.controlSchemes[k];
            const Rect r{0.24f + 0.18f * static_cast<float>(k), 0.57f, 0.16f, 0.10f};
            kit_.button("Control " + intText(k + 1), main, "", menu_, "setControlls", r, number(k));
            GameObject* glow = kit_.imageObject("ControlGlow " + intText(k + 1), main, "glow",
                                                {r.x, r.y + r.height, r.width, 0.015f});
            GameObject* label = kit_.labelObject("ControlText " + intText(k + 1), main, scheme,
                                                 {r.x, r.y + 0.12f, r.width, 0.05f});
            if (k != 0) {
                kit_.hidden(glow);
                kit_.hidden(label);
            }
            menu_->controll_glow.emplace_back(glow);
            menu_->controll_text.emplace_back(label);
        }
        press("SettingsClose", main, "Close", "settingToMain", {0.44f, 0.80f, 0.12f, 0.07f});
    }

    // The avatar and name panels stand on their own, so that the first start-up can show them
    // before the settings have ever been opened.
    void buildProfilePanels() {
        GameObject* avatars =
            kit_.hidden(kit_.panel("avatar_Panel", canvas_, {0.15f, 0.15f, 0.70f, 0.70f}, "panel"));
        menu_->avatar_Panel = avatars;
        menu_->setting_panels.emplace_back(avatars);
        kit_.label("AvatarTitle", avatars, "Pick your driver", {0.35f, 0.18f, 0.30f, 0.06f});
        for (std::size_t i = 0; i < data_.menu.avatars.size(); ++i) {
            const std::string& sprite = data_.menu.avatars[i];
            const Rect r{0.20f + 0.10f * static_cast<float>(i % 6),
                         0.30f + 0.20f * static_cast<float>(i / 6), 0.09f, 0.14f};
            menu_->avatars.push_back(sprite);
            menu_->AvtarGlow.emplace_back(kit_.hidden(
                kit_.imageObject("AvtarGlow " + intText(i + 1), avatars, "glow",
                                 {r.x - 0.005f, r.y - 0.005f, r.width + 0.01f, r.height + 0.01f})));
            kit_.image("AvatarPicture " + intText(i + 1), avatars, sprite, r);
            kit_.button("Avatar " + intText(i + 1), avatars, "", menu_, "selectAvatar", r,
                        number(i));
        }
        press("AvatarOk", avatars, "OK", "AvatarToSetting", {0.44f, 0.74f, 0.12f, 0.07f});

        GameObject* namePanel =
            kit_.hidden(kit_.panel("name_panel", canvas_, {0.25f, 0.30f, 0.50f, 0.35f}, "panel"));
        menu_->name_panel = namePanel;
        menu_->setting_panels.emplace_back(namePanel);
        kit_.label("NameTitle", namePanel, "Your name", {0.35f, 0.33f, 0.30f, 0.06f});
        GameObject* input = kit_.object("NameInput", namePanel);
        input->addComponent<InputField>()->rect = {0.30f, 0.42f, 0.40f, 0.07f};
        menu_->inputField = input;
        kit_.button("NameOk", namePanel, "OK", menu_, "setName", {0.44f, 0.54f, 0.12f, 0.07f});
    }

    // ------------------------------------------------------------ free drive

    void buildFreeDrive() {
        GameObject* modes = kit_.hidden(
            kit_.panel("FreeDriveModePanel", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "menu"));
        free_->modePanel = modes;
        kit_.label("FreeDriveTitle", modes, "Free drive", {0.35f, 0.06f, 0.30f, 0.08f});
        kit_.button("PracticeMapButton", modes, "Practice map", free_, "btnPress",
                    {0.38f, 0.35f, 0.24f, 0.20f}, name("ModeToLevel"));
        GameObject* levels = kit_.hidden(
            kit_.panel("FreeDriveLevelPanel", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "menu"));
        free_->levelPanel = levels;
        kit_.label("FreeDriveStartTitle", levels, "Where to start", {0.35f, 0.06f, 0.30f, 0.08f});
        for (std::size_t i = 0; i < data_.levels.size(); ++i) {
            const Rect r{0.20f + 0.16f * static_cast<float>(i % 4),
                         0.18f + 0.12f * static_cast<float>(i / 4), 0.12f, 0.09f};
            kit_.button("FreeDriveStart " + intText(i + 1), levels, intText(i + 1), free_,
                        "LevelBtn", r, number(i));
        }
        kit_.button("FreeDriveGo", levels, "Drive", free_, "btnPress", {0.84f, 0.90f, 0.14f, 0.08f},
                    name("LevelToGamePlay"));
    }

    // ------------------------------------------------------------ loading screen

    void buildLoadingScreen() {
        GameObject* loading =
            kit_.hidden(kit_.panel("loadingobj", canvas_, {0.0f, 0.0f, 1.0f, 1.0f}, "loading"));
        menu_->loadingobj = loading;
        kit_.label("LoadingText", loading, "Loading...", {0.40f, 0.80f, 0.20f, 0.06f});
        for (std::size_t i = 0; i < data_.menu.hints.size(); ++i) {
            GameObject* card = kit_.hidden(kit_.panel("Hint " + intText(i + 1), loading,
                                                      {0.20f, 0.30f, 0.60f, 0.30f}, "card"));
            kit_.label("HintText " + intText(i + 1), card, data_.menu.hints[i],
                       {0.22f, 0.32f, 0.56f, 0.26f});
            menu_->hints.emplace_back(card);
        }
    }

    SceneKit kit_;
    const GameData& data_;
    CorvelMainMenu* menu_ = nullptr;
    Main_menu* free_ = nullptr;
    GameObject* canvas_ = nullptr;
};

}  // namespace

void buildMenuScene(Engine& engine, const GameData& data) {
    MenuBuilder(engine, data).build();
}

}  // namespace corvel
