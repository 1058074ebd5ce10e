/*
 * Turns the game's data folder into a SceneSet that a scripted run can start from. loadGameContent
 * reads the folder into a GameContent, and gameSceneSet moves that content into a callback which
 * prepares an engine: it resets process-wide state, registers the component classes, then the
 * scenes, then configures the ad service. The files are therefore not read again when the callback
 * runs.
 */
#include "automation/GameSceneSet.h"

#include <exception>

#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "level/FuelManager.h"
#include "level/GameManager.h"
#include "level/GamePlay_buttons_control.h"
#include "level/Signal_arm_down.h"
#include "level/TimeLineScript.h"
#include "level/ToolPlaza.h"
#include "menu/MenuClasses.h"
#include "passengers/Boardrd.h"
#include "passengers/DefineDes.h"
#include "passengers/DropOffGate.h"
#include "passengers/DropPassengers.h"
#include "passengers/Passengers_Board.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Shape.h"
#include "platform/core/Timeline.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/roads/Autopilot.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/GameScenes.h"

namespace corvel {

GameContent loadGameContent(const std::filesystem::path& dir) {
    GameContent content;
    content.data = std::make_shared<const GameData>(loadGameData(dir));
    // Only the ad settings need translating: their failures are rethrown as DataError, so a caller
    // handles one error type for the whole folder. loadGameData stays outside the try, and its
    // errors pass through as they are.
    try {
        content.ads = AdConfig::fromFile(dir / "ads.json");
    } catch (const std::exception& failure) {
        // The message already names the file and the entry.
        throw DataError(failure.what());
    }
    return content;
}

// Asking for a class's info enters it in the registry that PathResolver searches by name. A class
// missing from this list could be reported as unknown by a script that names it before an instance
// exists. The callback below calls this each time it runs, so repeated registration has to be
// harmless.
void registerGameClasses() {
    // The game's own components.
    classInfoOf<GameManager>();
    classInfoOf<TimeLineScript>();
    classInfoOf<ToolPlaza>();
    classInfoOf<Signal_arm_down>();
    classInfoOf<FuelManager>();
    classInfoOf<GamePlay_buttons_control>();
    classInfoOf<Passengers_Board>();
    classInfoOf<Boardrd>();
    classInfoOf<DefineDes>();
    classInfoOf<DropOffGate>();
    classInfoOf<DropPassengers>();
    classInfoOf<SoundHandler>();
    classInfoOf<TeskAds>();
    registerMenuClasses();
    // The engine pieces the scenes are made of.
    classInfoOf<VehicleController>();
    classInfoOf<Rigidbody>();
    classInfoOf<BoxCollider>();
    classInfoOf<SphereCollider>();
    classInfoOf<AudioSource>();
    classInfoOf<Animator>();
    classInfoOf<Timeline>();
    classInfoOf<Camera>();
    classInfoOf<FollowCamera>();
    classInfoOf<Minimap>();
    classInfoOf<RoadNavigator>();
    classInfoOf<DashboardInputs>();
    classInfoOf<DashboardButton>();
    classInfoOf<Shape>();
    classInfoOf<TextLabel>();
    classInfoOf<Image>();
    classInfoOf<Slider>();
    classInfoOf<Button>();
    classInfoOf<InputField>();
    classInfoOf<RoadNetwork>();
    classInfoOf<Autopilot>();
}

SceneSet gameSceneSet(GameContent content) {
    SceneSet set;
    // The callback owns the content, and since the lambda is not mutable, no run can alter what
    // the next one receives. The game data itself is shared through a pointer to const instead of
    // being copied for each run.
    set.registerScenes = [content = std::move(content)](Engine& engine, const RunOptions&) {
        // A static flag belongs to the process; each run starts it as the game starts it.
        Passengers_Board::ReadyToBoard = false;
        registerGameClasses();
        registerGameScenes(engine, content.data);
        AdService& ads = engine.service<AdService>();
        ads.applyConfig(content.ads);
        ads.setEndMode(AdService::EndMode::Manual);
    };
    // The game starts in its main menu, as a player's does.
    set.startScene = "CorvelMainMenu";
    return set;
}

}  // namespace corvel
