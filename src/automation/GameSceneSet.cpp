#include "GameSceneSet.h"

#include <exception>

#include "AdService.h"
#include "Animator.h"
#include "AudioSource.h"
#include "Autopilot.h"
#include "Boardrd.h"
#include "BoxCollider.h"
#include "Button.h"
#include "Camera.h"
#include "DashboardButton.h"
#include "DashboardInputs.h"
#include "DefineDes.h"
#include "DropOffGate.h"
#include "DropPassengers.h"
#include "Engine.h"
#include "FollowCamera.h"
#include "FuelManager.h"
#include "GameManager.h"
#include "GamePlay_buttons_control.h"
#include "GameScenes.h"
#include "Image.h"
#include "InputField.h"
#include "Minimap.h"
#include "Passengers_Board.h"
#include "Rigidbody.h"
#include "RoadNavigator.h"
#include "RoadNetwork.h"
#include "Shape.h"
#include "Signal_arm_down.h"
#include "Slider.h"
#include "SoundHandler.h"
#include "SphereCollider.h"
#include "TeskAds.h"
#include "TextLabel.h"
#include "TimeLineScript.h"
#include "Timeline.h"
#include "ToolPlaza.h"
#include "VehicleController.h"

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
    set.registerScenes = [content = std::move(content)](Engine& engine, const RunOptions&) {
        // A static flag belongs to the process; each run starts it as the game starts it.
        Passengers_Board::ReadyToBoard = false;
        registerGameClasses();
        registerGameScenes(engine, content.data);
        AdService& ads = engine.service<AdService>();
        ads.applyConfig(content.ads);
        ads.setEndMode(AdService::EndMode::Manual);
    };
    // The game starts in its main menu once there is one; until then a script loads a level.
    return set;
}

}  // namespace corvel
