#include "run/GameSceneSet.h"

#include <exception>

#include "accessories/AccessoriesClasses.h"
#include "ads/AdsClasses.h"
#include "audio/AudioClasses.h"
#include "city/CityClasses.h"
#include "level/LevelClasses.h"
#include "menu/MenuClasses.h"
#include "motion/MotionClasses.h"
#include "motion/rotateArea.h"
#include "passengers/PassengersClasses.h"
#include "passengers/Passengers_Board.h"
#include "platform/PlatformClasses.h"
#include "platform/core/Engine.h"
#include "scenes/GameScenes.h"

namespace corvel {

GameContent loadGameContent(const std::filesystem::path& dir) {
    GameContent content;
    content.data = std::make_shared<const GameData>(loadGameData(dir));
    try {
        content.ads = AdConfig::fromFile(dir / "ads.json");
    } catch (const std::exception& failure) {
        // The message already names the file and the entry.
        throw DataError(failure.what());
    }
    return content;
}

void registerGameClasses() {
    // Each folder registers its own classes; a new folder adds its line here.
    registerPlatformClasses();
    registerAudioClasses();
    registerAdsClasses();
    registerPassengersClasses();
    registerLevelClasses();
    registerMenuClasses();
    registerMotionClasses();
    registerAccessoriesClasses();
    registerCityClasses();
}

SceneSet gameSceneSet(GameContent content, AdService::EndMode adEnds) {
    SceneSet set;
    set.registerScenes = [content = std::move(content), adEnds](Engine& engine, const RunOptions&) {
        // Static flags belong to the process; each run starts them as the game starts them.
        Passengers_Board::ReadyToBoard = false;
        rotateArea::isRotating = false;
        registerGameClasses();
        registerGameScenes(engine, content.data);
        AdService& ads = engine.service<AdService>();
        ads.applyConfig(content.ads);
        ads.setEndMode(adEnds);
    };
    // The game starts in its main menu once it is registered (a game without one starts
    // nowhere: a script loads its level).
    set.startScene = kMainMenuScene;
    set.startSceneOptional = true;
    return set;
}

}  // namespace corvel
