#include "scenes/CoachingUi.h"

#include "level/CoachingHints.h"
#include "level/ControlKeys.h"
#include "level/CutsceneSkip.h"
#include "level/SteeringSensitivity.h"
#include "platform/core/NumberText.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/GameRules.h"

namespace corvel {

using namespace ui;

namespace {

// An on-screen button as the manual names it: its caption and the key that presses it.
std::string press(const char* caption, const char* button) {
    const ControlKey* key = keyForButton(button);
    return std::string(caption) + (key ? std::string(" (key ") + key->key + ")" : std::string());
}

}  // namespace

std::string userManualText() {
    const std::string toll = intText(GameRules::kTollCoins);
    return "Drive: press " + press("START", "mainStartBtn") + " for the engine and " +
           press("D", "DriveButton") + " for the drive gear (" + press("R", "ReverseButton") +
           " backs up); hold GAS (key W) to go and BRAKE (key S) to stop; steer with the wheel, "
           "the tilt or the arrows (keys A and D).\n"
           "Board: the map leads to the next stop (B) with people waiting. Stop beside it, press " +
           press("Open doors", "DoorButton") +
           " and wait while they get on; the doors close when "
           "the last has boarded.\n"
           "Toll: at the barrier (T on the map) press " +
           press(("Pay " + toll).c_str(), "PayToll") +
           ", or Watch ad.\n"
           "Refuel: drive into a pump (F on the map), or run dry; choose the litres and press " +
           press("Pay", "PayFuel") +
           ", or Watch ad.\n"
           "Win: reach the end (E on the map) with at least the passengers shown at the top "
           "before the clock runs out.\n"
           "The map's arrow and distance lead along the roads to what comes next. " +
           press("Pause", "PauseButton") + " pauses; " + press("?", "ManualButton") +
           " opens this page, and the clock stops while it is open.";
}

CoachingUi coachingUi() {
    CoachingUi t;
    // clang-format off
    t.holders = {
        object("CoachingHints", "PopupCanvas").with<CoachingHints>(),
        object("SteeringFeel", "PopupCanvas").with<SteeringSensitivity>(),
        object("CutsceneSkip", "PopupCanvas").with<CutsceneSkip>(),
    };
    // Below the picture of a cutscene seen before.
    t.skip = {
        label("SkipHint", "CutsceneSkip", "Tap, click, Space or Enter to skip", {0.30f, 0.90f, 0.40f, 0.05f}).heading(28.0f).hidden().fills("skipHint"),
    };
    // The strip stands clear of every panel: above the pump panel, below the clock.
    t.hints = {
        panel("HintPanel", "CoachingHints", {0.22f, 0.09f, 0.56f, 0.07f}, "hint").keepsTo(Anchor::Top).hidden().fills("hintPanel"),
        label("HintText", "HintPanel", "", {0.23f, 0.10f, 0.54f, 0.05f}).fills("hintText"),
        // The hints switch under the music one, its ON/OFF lamp on it as theirs are.
        button("HintsToggle", "seting_Panel", "Hints", {0.32f, 0.37f, 0.175f, 0.08f}).calls("toggleHints").on("CoachingHints"),
        image("hintsOn", "seting_Panel", "hints-on", {0.45f, 0.38f, 0.04f, 0.06f}).passThrough().fills("hintsOn"),
        image("hintsOff", "seting_Panel", "hints-off", {0.45f, 0.38f, 0.04f, 0.06f}).passThrough().hidden().fills("hintsOff"),
    };
    // clang-format on
    // One slider under each control scheme's caption, in the schemes' order.
    const char* schemes[] = {"Steering", "Tilt", "Buttons"};
    for (int i = 0; i < 3; ++i) {
        const float x = 0.32f + 0.12f * static_cast<float>(i);
        t.sensitivity.push_back(
            slider(std::string("Sensitivity ") + schemes[i], "seting_Panel",
                   {x, 0.665f, 0.11f, 0.035f})
                .range(VehicleSettings::kMinSteerSensitivity, VehicleSettings::kMaxSteerSensitivity)
                .draggable()
                .fills("sliders"));
    }
    return t;
}

}  // namespace corvel
