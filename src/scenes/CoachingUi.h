#pragma once

#include <string>

#include "scenes/UiTable.h"

namespace corvel {

// The coaching hints' strip and the settings' hints toggle and steering sensitivity sliders of a
// gameplay scene, built after its main table (they hang under its "PopupCanvas" and
// "seting_Panel"). holders makes the components' objects; hints fill the CoachingHints
// component, sensitivity the SteeringSensitivity one, skip the CutsceneSkip one.
struct CoachingUi {
    UiTable holders;
    UiTable hints;
    UiTable sensitivity;
    UiTable skip;
};
CoachingUi coachingUi();

// The user manual's page: how to drive, board, pay the toll, refuel and win, each step with the
// on-screen control to press and its key.
std::string userManualText();

}  // namespace corvel
