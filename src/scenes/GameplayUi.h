#pragma once

#include <string>
#include <vector>

#include "scenes/GameData.h"
#include "scenes/UiTable.h"

namespace corvel {

// The user interface of a gameplay scene, wired into its GameManager. Buttons without a target
// call the level controller; "TeskAds" is the ad facade, "EngineKey" the start key's control.
// The pump panel's amount buttons come from the world's fuel panel, the control schemes' captions
// from the menu's names for them, so that the menu and the levels call a scheme the same.
UiTable gameplayUi(const FuelPanelData& fuelPanel, const std::vector<std::string>& controlSchemes);

// The door prompt of one boarding stop, filling the stop's openDoor.
UiRow stopDoorPrompt(const std::string& stopName);

// The mirrors of one bus, filling its fuel manager's LeftMirror and RightMirror.
UiTable busMirrors();

}  // namespace corvel
