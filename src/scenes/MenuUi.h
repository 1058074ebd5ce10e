#pragma once

#include "scenes/GameData.h"
#include "scenes/UiTable.h"

namespace corvel {

// The user interface of the menu scene, wired into its CorvelMainMenu: the main panel, the modes
// and the level list, the bus garage with a card per bus, the settings and the profile panels.
// Buttons without a target call the menu controller; "FreeDriveMenu" is the simple menu of the
// free drive.
UiTable menuUi(const GameData& data);

// The free drive's own panels, wired into the simple menu (its first panel is the main panel).
UiTable freeDriveUi(const GameData& data);

// The loading screen and its hint cards, built last so that it covers everything.
UiTable loadingUi(const GameData& data);

}  // namespace corvel
