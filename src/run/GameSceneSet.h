#pragma once

#include <filesystem>
#include <memory>

#include "platform/ads/AdConfig.h"
#include "platform/ads/AdService.h"
#include "run/SceneSet.h"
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

// The scene the game starts in once it is registered.
inline constexpr const char* kMainMenuScene = "CorvelMainMenu";

// Registers every component class of the game and of the engine pieces its scenes use, so that
// a script can name a class before its first instance exists: each folder's registerXClasses().
void registerGameClasses();

// The game as a GameRun plays it: the scenes built from content, every game class registered, the
// ad-mediation stand-in of each run configured from ads.json, and the start in the main menu
// (kMainMenuScene) once that scene is registered (until then none: a script loads a level). A
// scripted run's ads end only when the script says so ("ads complete", "ads skip"); a front end
// with a player gives AdService::EndMode of its own.
SceneSet gameSceneSet(GameContent content, AdService::EndMode adEnds = AdService::EndMode::Manual);

}  // namespace corvel
