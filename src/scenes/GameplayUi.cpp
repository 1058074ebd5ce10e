/*
 * Describes the in-level user interface as flat tables of rows, which a builder later turns into
 * objects. A row gives a name, often a parent by name and a rectangle, and chained calls add the
 * method a press calls and the field the object fills. Rectangles are x, y, width and height as
 * fractions of the whole screen, with y growing downwards, and a child's are not relative to its
 * panel. gameplayUi joins fixed rows with rows generated from data. The door prompt and the
 * mirrors come separately, since they are made per stop and per bus, and they hang under canvases
 * that gameplayUi's table declares.
 */
#include "scenes/GameplayUi.h"

#include "level/GamePlay_buttons_control.h"
#include "passengers/DoorButtonCaption.h"
#include "platform/core/NumberText.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "progress/GameRules.h"
#include "scenes/CoachingUi.h"

namespace corvel {

namespace {

using namespace ui;

// A step of the pump panel as its caption shows it: "+5", "-1".
std::string signedText(int step) {
    // Built by appending: GCC 12 at -O3 misreads "+" + std::string as an overlapping copy.
    std::string text = step > 0 ? "+" : "";
    // Only a positive step gets its sign here, because intText already writes the minus of a
    // negative one: 5 becomes "+5", -1 stays "-1" and 0 is a plain "0".
    text += intText(step);
    return text;
}

// The pump panel's amount buttons: presets replace the order, steps change it, four to a row.
void addFuelButtons(UiTable& t, const FuelPanelData& fuelPanel) {
    // The row does not wrap, so the data should hold at most four amounts. Four buttons start at
    // 0.27, 0.385, 0.50 and 0.615, and the last ends at 0.715, inside the panel's right edge at
    // 0.75. A fifth would start at 0.73 and end at 0.83, outside the panel.
    float x = 0.27f;
    for (int litres : fuelPanel.presets) {
        // The object's name is made from the amount, so a preset of 20 is "Preset 20" with the
        // caption "20 L". A repeated amount in the data would give two objects of the same name.
        t.push_back(button("Preset " + intText(litres), "Petrol_pump_Panel", intText(litres) + " L",
                           {x, 0.45f, 0.10f, 0.07f})
                        .calls("addAutoFuel", Arg{static_cast<long long>(litres)}));
        // The advance is the button width of 0.10 plus a gap of 0.015, so a change of the width in
        // the rectangle needs a matching change here.
        x += 0.115f;
    }
    // The steps start again at the left edge, on a line of their own at y 0.55, below the presets,
    // which end at 0.52. An empty list on either line just leaves that line blank.
    x = 0.27f;
    for (int step : fuelPanel.steps) {
        // The signed step itself is the argument, so one method takes both increases and
        // decreases. The name uses the plain number while the caption shows the sign: a step of 5
        // is the object "Step 5" with the caption "+5".
        t.push_back(button("Step " + intText(step), "Petrol_pump_Panel", signedText(step),
                           {x, 0.55f, 0.10f, 0.07f})
                        .calls("addManualFuel", Arg{static_cast<long long>(step)}));
        x += 0.115f;
    }
}

// The three control schemes of the settings panel, each a button, its glow and its caption,
// captioned with the menu's names. The objects keep short names of their own for scripts.
void addControlSchemes(UiTable& t, const std::vector<std::string>& captions) {
    // The order here carries meaning: the position in this array picks the caption, sets the place
    // on the panel and is the number passed to setControlls. Reordering the names alone would make
    // them disagree with the captions, which come in the menu's order.
    const char* schemes[] = {"Steering", "Tilt", "Buttons"};
    // Stopping at the shorter of the two lists keeps both index reads in range. With two captions
    // the third scheme gets no rows, a fourth caption is ignored, and an empty list adds nothing.
    for (std::size_t i = 0; i < std::size(schemes) && i < captions.size(); ++i) {
        // The columns start at 0.32, 0.44 and 0.56. At a width of 0.11 this leaves a gap of 0.01
        // between them, and the last column ends at 0.67, inside the panel's edge at 0.70.
        const float x = 0.32f + 0.12f * static_cast<float>(i);
        const std::string scheme = schemes[i];
        // A press passes the scheme's index, so "Tilt" calls setControlls with 1.
        t.push_back(
            button("Controls " + scheme, "seting_Panel", captions[i], {x, 0.50f, 0.11f, 0.08f})
                .calls("setControlls", Arg{static_cast<long long>(i)}));
        // The glow is a thin strip between the button, which ends at 0.58, and the caption at
        // 0.62. Every glow starts hidden, so no scheme looks chosen until code shows one. The rows
        // fill the same name, controll_glow, in scheme order.
        t.push_back(image("Glow " + scheme, "seting_Panel", "glow", {x, 0.59f, 0.11f, 0.02f})
                        .hidden()
                        .fills("controll_glow"));
        // The caption text appears twice, on the button and in this label. The label is a separate
        // object so that it can be reached through controll_text without touching the button.
        t.push_back(
            label("ControlsText " + scheme, "seting_Panel", captions[i], {x, 0.62f, 0.11f, 0.04f})
                .fills("controll_text"));
    }
}

}  // namespace

// Rows refer to their parent by name, and the table keeps a parent ahead of its children, so new
// rows belong after their panel. Children of a hidden panel are mostly not hidden themselves and
// appear together with it. Where two objects share a rectangle, such as EngineOnBtn and
// EngineOffbtn, or musicOn and musicOff, one of them starts hidden; both visible at once would lie
// on top of each other.
UiTable gameplayUi(const FuelPanelData& fuelPanel, const std::vector<std::string>& controlSchemes) {
    // The toll is turned into text once and used in both the plaza's title and its pay button, so
    // the two show the same amount. If the constant were 50, they would read "Toll plaza: 50
    // coins" and "Pay 50".
    const std::string toll = intText(GameRules::kTollCoins);
    // clang-format off
    UiTable t = {
        // The driving UI, shown at the hand-over.
        object("MainCanvus").hidden().fills("MainCanvus"),
        panel("LevelInfoPanel", "MainCanvus", {0.30f, 0.25f, 0.40f, 0.45f}).fills("LevelInfoPanel"),
        label("InfoTitle", "LevelInfoPanel", "Pick up the passengers!", {0.32f, 0.27f, 0.36f, 0.06f}).heading(44.0f),
        label("InfoPassengersCaption", "LevelInfoPanel", "Passengers", {0.32f, 0.36f, 0.20f, 0.05f}),
        label("PassengerInfotext", "LevelInfoPanel", "", {0.54f, 0.36f, 0.14f, 0.05f}).fills("PassengerInfotext"),
        label("InfoTimeCaption", "LevelInfoPanel", "Time", {0.32f, 0.44f, 0.20f, 0.05f}),
        label("timerInfoText", "LevelInfoPanel", "", {0.54f, 0.44f, 0.14f, 0.05f}).fills("timerInfoText"),
        button("OkButton", "LevelInfoPanel", "OK", {0.42f, 0.58f, 0.16f, 0.08f}).calls("ok"),

        object("GamePlayCanvus", "MainCanvus").fills("GamePlayCanvus"),
        label("PassengersCaption", "GamePlayCanvus", "Passengers", {0.02f, 0.02f, 0.12f, 0.04f}).keepsTo(Anchor::TopLeft),
        label("passengers_text", "GamePlayCanvus", "0", {0.14f, 0.02f, 0.03f, 0.04f}).fills("passengers_text").keepsTo(Anchor::TopLeft),
        label("Of", "GamePlayCanvus", "/", {0.17f, 0.02f, 0.015f, 0.04f}).keepsTo(Anchor::TopLeft),
        label("minimum_pass_text", "GamePlayCanvus", "", {0.185f, 0.02f, 0.05f, 0.04f}).fills("minimum_pass_text").keepsTo(Anchor::TopLeft),
        label("MinT", "GamePlayCanvus", "", {0.474f, 0.02f, 0.016f, 0.05f}).fills("MinT").keepsTo(Anchor::Top),
        label("Colon", "GamePlayCanvus", ":", {0.49f, 0.02f, 0.01f, 0.05f}).keepsTo(Anchor::Top),
        label("SecT", "GamePlayCanvus", "", {0.50f, 0.02f, 0.04f, 0.05f}).fills("SecT").keepsTo(Anchor::Top),
        button("PauseButton", "GamePlayCanvus", "Pause", {0.90f, 0.02f, 0.08f, 0.07f}).calls("pause").keepsTo(Anchor::TopRight),
        button("ManualButton", "GamePlayCanvus", "?", {0.80f, 0.02f, 0.08f, 0.07f}).calls("UserManualButton").keepsTo(Anchor::TopRight),
        button("DoorButton", "GamePlayCanvus", DoorButtonCaption::kOpen, {0.80f, 0.66f, 0.16f, 0.08f}).calls("doorOpen").with<DoorButtonCaption>().fills("doorBlue").keepsTo(Anchor::BottomRight),
        // While the doors are open, wherever the bus stands, this closes them (the door button
        // above hides then).
        button("DoorCloseButton", "GamePlayCanvus", DoorButtonCaption::kClose, {0.80f, 0.66f, 0.16f, 0.08f}).calls("doorOpen").with<DoorButtonCaption>().hidden().fills("doorClose").keepsTo(Anchor::BottomRight),
        image("DoorAnim", "GamePlayCanvus", "pointer", {0.76f, 0.60f, 0.06f, 0.06f}).hidden().fills("DoorAnim").keepsTo(Anchor::BottomRight),

        // The vehicle's own driving controls.
        object("dashCanvus").hidden().with<DashboardInputs>().fills("dashCanvus"),
        panel("CarDashBoard", "dashCanvus", {0.30f, 0.80f, 0.40f, 0.18f}, "dashboard").fills("CarDashBoard").keepsTo(Anchor::Bottom),
        slider("KmhSlider", "CarDashBoard", {0.32f, 0.82f, 0.16f, 0.04f}).range(0.0f, 100.0f).fills("KmhSlider"),
        slider("fuelSlider", "CarDashBoard", {0.52f, 0.82f, 0.16f, 0.04f}).range(0.0f, GameRules::kTankLitres).fills("fuelSlider"),
        image("doorDasboard", "CarDashBoard", "door-lamp", {0.32f, 0.90f, 0.04f, 0.05f}).fills("doorDasboard"),
        image("EngineOnIndicator", "CarDashBoard", "engine-on", {0.40f, 0.90f, 0.04f, 0.05f}).hidden().fills("EngineOnIndicator"),
        image("EngineOffIndicator", "CarDashBoard", "engine-off", {0.40f, 0.90f, 0.04f, 0.05f}).fills("EngineOffIndicator"),
        button("EngineOnBtn", "dashCanvus", "Engine on", {0.02f, 0.70f, 0.10f, 0.08f}).calls("startEngine").hidden().fills("EngineOnBtn").keepsTo(Anchor::BottomLeft),
        button("EngineOffbtn", "dashCanvus", "Engine off", {0.02f, 0.70f, 0.10f, 0.08f}).calls("startEngine").fills("EngineOffbtn").keepsTo(Anchor::BottomLeft),
        button("mainStartBtn", "dashCanvus", "START", {0.40f, 0.55f, 0.20f, 0.12f}).calls("startEngine").hidden().fills("mainStartBtn"),
        object("gear", "dashCanvus").with<DashboardButton>().fills("gear").keepsTo(Anchor::BottomLeft),
        button("DriveButton", "gear", "D", {0.14f, 0.70f, 0.05f, 0.08f}).calls("Gears", Arg{0LL}),
        button("ReverseButton", "gear", "R", {0.20f, 0.70f, 0.05f, 0.08f}).calls("Gears", Arg{1LL}),
        image("driveImage", "gear", "gear-drive", {0.14f, 0.62f, 0.05f, 0.06f}).fills("driveImage"),
        image("ReverseImage", "gear", "gear-reverse", {0.20f, 0.62f, 0.05f, 0.06f}).hidden().fills("ReverseImage"),
        button("HornButton", "dashCanvus", "Horn", {0.02f, 0.80f, 0.10f, 0.08f}).calls("horn").keepsTo(Anchor::BottomLeft),
        button("ResetButton", "dashCanvus", "Reset", {0.02f, 0.60f, 0.10f, 0.08f}).calls("ResetCar").keepsTo(Anchor::BottomLeft),
        button("InsideViewButton", "dashCanvus", "Inside", {0.88f, 0.12f, 0.10f, 0.06f}).calls("FPSCamera").keepsTo(Anchor::TopRight),
        button("OutsideViewButton", "dashCanvus", "Outside", {0.88f, 0.19f, 0.10f, 0.06f}).calls("OtherCamera").keepsTo(Anchor::TopRight),
        button("DashboardButton", "dashCanvus", "Dash", {0.88f, 0.26f, 0.10f, 0.06f}).calls("OpenDashboard").keepsTo(Anchor::TopRight),
        button("EngineRunningButton", "dashCanvus", "Run", {0.02f, 0.50f, 0.10f, 0.08f}).calls("engineRunning").keepsTo(Anchor::BottomLeft),
        label("dashNote", "dashCanvus", "", {0.02f, 0.456f, 0.30f, 0.04f}).hidden().fills("dashNote").keepsTo(Anchor::BottomLeft),
        object("EngineKey", "dashCanvus").with<GamePlay_buttons_control>().keepsTo(Anchor::BottomLeft),
        button("EngineKeyButton", "EngineKey", "Key", {0.14f, 0.80f, 0.06f, 0.08f}).calls("ButtonPress", Arg{std::string("start")}).on("EngineKey"),

        object("MapCanvus").hidden().fills("MapCanvus"),
        panel("MinimapFrame", "MapCanvus", {0.80f, 0.78f, 0.18f, 0.20f}, "minimap").keepsTo(Anchor::BottomRight),

        // Pop-ups stand above everything and can open at any time of the level.
        object("PopupCanvas"),
        panel("Petrol_pump_Panel", "PopupCanvas", {0.25f, 0.20f, 0.50f, 0.60f}).hidden().fills("Petrol_pump_Panel"),
        label("PumpTitle", "Petrol_pump_Panel", "Fuel station", {0.27f, 0.22f, 0.46f, 0.06f}).heading(44.0f),
        label("LitresCaption", "Petrol_pump_Panel", "Litres", {0.27f, 0.30f, 0.15f, 0.05f}),
        label("orderdFuel", "Petrol_pump_Panel", "0", {0.44f, 0.30f, 0.10f, 0.05f}).fills("orderdFuel"),
        label("PriceCaption", "Petrol_pump_Panel", "Price", {0.27f, 0.36f, 0.15f, 0.05f}),
        label("totalFP", "Petrol_pump_Panel", "0", {0.44f, 0.36f, 0.10f, 0.05f}).fills("totalFP"),
    };
    // The amount buttons go in here because their panel is already in the table. They fill the
    // space from y 0.45 to 0.62, between the price line, which ends at 0.41, and the Pay, Watch ad
    // and Close buttons at 0.68.
    addFuelButtons(t, fuelPanel);
    // A braced list cannot hold a loop, so the fixed rows are split around the generated ones and
    // joined by appending. The order of the appends is the order of the final table.
    UiTable more = {
        button("PayFuel", "Petrol_pump_Panel", "Pay", {0.27f, 0.68f, 0.14f, 0.08f}).calls("payForFuel"),
        button("FuelAd", "Petrol_pump_Panel", "Watch ad", {0.43f, 0.68f, 0.14f, 0.08f}).calls("FuelAdButton"),
        button("CloseFuel", "Petrol_pump_Panel", "Close", {0.59f, 0.68f, 0.14f, 0.08f}).calls("cancelFuel"),

        panel("gameComPanel", "PopupCanvas", {0.25f, 0.15f, 0.50f, 0.70f}).hidden().fills("gameComPanel"),
        label("CompleteTitle", "gameComPanel", "Level complete", {0.27f, 0.17f, 0.46f, 0.07f}).heading(52.0f),
        label("EndPassCaption", "gameComPanel", "Passengers", {0.27f, 0.28f, 0.20f, 0.05f}),
        label("endPassText", "gameComPanel", "", {0.50f, 0.28f, 0.10f, 0.05f}).fills("endPassText"),
        label("EndTollCaption", "gameComPanel", "Toll", {0.27f, 0.35f, 0.20f, 0.05f}),
        label("EndTollText", "gameComPanel", "", {0.50f, 0.35f, 0.10f, 0.05f}).fills("EndTollText"),
        label("RewardCaption", "gameComPanel", "Reward", {0.27f, 0.42f, 0.20f, 0.05f}),
        label("rewardText", "gameComPanel", "", {0.50f, 0.42f, 0.10f, 0.05f}).fills("rewardText"),
        button("DoubleRewardButton", "gameComPanel", "Double it (ad)", {0.27f, 0.55f, 0.46f, 0.07f}).calls("ShowRewardedAd").on("TeskAds"),
        button("NextLevelButton", "gameComPanel", "Next", {0.27f, 0.70f, 0.14f, 0.08f}).calls("nextLevelBtn"),
        button("RetryButton", "gameComPanel", "Retry", {0.43f, 0.70f, 0.14f, 0.08f}).calls("RetryBtn"),
        button("HomeButton", "gameComPanel", "Home", {0.59f, 0.70f, 0.14f, 0.08f}).calls("HomeBtn"),

        panel("FailPanel", "PopupCanvas", {0.25f, 0.15f, 0.50f, 0.70f}).hidden().fills("FailPanel"),
        label("FailTitle", "FailPanel", "Level failed", {0.27f, 0.17f, 0.46f, 0.07f}).heading(52.0f),
        label("FailReasonText", "FailPanel", "", {0.27f, 0.30f, 0.46f, 0.06f}).fills("FailReasonText"),
        button("FailAdButton", "FailPanel", "Watch ad", {0.27f, 0.55f, 0.46f, 0.07f}).calls("ShowRewardedAd").on("TeskAds"),
        button("FailRetryButton", "FailPanel", "Retry", {0.30f, 0.70f, 0.18f, 0.08f}).calls("RetryBtn"),
        button("FailHomeButton", "FailPanel", "Home", {0.52f, 0.70f, 0.18f, 0.08f}).calls("HomeBtn"),

        panel("TPlazaPanel", "PopupCanvas", {0.30f, 0.25f, 0.40f, 0.40f}).hidden().fills("TPlazaPanel"),
        label("TollTitle", "TPlazaPanel", "Toll plaza: " + toll + " coins", {0.32f, 0.27f, 0.36f, 0.06f}).heading(44.0f),
        button("PayToll", "TPlazaPanel", "Pay " + toll, {0.32f, 0.50f, 0.11f, 0.08f}).calls("payTool"),
        button("TollAd", "TPlazaPanel", "Watch ad", {0.445f, 0.50f, 0.11f, 0.08f}).calls("ToolAdButton"),
        button("CloseToll", "TPlazaPanel", "Close", {0.57f, 0.50f, 0.11f, 0.08f}).calls("cancelTool"),

        panel("pause_panel", "PopupCanvas", {0.35f, 0.20f, 0.30f, 0.60f}).hidden().fills("pause_panel"),
        label("PauseTitle", "pause_panel", "Paused", {0.37f, 0.22f, 0.26f, 0.06f}).heading(44.0f),
        button("ResumeButton", "pause_panel", "Resume", {0.40f, 0.32f, 0.20f, 0.08f}).calls("resume"),
        button("SettingsButton", "pause_panel", "Settings", {0.40f, 0.42f, 0.20f, 0.08f}).calls("PauseToSetting"),
        button("PauseRetryButton", "pause_panel", "Retry", {0.40f, 0.52f, 0.20f, 0.08f}).calls("RetryBtn"),
        button("PauseHomeButton", "pause_panel", "Home", {0.40f, 0.62f, 0.20f, 0.08f}).calls("HomeBtn"),

        panel("seting_Panel", "PopupCanvas", {0.30f, 0.15f, 0.40f, 0.70f}).hidden().fills("seting_Panel"),
        label("SettingsTitle", "seting_Panel", "Settings", {0.32f, 0.17f, 0.36f, 0.06f}).heading(44.0f),
        // Each switch carries its ON/OFF lamp at its right end; a press on the lamp is a press
        // on the switch.
        button("MusicToggle", "seting_Panel", "Music", {0.32f, 0.27f, 0.175f, 0.08f}).calls("musicCheck"),
        image("musicOn", "seting_Panel", "music-on", {0.45f, 0.28f, 0.04f, 0.06f}).passThrough().fills("musicOn"),
        image("musicOff", "seting_Panel", "music-off", {0.45f, 0.28f, 0.04f, 0.06f}).passThrough().hidden().fills("musicOff"),
        button("SoundToggle", "seting_Panel", "Sound", {0.505f, 0.27f, 0.175f, 0.08f}).calls("SoundCheck"),
        image("soundOn", "seting_Panel", "sound-on", {0.635f, 0.28f, 0.04f, 0.06f}).passThrough().fills("soundOn"),
        image("soundOff", "seting_Panel", "sound-off", {0.635f, 0.28f, 0.04f, 0.06f}).passThrough().hidden().fills("soundOff"),
    };
    // clang-format on
    t.insert(t.end(), more.begin(), more.end());
    // This has to follow the append of the second table, which brings in seting_Panel. The scheme
    // rows take y 0.50 to 0.66, below the music and sound switches, which end at 0.35, and above
    // the Back button at 0.72.
    addControlSchemes(t, controlSchemes);
    // clang-format off
    UiTable last = {
        button("SettingsBack", "seting_Panel", "Back", {0.42f, 0.72f, 0.16f, 0.08f}).calls("settingToPause"),

        label("not_Enough_coins_text", "PopupCanvas", "Not enough coins", {0.35f, 0.15f, 0.30f, 0.06f}).hidden().fills("not_Enough_coins_text"),
        label("passengerLimitText", "PopupCanvas", "The bus is full", {0.35f, 0.22f, 0.30f, 0.06f}).hidden().fills("passengerLimitText"),
        panel("UserManual", "PopupCanvas", {0.15f, 0.15f, 0.70f, 0.70f}, "manual").hidden().fills("UserManual"),
        label("ManualText", "UserManual", userManualText(), {0.18f, 0.17f, 0.64f, 0.53f}),
        button("ManualClose", "UserManual", "Close", {0.42f, 0.72f, 0.16f, 0.08f}).calls("UserManualButton"),
    };
    // clang-format on
    t.insert(t.end(), last.begin(), last.end());
    // The result is only a description, so the caller may still add rows to it before building.
    return t;
}

UiRow stopDoorPrompt(const std::string& stopName) {
    return button("OpenDoor " + stopName, "GamePlayCanvus", DoorButtonCaption::kOpen,
                  {0.80f, 0.55f, 0.16f, 0.10f})
        .keepsTo(Anchor::BottomRight)
        .calls("doorOpen")
        .with<DoorButtonCaption>()
        .hidden()
        .fills("openDoor");
}

// The mirrors sit in the cab view's top corners, clear of the counter, the clock and the buttons
// above and beside them (a picture over a button would take its clicks).
UiTable busMirrors() {
    // The left mirror starts at y 0.07, under the passenger counter, which ends at 0.06. The right
    // one starts at y 0.10, under the pause and manual buttons, which end at 0.09, and its right
    // edge at 0.86 stops short of the view buttons at 0.88. Moving any of these means checking the
    // others. The names are the same for each bus, so it is the component being filled, not the
    // name, that ties a pair to its bus.
    return {
        image("LeftMirror", "dashCanvus", "mirror-left", {0.02f, 0.07f, 0.16f, 0.08f})
            .keepsTo(Anchor::TopLeft)
            .hidden()
            .fills("LeftMirror"),
        image("RightMirror", "dashCanvus", "mirror-right", {0.70f, 0.10f, 0.16f, 0.08f})
            .keepsTo(Anchor::TopRight)
            .hidden()
            .fills("RightMirror"),
    };
}

}  // namespace corvel
