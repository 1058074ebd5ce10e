#include "scenes/CoachingUi.h"

#include "level/CoachingHints.h"
#include "level/SteeringSensitivity.h"
#include "platform/vehicle/VehicleSettings.h"

namespace corvel {

using namespace ui;

CoachingUi coachingUi() {
    CoachingUi t;
    // clang-format off
    t.holders = {
        object("CoachingHints", "PopupCanvas").with<CoachingHints>(),
        object("SteeringFeel", "PopupCanvas").with<SteeringSensitivity>(),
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
