#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "scenes/GameData.h"

namespace corvel {

// The gameplay scenes, all built on the same road network: "GameScene" (the first mode),
// "GameScene1" (the practice map) and "GameScene2" (the other modes, with other scenery).
enum class GameplayVariant { Main, Practice, Other };

// Builds one gameplay scene from the data.
void buildGameplayScene(Engine& engine, const GameData& data, GameplayVariant variant);

// Registers every scene of the game with the engine.
void registerGameScenes(Engine& engine, std::shared_ptr<const GameData> data);

// The road graph of the map, for route finding.
class RoadGraph;
RoadGraph makeRoadGraph(const WorldData& world);

}  // namespace corvel
