#pragma once

#include <filesystem>
#include <memory>

#include "automation/SceneSet.h"
#include "platform/ads/AdConfig.h"
#include "scenes/GameData.h"

namespace corvel {

// What the game is built from, read once from its data folder when the program starts.
struct GameContent {
    std::shared_ptr<const GameData> data;
    AdConfig ads;
};

// Reads and checks the game's data folder (levels, buses, the road network, ads.json); raises a
// DataError naming the file and the entry at the first problem.
GameContent loadGameContent(const std::filesystem::path& dir);

// Registers every component class of the game and of the engine pieces its scenes use, so that
// a script can name a class before its first instance exists.
void registerGameClasses();

// The game's scenes for a scripted run: the gameplay scenes built from content, every game class
// registered, and the ad-mediation stand-in of each run configured from ads.json, its ads ending
// only when the script says so ("ads complete", "ads skip").
SceneSet gameSceneSet(GameContent content);

}  // namespace corvel
