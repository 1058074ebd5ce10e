/*
 * Lays out the menu scene's user interface as flat tables of rows, from which UiBuilder later
 * creates the objects. The add functions append to one table in turn, and a row names its parent
 * by text, so a parent has to be pushed before its children. Calls chained on a row say which
 * operation a press invokes, which field receives the object and whether it starts hidden or
 * disabled. Repeated rows, such as levels and buses, are pushed in index order, and their buttons
 * send that zero-based index. Later rows lie over earlier ones.
 */
#include "scenes/MenuUi.h"

#include "ads/TeskAds.h"
#include "motion/rotateArea.h"
#include "platform/core/NumberText.h"
#include "platform/vehicle/VehicleSettings.h"

namespace corvel {

namespace {

using namespace ui;

// Rectangles are x, y, width and height as fractions of the screen, with y growing downwards: the
// Back buttons sit at y 0.88 and the titles near 0.06.
const Rect kScreen{0.0f, 0.0f, 1.0f, 1.0f};

// Taking a std::string means that a literal such as "MainToMode" enters the Arg as a string and
// not as a bare character pointer.
Arg text(const std::string& name) {
    return Arg{name};
}
// The cast is needed because braces refuse the narrowing from an unsigned size to long long.
Arg number(std::size_t n) {
    return Arg{static_cast<long long>(n)};
}
// A button of the dispatcher, named after the name it sends unless told otherwise.
UiRow press(const std::string& row, const std::string& parent, const std::string& caption,
            const std::string& btnName, Rect rect) {
    // The text is passed as the operation's single argument, so ButtonPress must take exactly one
    // or the table check rejects the row. Row name and text are independent: PlayButton sends
    // "MainToMods".
    return button(row, parent, caption, rect).calls("ButtonPress", text(btnName));
}
// A coin label with its icon; every one of them is in the menu's cointexts.
void addCoins(UiTable& t, const std::string& name, const std::string& parent, Rect rect) {
    // The icon is placed from the label's rectangle: for a label at x 0.86 it starts at 0.825 and
    // ends at 0.855, leaving a gap of 0.005. Both keep to the same corner, so that they stay side
    // by side when the screen's shape changes.
    t.push_back(image(name + "Icon", parent, "coin", {rect.x - 0.035f, rect.y, 0.03f, rect.height})
                    .keepsTo(Anchor::TopRight));
    t.push_back(label(name, parent, "0", rect).keepsTo(Anchor::TopRight).fills("cointexts"));
}

// Of the panels directly under MenuCanvas this is the one that starts shown; the others are pushed
// hidden. Buttons here without a keepsTo of their own end up centred, because the panel is a
// stretched backdrop.
void addMainPanel(UiTable& t, const MenuData& menu) {
    t.push_back(
        panel("Mainpnl", "MenuCanvas", kScreen, "menu").keepsTo(Anchor::Stretch).fills("Mainpnl"));
    t.push_back(label("GameTitle", "Mainpnl", "Corvel Bus", {0.30f, 0.05f, 0.40f, 0.12f})
                    .keepsTo(Anchor::Top)
                    .heading(80.0f));
    // The first avatar is just the starting picture; the row fills a field so that the controller
    // can reach the image. The list must hold at least one avatar, or at() throws.
    t.push_back(image("avatar", "Mainpnl", menu.avatars.at(0), {0.02f, 0.02f, 0.07f, 0.10f})
                    .keepsTo(Anchor::TopLeft)
                    .fills("avatar"));
    // The label starts empty and ends at x 0.29, just short of the title at 0.30, which is why the
    // name is held to a single line.
    t.push_back(label("name_display", "Mainpnl", "", {0.10f, 0.04f, 0.19f, 0.06f})
                    .keepsTo(Anchor::TopLeft)
                    .singleLine()
                    .fills("name_display"));
    addCoins(t, "MainCoins", "Mainpnl", {0.86f, 0.04f, 0.12f, 0.06f});
    t.push_back(press("PlayButton", "Mainpnl", "Play", "MainToMods", {0.38f, 0.28f, 0.24f, 0.10f}));
    // The free drive goes through the simple menu, whose first panel is this one.
    t.push_back(button("FreeDriveButton", "Mainpnl", "Free drive", {0.38f, 0.40f, 0.24f, 0.10f})
                    .calls("btnPress", text("MainToMode"))
                    .on("FreeDriveMenu"));
    t.push_back(
        press("SettingsButton", "Mainpnl", "Settings", "setting", {0.38f, 0.52f, 0.24f, 0.10f}));
    t.push_back(button("MoreGamesButton", "Mainpnl", "More games", {0.20f, 0.80f, 0.18f, 0.08f})
                    .keepsTo(Anchor::Bottom)
                    .calls("MoreGames"));
    t.push_back(button("RateUsButton", "Mainpnl", "Rate us", {0.41f, 0.80f, 0.18f, 0.08f})
                    .keepsTo(Anchor::Bottom)
                    .calls("RateUs"));
    t.push_back(press("ExitButton", "Mainpnl", "Exit", "Exit", {0.62f, 0.80f, 0.18f, 0.08f})
                    .keepsTo(Anchor::Bottom));
    // Built by appending: GCC 12 at -O3 misreads "+" + std::string as an overlapping copy.
    std::string freeCoins = "+";
    // The figure comes from the constant in TeskAds, so the caption follows when the reward is
    // changed there.
    freeCoins += intText(TeskAds::kMenuReward);
    freeCoins += " coins (ad)";
    t.push_back(button("FreeCoinsButton", "Mainpnl", freeCoins, {0.80f, 0.12f, 0.18f, 0.07f})
                    .keepsTo(Anchor::TopRight)
                    .calls("ShowRewardedAd"));
}

// The first mode is always open; the lockable ones play the same levels in the other scenery,
// each locked (overlay shown, button off) until its progress figure opens it.
void addModes(UiTable& t, const MenuData& menu) {
    t.push_back(panel("ModsPnl", "MenuCanvas", kScreen, "menu")
                    .keepsTo(Anchor::Stretch)
                    .hidden()
                    .fills("ModsPnl"));
    t.push_back(label("ModesTitle", "ModsPnl", "Choose a mode", {0.35f, 0.06f, 0.30f, 0.08f})
                    .keepsTo(Anchor::Top)
                    .heading(44.0f));
    // This button fills no field and is not disabled, unlike the three below. It also sends its
    // own text, which tells the controller that the first mode was picked.
    t.push_back(press("Mode1Button", "ModsPnl", menu.modes.at(0), "Mode1ToLevel",
                      {0.08f, 0.30f, 0.20f, 0.30f}));
    // Each entry serves both as the row's name and as the name of the controller field it fills,
    // so the spelling has to match the field exactly.
    const char* locks[] = {"beachModeLock", "WarehouseModeLock", "cityModeLock"};
    for (std::size_t k = 0; k < 3; ++k) {
        // The columns are 0.22 apart and 0.20 wide: k = 0, 1, 2 gives x = 0.30, 0.52 and 0.74, so
        // the last button ends at 0.94.
        const float x = 0.30f + 0.22f * static_cast<float>(k);
        // The loop index is shifted twice: k = 0 makes "Mode2Button" with the caption modes.at(1),
        // so the menu data needs at least four modes. All three buttons send the same text, and
        // ModeButtons receives mode 2 first, not mode 1.
        t.push_back(press("Mode" + intText(k + 2) + "Button", "ModsPnl", menu.modes.at(k + 1),
                          "OtherModeToLevel", {x, 0.30f, 0.20f, 0.30f})
                        .disabled()
                        .fills("ModeButtons"));
        // The badge sits in the button's top corner, above the mode's name, so both read.
        t.push_back(
            image(locks[k], "ModsPnl", "lock", {x + 0.13f, 0.315f, 0.06f, 0.06f}).fills(locks[k]));
    }
    t.push_back(press("ModsBack", "ModsPnl", "Back", "ModsToMain", {0.02f, 0.88f, 0.12f, 0.08f})
                    .keepsTo(Anchor::BottomLeft));
}

// Five rows of four; every level starts locked until the list is shown for its mode.
void addLevels(UiTable& t, std::size_t levels) {
    t.push_back(panel("LevelPnl", "MenuCanvas", kScreen, "menu")
                    .keepsTo(Anchor::Stretch)
                    .hidden()
                    .fills("LevelPnl"));
    t.push_back(label("LevelsTitle", "LevelPnl", "Choose a level", {0.35f, 0.06f, 0.30f, 0.08f})
                    .keepsTo(Anchor::Top)
                    .heading(44.0f));
    addCoins(t, "LevelCoins", "LevelPnl", {0.86f, 0.04f, 0.12f, 0.06f});
    // Each level pushes a glow, a button and a lock in the same pass, so the fields Glow,
    // LevelButtons and Lock all receive their objects in level order.
    for (std::size_t i = 0; i < levels; ++i) {
        // Names and captions count from 1 while the argument counts from 0: "LevelButton 6" shows
        // 6 and sends 5.
        const std::string n = intText(i + 1);
        // Column is i % 4 and row is i / 4. For i = 5 that is column 1, row 1, so x = 0.36 and y =
        // 0.32; the twentieth level ends at y 0.85. A sixth row would still end at 0.99, but a
        // seventh would start below the screen.
        const Rect r{0.20f + 0.16f * static_cast<float>(i % 4),
                     0.18f + 0.14f * static_cast<float>(i / 4), 0.12f, 0.11f};
        // Pushed before its button and 0.01 larger on every side, so that just a rim of it shows
        // around the button.
        t.push_back(image("Glow " + n, "LevelPnl", "glow",
                          {r.x - 0.01f, r.y - 0.01f, r.width + 0.02f, r.height + 0.02f})
                        .hidden()
                        .fills("Glow"));
        t.push_back(button("LevelButton " + n, "LevelPnl", n, r)
                        .calls("LevelBtn", number(i))
                        .disabled()
                        .fills("LevelButtons"));
        // Pushed after the button so that it lies on top. It fills the lower right corner exactly:
        // 0.08 + 0.04 is the button's width of 0.12, and 0.06 + 0.05 its height of 0.11.
        t.push_back(image("Lock " + n, "LevelPnl", "lock", {r.x + 0.08f, r.y + 0.06f, 0.04f, 0.05f})
                        .fills("Lock"));
    }
    t.push_back(
        press("LevelsBack", "LevelPnl", "Back", "LevelstoMods", {0.02f, 0.88f, 0.12f, 0.08f})
            .keepsTo(Anchor::BottomLeft));
}

// The garage's buttons, a card per bus (what it carries, what each passenger pays, how fast,
// what it costs), the status line, the price, the buy button and its notices.
void addGarage(UiTable& t, const std::vector<BusData>& buses) {
    // A bare object has no image, so nothing is drawn across the bus on show. It sets no anchor
    // either, so children without a keepsTo are centred.
    t.push_back(object("GunsPnl", "MenuCanvas").hidden().fills("GunsPnl"));
    // A drag that starts over the bus on show turns the menu camera; the buttons lie on top of it.
    t.push_back(image("BusDisplayArea", "GunsPnl", "clear", {0.29f, 0.12f, 0.42f, 0.64f})
                    .with<rotateArea>());
    addCoins(t, "GarageCoins", "GunsPnl", {0.86f, 0.04f, 0.12f, 0.06f});
    t.push_back(button("GPreviousButton", "GunsPnl", "<", {0.02f, 0.42f, 0.07f, 0.12f})
                    .keepsTo(Anchor::Left)
                    .calls("GPreviousButton"));
    t.push_back(button("GNextButton", "GunsPnl", ">", {0.91f, 0.42f, 0.07f, 0.12f})
                    .keepsTo(Anchor::Right)
                    .calls("GNextButton"));
    for (std::size_t i = 0; i < buses.size(); ++i) {
        const BusData& b = buses[i];
        const std::string n = intText(i + 1);
        // The buttons are 0.10 apart and 0.09 wide, so nine buses fit: the ninth runs from x 0.90
        // to 0.99 and a tenth would start at the screen's edge.
        const Rect r{0.10f + 0.10f * static_cast<float>(i), 0.80f, 0.09f, 0.08f};
        // A thin bar directly under the button, from y 0.88 to 0.895, rather than a rim around it.
        t.push_back(image("GunGlow " + n, "GunsPnl", "glow", {r.x, r.y + r.height, r.width, 0.015f})
                        .keepsTo(Anchor::Bottom)
                        .hidden()
                        .fills("GunGlow"));
        // The button sends the bus's index in the data, so reordering the buses changes which
        // number stands for which bus.
        t.push_back(button("BusButton " + n, "GunsPnl", b.name, r)
                        .keepsTo(Anchor::Bottom)
                        .calls("Gunbtn", number(i)));
        const std::string card = "GunSpec " + n;
        // Every card has the same rectangle and starts hidden, so they are meant to be shown one
        // at a time; two shown together would overprint each other.
        t.push_back(panel(card, "GunsPnl", {0.02f, 0.10f, 0.26f, 0.28f}, "card")
                        .keepsTo(Anchor::TopLeft)
                        .hidden()
                        .fills("GunSpecs"));
        // The card's labels name it as parent and set no anchor, so they take over its top left
        // corner and stay on it. Their rectangles are still given in screen fractions, not
        // relative to the card, so moving the card means moving each label too.
        t.push_back(label("BusName " + n, card, b.name, {0.03f, 0.11f, 0.24f, 0.05f}));
        t.push_back(label("BusSeats " + n, card, "Seats: " + intText(b.Passlimit),
                          {0.03f, 0.17f, 0.24f, 0.04f}));
        t.push_back(label("BusFare " + n, card, "Fare: " + intText(b.Rent) + " coins",
                          {0.03f, 0.22f, 0.24f, 0.04f}));
        t.push_back(label("BusSpeed " + n, card, "Top speed: " + floatText(b.maxSpeed) + " km/h",
                          {0.03f, 0.27f, 0.24f, 0.04f}));
        // A price of zero reads "Price: free" instead of "Price: 0 coins".
        t.push_back(label("BusCost " + n, card,
                          b.price == 0 ? "Price: free" : "Price: " + intText(b.price) + " coins",
                          {0.03f, 0.32f, 0.24f, 0.04f}));
    }
    // clang-format off
    const UiTable rows = {
        label("UnLockedText", "GunsPnl", "", {0.30f, 0.04f, 0.40f, 0.06f}).keepsTo(Anchor::Top).fills("UnLockedText"),
        label("CurBusPrice", "GunsPnl", "", {0.72f, 0.64f, 0.14f, 0.06f}).keepsTo(Anchor::BottomRight).fills("CurBusPrice"),
        button("GunBuyButton", "GunsPnl", "Buy", {0.72f, 0.70f, 0.14f, 0.08f}).keepsTo(Anchor::BottomRight).calls("BuyButton").fills("GunBuyButton"),
        label("Successfulbuy", "GunsPnl", "Bus bought: enjoy the ride!", {0.35f, 0.14f, 0.30f, 0.06f}).keepsTo(Anchor::Top).hidden().fills("Successfulbuy"),
        label("UnSuccessfulbuy", "GunsPnl", "Not enough coins for this bus: win more levels!", {0.30f, 0.14f, 0.40f, 0.06f}).keepsTo(Anchor::Top).hidden().fills("UnSuccessfulbuy"),
        press("GunsBack", "GunsPnl", "Back", "GunstoLevels", {0.02f, 0.90f, 0.12f, 0.08f}).keepsTo(Anchor::BottomLeft),
        label("BuyBusFirst", "GunsPnl", "Buy this bus first to drive it", {0.30f, 0.14f, 0.40f, 0.06f}).keepsTo(Anchor::Top).hidden().fills("buyBusFirst"),
        press("PlayLevelButton", "GunsPnl", "Drive", "GunsToGamePlay", {0.84f, 0.90f, 0.14f, 0.08f}).keepsTo(Anchor::BottomRight).refuses("ButtonPress").fills("driveButton"),
        press("AccessoriesButton", "GunsPnl", "Accessories", "garageToAcessories", {0.66f, 0.90f, 0.16f, 0.08f}).keepsTo(Anchor::BottomRight),
    };
    // clang-format on
    t.insert(t.end(), rows.begin(), rows.end());
}

// The accessory shop: five tabs, each with its panel of category buttons, one strip of item
// buttons per category with their highlights, the purchase button and the price. No backdrop of
// its own: the bus stays in view through the shop camera.
void addShop(UiTable& t, const std::vector<AccessoryCategory>& categories) {
    // Like the garage, the shop hangs from a plain object without an image, and its children
    // choose their own edges.
    t.push_back(object("AcessoriesPanel", "MenuCanvas").hidden().fills("AcessoriesPanel"));
    t.push_back(press("AcessoriesBack", "AcessoriesPanel", "Back", "AcessoriesTogarage",
                      {0.02f, 0.90f, 0.12f, 0.08f})
                    .keepsTo(Anchor::BottomLeft));
    // The five tabs and the categories each carries, in item-type order.
    struct Tab {
        // This one text names the tab, is sent when the tab is pressed and, with "Pnl" added,
        // becomes both the panel's name and the controller field it fills. Changing it therefore
        // touches the controller as well.
        const char* button;
        const char* caption;
        std::vector<std::size_t> types;
    };
    // The ten types 0 to 9 each appear once. They index the category list, so the accessory data
    // has to keep the same order.
    const Tab tabs[] = {{"Interior", "Interior", {0, 1}},
                        {"RoofBar", "Roof", {2, 3}},
                        {"MiddleBar", "Sides", {4}},
                        {"FrontBar", "Front", {5, 6, 7}},
                        {"Exhaust", "Exhausts", {8, 9}}};
    for (std::size_t k = 0; k < std::size(tabs); ++k) {
        const Tab& tab = tabs[k];
        // The tabs are 0.12 apart and 0.11 wide; the fifth runs from x 0.50 to 0.61.
        const Rect r{0.02f + 0.12f * static_cast<float>(k), 0.02f, 0.11f, 0.07f};
        t.push_back(
            press(std::string("Tab ") + tab.button, "AcessoriesPanel", tab.caption, tab.button, r)
                .keepsTo(Anchor::TopLeft));
        // Sits right under the tab, at its y of 0.02 plus its height of 0.07.
        t.push_back(image(std::string("TabGlow ") + tab.button, "AcessoriesPanel", "glow",
                          {r.x, 0.09f, r.width, 0.012f})
                        .keepsTo(Anchor::TopLeft)
                        .hidden()
                        .fills("selectedButtons"));
        // For the tab "RoofBar" this gives "RoofBarPnl". All five panels share one rectangle and
        // start hidden, so one is to be shown at a time.
        const std::string pnl = std::string(tab.button) + "Pnl";
        t.push_back(panel(pnl, "AcessoriesPanel", {0.02f, 0.12f, 0.26f, 0.76f}, "panel")
                        .keepsTo(Anchor::TopLeft)
                        .hidden()
                        .fills(pnl));
        for (std::size_t j = 0; j < tab.types.size(); ++j) {
            const std::size_t type = tab.types[j];
            const Rect c{0.03f, 0.14f + 0.09f * static_cast<float>(j), 0.24f, 0.07f};
            // The button sends the overall type and not its place in the tab: the second button of
            // "RoofBar" sends 3, not 1. With fewer than ten categories at() throws while the table
            // is being made.
            t.push_back(button("Category " + intText(type), pnl, categories.at(type).name, c)
                            .calls("ShowAcessories", number(type)));
            t.push_back(image("CategoryGlow " + intText(type), pnl, "glow",
                              {c.x, c.y + c.height, c.width, 0.01f})
                            .hidden()
                            .fills("selectedItemType"));
        }
    }
    // One strip of item buttons per category, each with its highlight.
    const char* highlights[] = {"selectedBobbleHeads",    "selectedFlags",
                                "selectedRoofLights",     "selectedRoofLightBars",
                                "selectedMiddleLights",   "selectedFrontLights",
                                "selectedFrontLightsbar", "selectedFrontBullbars",
                                "selectedSideExhaust",    "selectedRearExhaust"};
    // The field names above are indexed by type, so the loop stops at the shorter of the two
    // lists; a category beyond the tenth would get no strip.
    for (std::size_t type = 0; type < categories.size() && type < std::size(highlights); ++type) {
        const AccessoryCategory& category = categories[type];
        const std::string list = "ItemList " + intText(type);
        // The strips lie on top of each other in the same place, all hidden, and reach their field
        // in type order.
        t.push_back(panel(list, "AcessoriesPanel", {0.30f, 0.80f, 0.68f, 0.16f}, "panel")
                        .keepsTo(Anchor::BottomRight)
                        .hidden()
                        .fills("All_Item_ScrolViews"));
        // The items share a width of 0.66: six items get 0.11 each, of which 0.01 is the gap, and
        // run from x 0.31 to 0.96. For an empty category the division gives infinity, but the loop
        // below does not run and the value goes unused.
        const float width = 0.66f / static_cast<float>(category.items.size());
        for (std::size_t i = 0; i < category.items.size(); ++i) {
            const AccessoryItem& item = category.items[i];
            // Item numbers restart at 0 in each strip, so the type is part of the name to keep it
            // unique: "Item 2 0" and "Item 3 0".
            const std::string n = intText(type) + " " + intText(i);
            const Rect r{0.31f + width * static_cast<float>(i), 0.82f, width - 0.01f, 0.10f};
            // The first item of a category shows its name without a price; the others read like
            // "name (price)".
            const std::string caption =
                i == 0 ? item.name : item.name + " (" + intText(item.price) + ")";
            // Only the item's number within its strip is sent. The category has to be known from
            // the earlier ShowAcessories press, which sends the type.
            t.push_back(
                button("Item " + n, list, caption, r).calls("show_acessories_specs", number(i)));
            // The field depends on the category, so each one has its own list of highlights, in
            // item order.
            t.push_back(image("ItemGlow " + n, list, "glow", {r.x, r.y + r.height, r.width, 0.012f})
                            .hidden()
                            .fills(highlights[type]));
        }
    }
    // clang-format off
    const UiTable rows = {
        button("purchaseBtn", "AcessoriesPanel", "Buy", {0.84f, 0.68f, 0.14f, 0.08f}).keepsTo(Anchor::BottomRight).calls("BuyAcessorie").hidden().fills("purchaseBtn"),
        object("PriceText", "AcessoriesPanel").keepsTo(Anchor::BottomRight).hidden().fills("PriceText"),
        image("PriceIcon", "PriceText", "coin", {0.805f, 0.60f, 0.03f, 0.06f}),
        label("AcessoriePriceTxt", "PriceText", "", {0.84f, 0.60f, 0.14f, 0.06f}).fills("AcessoriePriceTxt"),
    };
    // clang-format on
    t.insert(t.end(), rows.begin(), rows.end());
}

// The settings: the profile's two buttons, the music, sound and hints toggles, the three control
// schemes with a steering sensitivity slider under each. The start-up shows the stored scheme
// picked.
void addSettings(UiTable& t, const MenuData& menu) {
    // clang-format off
    const UiTable rows = {
        object("settingPnl", "MenuCanvas").hidden().fills("settingPnl"),
        panel("mainSetting", "settingPnl", {0.20f, 0.08f, 0.60f, 0.84f}).fills("mainSetting"),
        label("SettingsTitle", "mainSetting", "Settings", {0.40f, 0.10f, 0.20f, 0.06f}).heading(44.0f),
        press("SetAvatarButton", "mainSetting", "Avatar", "SetAvatar", {0.24f, 0.18f, 0.24f, 0.08f}),
        press("SettingToNameButton", "mainSetting", "Name", "SettingToName", {0.52f, 0.18f, 0.24f, 0.08f}),
        // Each switch carries its ON/OFF lamp at its right end; a press on the lamp is a press
        // on the switch.
        press("MusicButton", "mainSetting", "Music", "musicBtn", {0.24f, 0.29f, 0.24f, 0.08f}),
        image("musicOn", "mainSetting", "music-on", {0.435f, 0.30f, 0.04f, 0.06f}).passThrough().fills("musicOn"),
        image("musicOff", "mainSetting", "music-off", {0.435f, 0.30f, 0.04f, 0.06f}).passThrough().hidden().fills("musicOff"),
        press("SoundButton", "mainSetting", "Sound", "soundBtn", {0.52f, 0.29f, 0.24f, 0.08f}),
        image("soundOn", "mainSetting", "sound-on", {0.715f, 0.30f, 0.04f, 0.06f}).passThrough().fills("soundOn"),
        image("soundOff", "mainSetting", "sound-off", {0.715f, 0.30f, 0.04f, 0.06f}).passThrough().hidden().fills("soundOff"),
        press("HintsButton", "mainSetting", "Hints", "hintsBtn", {0.24f, 0.40f, 0.24f, 0.08f}),
        image("hintsOn", "mainSetting", "hints-on", {0.435f, 0.41f, 0.04f, 0.06f}).passThrough().fills("hintsOn"),
        image("hintsOff", "mainSetting", "hints-off", {0.435f, 0.41f, 0.04f, 0.06f}).passThrough().hidden().fills("hintsOff"),
        label("ControlsTitle", "mainSetting", "Controls and steering", {0.24f, 0.50f, 0.30f, 0.05f}),
    };
    // clang-format on
    t.insert(t.end(), rows.begin(), rows.end());
    for (std::size_t k = 0; k < menu.controlSchemes.size(); ++k) {
        const std::string n = intText(k + 1);
        // Three schemes fit the panel, which spans x 0.20 to 0.80: the third runs from 0.60 to
        // 0.76, and a fourth would start at 0.78 and stick out.
        const Rect r{0.24f + 0.18f * static_cast<float>(k), 0.56f, 0.16f, 0.09f};
        t.push_back(button("Control " + n, "mainSetting", menu.controlSchemes[k], r)
                        .calls("setControlls", number(k)));
        // Kept in a variable, as is the caption below, because whether it starts hidden depends on
        // k; it is pushed once that is settled.
        UiRow glow =
            image("ControlGlow " + n, "mainSetting", "glow", {r.x, r.y + r.height, r.width, 0.015f})
                .fills("controll_glow");
        UiRow caption = label("ControlText " + n, "mainSetting", menu.controlSchemes[k],
                              {r.x, r.y + 0.105f, r.width, 0.045f})
                            .fills("controll_text");
        // Just the first scheme's glow and caption start visible. The sliders are not hidden for
        // any scheme.
        if (k != 0) {
            glow.hidden();
            caption.hidden();
        }
        t.push_back(glow);
        t.push_back(caption);
        // How quickly this scheme steers, stored for every level.
        t.push_back(
            slider("Sensitivity " + n, "mainSetting", {r.x, 0.72f, r.width, 0.04f})
                .range(VehicleSettings::kMinSteerSensitivity, VehicleSettings::kMaxSteerSensitivity)
                .draggable()
                .fills("steerSliders"));
    }
    t.push_back(press("SettingsClose", "mainSetting", "Close", "settingToMain",
                      {0.44f, 0.81f, 0.12f, 0.07f}));
}

// The avatar and name panels stand on their own, so that the first start-up can show them
// before the settings have ever been opened.
void addProfilePanels(UiTable& t, const MenuData& menu) {
    // The panel's parent is MenuCanvas and not settingPnl, so it does not depend on the settings
    // being shown.
    t.push_back(panel("avatar_Panel", "MenuCanvas", {0.15f, 0.15f, 0.70f, 0.70f})
                    .hidden()
                    .fills("avatar_Panel"));
    t.push_back(
        label("AvatarTitle", "avatar_Panel", "Pick your driver", {0.35f, 0.18f, 0.30f, 0.06f})
            .heading(44.0f));
    for (std::size_t i = 0; i < menu.avatars.size(); ++i) {
        const std::string n = intText(i + 1);
        // Six to a row: i = 7 lands in column 1, row 1, at x 0.30 and y 0.50. Twelve avatars fill
        // two rows ending at y 0.64; a third row would run from 0.70 to 0.84 and collide with the
        // OK button at 0.74.
        const Rect r{0.20f + 0.10f * static_cast<float>(i % 6),
                     0.30f + 0.20f * static_cast<float>(i / 6), 0.09f, 0.14f};
        // Pushed before the picture, so that just a rim of 0.005 shows around it.
        t.push_back(image("AvtarGlow " + n, "avatar_Panel", "glow",
                          {r.x - 0.005f, r.y - 0.005f, r.width + 0.01f, r.height + 0.01f})
                        .hidden()
                        .fills("AvtarGlow"));
        t.push_back(image("AvatarPicture " + n, "avatar_Panel", menu.avatars[i], r));
        // The button has no caption and covers the picture exactly; pushed after it, the button
        // lies on top and takes the press.
        t.push_back(button("Avatar " + n, "avatar_Panel", "", r).calls("selectAvatar", number(i)));
    }
    // clang-format off
    const UiTable rows = {
        press("AvatarOk", "avatar_Panel", "OK", "AvatarToSetting", {0.44f, 0.74f, 0.12f, 0.07f}),
        panel("name_panel", "MenuCanvas", {0.25f, 0.30f, 0.50f, 0.35f}).hidden().fills("name_panel"),
        label("NameTitle", "name_panel", "Your name", {0.35f, 0.33f, 0.30f, 0.06f}).heading(44.0f),
        inputField("NameInput", "name_panel", "", {0.30f, 0.42f, 0.40f, 0.07f}).fills("inputField"),
        button("NameOk", "name_panel", "OK", {0.44f, 0.54f, 0.12f, 0.07f}).calls("setName"),
    };
    // clang-format on
    t.insert(t.end(), rows.begin(), rows.end());
}

// The loading screen over everything, with its hint cards.
void addLoadingScreen(UiTable& t, const MenuData& menu) {
    // The stretched backdrop gives the text and the hint cards a centred anchor.
    t.push_back(panel("loadingobj", "MenuCanvas", kScreen, "loading")
                    .keepsTo(Anchor::Stretch)
                    .hidden()
                    .fills("loadingobj"));
    t.push_back(label("LoadingText", "loadingobj", "Loading...", {0.40f, 0.80f, 0.20f, 0.06f}));
    for (std::size_t i = 0; i < menu.hints.size(); ++i) {
        const std::string card = "Hint " + intText(i + 1);
        // All hint cards share one rectangle and start hidden, so they are meant to be shown
        // singly. Each label belongs to its card, and no hints at all simply gives no cards.
        t.push_back(panel(card, "loadingobj", {0.20f, 0.30f, 0.60f, 0.30f}, "card")
                        .hidden()
                        .fills("hints"));
        t.push_back(
            label("HintText " + intText(i + 1), card, menu.hints[i], {0.22f, 0.32f, 0.56f, 0.26f}));
    }
}

}  // namespace

// The "FreeDriveMenu" target of the free drive button is not a row here, so it has to be
// registered with UiBuilder::addTarget before this table is built; otherwise the build throws.
UiTable menuUi(const GameData& data) {
    // The root must come first, since every panel below names it as parent.
    UiTable t = {object("MenuCanvas")};
    addMainPanel(t, data.menu);
    addModes(t, data.menu);
    addLevels(t, data.levels.size());
    addGarage(t, data.buses);
    addShop(t, data.accessories);
    addSettings(t, data.menu);
    // Added after the settings, so that both panels lie over them when opened from there.
    addProfilePanels(t, data.menu);
    return t;
}

// The panels hang from MenuCanvas, which menuUi supplies, so the same builder must have built that
// table first. Their fields belong to the simple menu, which has to be the controller or be passed
// as the field owner.
UiTable freeDriveUi(const GameData& data) {
    // clang-format off
    UiTable t = {
        panel("FreeDriveModePanel", "MenuCanvas", kScreen, "menu").keepsTo(Anchor::Stretch).hidden().fills("modePanel"),
        label("FreeDriveTitle", "FreeDriveModePanel", "Free drive", {0.35f, 0.06f, 0.30f, 0.08f}).keepsTo(Anchor::Top).heading(44.0f),
        button("PracticeMapButton", "FreeDriveModePanel", "Practice map", {0.38f, 0.35f, 0.24f, 0.20f}).calls("btnPress", text("ModeToLevel")).on("FreeDriveMenu"),
        panel("FreeDriveLevelPanel", "MenuCanvas", kScreen, "menu").keepsTo(Anchor::Stretch).hidden().fills("levelPanel"),
        label("FreeDriveStartTitle", "FreeDriveLevelPanel", "Where to start", {0.35f, 0.06f, 0.30f, 0.08f}).keepsTo(Anchor::Top).heading(44.0f),
    };
    // clang-format on
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        // The same four columns as the level list, with rows 0.12 apart instead of 0.14: i = 5
        // gives x = 0.36 and y = 0.30.
        const Rect r{0.20f + 0.16f * static_cast<float>(i % 4),
                     0.18f + 0.12f * static_cast<float>(i / 4), 0.12f, 0.09f};
        // LevelBtn is called on FreeDriveMenu here, not on the menu controller as in the level
        // list. These buttons start enabled and have no locks.
        t.push_back(
            button("FreeDriveStart " + intText(i + 1), "FreeDriveLevelPanel", intText(i + 1), r)
                .calls("LevelBtn", number(i))
                .on("FreeDriveMenu"));
    }
    t.push_back(button("FreeDriveGo", "FreeDriveLevelPanel", "Drive", {0.84f, 0.90f, 0.14f, 0.08f})
                    .keepsTo(Anchor::BottomRight)
                    .calls("btnPress", text("LevelToGamePlay"))
                    .on("FreeDriveMenu"));
    return t;
}

// The loading screen is built last, so that it covers everything while a level loads.
UiTable loadingUi(const GameData& data) {
    // No canvas row is added: the loading panel names MenuCanvas as parent, so that must already
    // exist in the builder.
    UiTable t;
    addLoadingScreen(t, data.menu);
    return t;
}

}  // namespace corvel
