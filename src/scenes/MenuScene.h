#pragma once

#include "platform/core/Engine.h"
#include "scenes/GameData.h"

namespace corvel {

// Builds the menu scene "CorvelMainMenu" from the data: the main panel, the modes and levels,
// the bus garage with the eight buses on display, the settings and profile panels, the loading
// screen, the free-drive menu, and the cameras.
void buildMenuScene(Engine& engine, const GameData& data);

}  // namespace corvel
