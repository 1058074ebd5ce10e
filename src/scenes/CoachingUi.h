#pragma once

#include "scenes/UiTable.h"

namespace corvel {

// The coaching hints' strip and the settings' hints toggle and steering sensitivity sliders of a
// gameplay scene, built after its main table (they hang under its "PopupCanvas" and
// "seting_Panel"). holders makes the two components' objects; hints fill the CoachingHints
// component, sensitivity the SteeringSensitivity one.
struct CoachingUi {
    UiTable holders;
    UiTable hints;
    UiTable sensitivity;
};
CoachingUi coachingUi();

}  // namespace corvel
