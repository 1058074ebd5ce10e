#include "level/GameManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "ads/TeskAds.h"
#include "audio/SoundHandler.h"
#include "level/FuelManager.h"
#include "level/ToolPlaza.h"
#include "passengers/DefineDes.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/store/Store.h"
#include "platform/vehicle/DashboardButton.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/GameRules.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

Ref<GameManager> GameManager::gameInstance;

namespace {

// The level's sounds beside the engine's; skipped without a sound handler, as the engine's are.
template <class Op>
void playSound(Op op) {
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) (sound->*op)();
}

void show(const Ref<GameObject>& object) {
    object->setActive(true);
}
void hide(const Ref<GameObject>& object) {
    object->setActive(false);
}

// Shows the on or the off picture of a settings switch, the on picture first.
void showSwitch(const Ref<GameObject>& on, const Ref<GameObject>& off, bool isOn) {
    if (isOn) {
        show(on);
        hide(off);
    } else {
        hide(on);
        show(off);
    }
}

int wrap32(long long value) {
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

}  // namespace

// ---------------------------------------------------------------- tables

void GameManager::reflect(ClassBuilder<GameManager>& c) {
    c.staticField("gameInstance", &GameManager::gameInstance);
    c.field("toolPlaza", &GameManager::toolPlaza);
    c.field("StartcutScene", &GameManager::StartcutScene);
    c.field("parentOfCutScnBuses", &GameManager::parentOfCutScnBuses);
    c.field("levels", &GameManager::levels);
    c.field("startingPos", &GameManager::startingPos);
    c.field("DestinationPos", &GameManager::DestinationPos);
    c.field("desGlow", &GameManager::desGlow);
    c.field("Buses", &GameManager::Buses);
    c.field("controll_glow", &GameManager::controll_glow);
    c.field("controll_text", &GameManager::controll_text);
    c.field("TimeLineObjects", &GameManager::TimeLineObjects);
    c.field("busesModels", &GameManager::busesModels);
    c.field("LevelTimes", &GameManager::LevelTimes);
    c.field("MinimumPasengers", &GameManager::MinimumPasengers);
    c.field("LevelCutscenes", &GameManager::LevelCutscenes);
    c.field("curL", &GameManager::curL);
    c.field("curB", &GameManager::curB);
    c.field("instantiatedBus", &GameManager::instantiatedBus);
    c.field("gameComPanel", &GameManager::gameComPanel);
    c.field("mainCamera", &GameManager::mainCamera);
    c.field("FailPanel", &GameManager::FailPanel);
    c.field("GamePlayCanvus", &GameManager::GamePlayCanvus);
    c.field("TPlazaPanel", &GameManager::TPlazaPanel);
    c.field("doorCamera", &GameManager::doorCamera);
    c.field("LevelInfoPanel", &GameManager::LevelInfoPanel);
    c.field("pause_panel", &GameManager::pause_panel);
    c.field("seting_Panel", &GameManager::seting_Panel);
    c.field("dashCanvus", &GameManager::dashCanvus);
    c.field("MapCanvus", &GameManager::MapCanvus);
    c.field("MainCanvus", &GameManager::MainCanvus);
    c.field("musicOn", &GameManager::musicOn);
    c.field("musicOff", &GameManager::musicOff);
    c.field("soundOn", &GameManager::soundOn);
    c.field("soundOff", &GameManager::soundOff);
    c.field("doorBlue", &GameManager::doorBlue);
    c.field("doorDasboard", &GameManager::doorDasboard);
    c.field("doorClose", &GameManager::doorClose);
    c.field("EngineOnIndicator", &GameManager::EngineOnIndicator);
    c.field("EngineOffIndicator", &GameManager::EngineOffIndicator);
    c.field("EngineOnBtn", &GameManager::EngineOnBtn);
    c.field("EngineOffbtn", &GameManager::EngineOffbtn);
    c.field("driveImage", &GameManager::driveImage);
    c.field("ReverseImage", &GameManager::ReverseImage);
    c.field("gear", &GameManager::gear);
    c.field("passengerLimitText", &GameManager::passengerLimitText);
    c.field("mainStartBtn", &GameManager::mainStartBtn);
    c.field("totalPas", &GameManager::totalPas);
    c.field("coins", &GameManager::coins);
    c.field("curTime", &GameManager::curTime);
    c.field("Sec", &GameManager::Sec);
    c.field("tollPaid", &GameManager::tollPaid);
    c.field("destinationPos", &GameManager::destinationPos);
    c.field("animDoors", &GameManager::animDoors);
    c.field("anim", &GameManager::anim);
    c.field("rewardText", &GameManager::rewardText);
    c.field("PassengerInfotext", &GameManager::PassengerInfotext);
    c.field("timerInfoText", &GameManager::timerInfoText);
    c.field("passengers_text", &GameManager::passengers_text);
    c.field("endPassText", &GameManager::endPassText);
    c.field("EndTollText", &GameManager::EndTollText);
    c.field("FailReasonText", &GameManager::FailReasonText);
    c.field("minimum_pass_text", &GameManager::minimum_pass_text);
    c.field("doors", &GameManager::doors);
    c.field("carController", &GameManager::carController);
    c.field("remainingFuelText", &GameManager::remainingFuelText);
    c.field("Petrol_pump_Panel", &GameManager::Petrol_pump_Panel);
    c.field("not_Enough_coins_text", &GameManager::not_Enough_coins_text);
    c.field("fuelCounter", &GameManager::fuelCounter);
    c.field("pricePerL", &GameManager::pricePerL);
    c.field("totalFPrice", &GameManager::totalFPrice);
    c.field("currentFuel", &GameManager::currentFuel);
    c.field("remaining_capicity", &GameManager::remaining_capicity);
    c.field("orderdFuel", &GameManager::orderdFuel);
    c.field("totalFP", &GameManager::totalFP);
    c.field("remainingFuel", &GameManager::remainingFuel);
    c.field("fuelSlider", &GameManager::fuelSlider);
    c.field("inputs", &GameManager::inputs);
    c.field("dashButtons", &GameManager::dashButtons);
    c.field("KmhSlider", &GameManager::KmhSlider);
    c.field("Check", &GameManager::Check);
    c.field("IsPaused", &GameManager::IsPaused);
    c.field("GameCompleted", &GameManager::GameCompleted);
    c.field("toolPaid", &GameManager::toolPaid);
    c.field("sBelt", &GameManager::sBelt);
    c.field("MinT", &GameManager::MinT);
    c.field("SecT", &GameManager::SecT);
    c.field("map", &GameManager::map);
    c.field("CarDashBoard", &GameManager::CarDashBoard);
    c.field("_fuelmanager", &GameManager::_fuelmanager);
    c.field("Is1stGame", &GameManager::Is1stGame);
    c.field("DoorAnim", &GameManager::DoorAnim);
    c.field("UserManual", &GameManager::UserManual);
    c.field("ShowUsermanual", &GameManager::ShowUsermanual);
    c.field("IsGameFail", &GameManager::IsGameFail);
    c.field("isToolAd", &GameManager::isToolAd);
    c.field("dashNote", &GameManager::dashNote);
    c.op("levelStartUp", &GameManager::levelStartUp);
    c.op("SoundCheckOnstart", &GameManager::SoundCheckOnstart);
    c.op("PlayCutScene", &GameManager::PlayCutScene);
    c.op("startLevelAfterCutscn", &GameManager::startLevelAfterCutscn);
    c.op("ok", &GameManager::ok);
    c.op("UserManualButton", &GameManager::UserManualButton);
    c.op("Timerstart", &GameManager::Timerstart);
    c.op("StartPassengerTutorial", &GameManager::StartPassengerTutorial);
    c.op("camconvert", &GameManager::camconvert);
    c.op("GameFail", &GameManager::GameFail);
    c.op("GameSuccessfull", &GameManager::GameSuccessfull);
    c.op("GiveReward", &GameManager::GiveReward);
    c.op("DoubleReward", &GameManager::DoubleReward);
    c.op("nextLevelBtn", &GameManager::nextLevelBtn);
    c.op("RetryBtn", &GameManager::RetryBtn);
    c.op("HomeBtn", &GameManager::HomeBtn);
    c.op("startEngine", &GameManager::startEngine);
    c.op("engineRunning", &GameManager::engineRunning);
    c.op("horn", &GameManager::horn);
    c.op("Gears", &GameManager::Gears);
    c.op("FrontGear", &GameManager::FrontGear);
    c.op("ReverseGear", &GameManager::ReverseGear);
    c.op("FPSCamera", &GameManager::FPSCamera);
    c.op("OtherCamera", &GameManager::OtherCamera);
    c.op("OpenDashboard", &GameManager::OpenDashboard);
    c.op("ResetCar", &GameManager::ResetCar);
    c.op("setControlls", static_cast<void (GameManager::*)(int)>(&GameManager::setControlls));
    c.op("addAutoFuel", &GameManager::addAutoFuel);
    c.op("addManualFuel", &GameManager::addManualFuel);
    c.op("payForFuel", &GameManager::payForFuel);
    c.op("FuelAdButton", &GameManager::FuelAdButton);
    c.op("FillFuelThroughAd", &GameManager::FillFuelThroughAd);
    c.op("cancelFuel", &GameManager::cancelFuel);
    c.op("deActiveCoinsText", &GameManager::deActiveCoinsText);
    c.op("payTool", &GameManager::payTool);
    c.op("payToolThroughAd", &GameManager::payToolThroughAd);
    c.op("ToolAdButton", &GameManager::ToolAdButton);
    c.op("cancelTool", &GameManager::cancelTool);
    c.op("hideDashNote", &GameManager::hideDashNote);
    c.op("doorOpen", &GameManager::doorOpen);
    c.op("passengerLimitfull", &GameManager::passengerLimitfull);
    c.op("DisablepassengerLimitText", &GameManager::DisablepassengerLimitText);
    c.op("pause", &GameManager::pause);
    c.op("resume", &GameManager::resume);
    c.op("PauseToSetting", &GameManager::PauseToSetting);
    c.op("settingToPause", &GameManager::settingToPause);
    c.op("musicCheck", &GameManager::musicCheck);
    c.op("SoundCheck", &GameManager::SoundCheck);
}

int GameManager::cutsceneOfLevel(int level) const {
    if (level < 0 || static_cast<std::size_t>(level) >= LevelCutscenes.size()) return -1;
    return LevelCutscenes[static_cast<std::size_t>(level)];
}

// ---------------------------------------------------------------- wake and scene start

void GameManager::awake() {
    if (!gameInstance) gameInstance = this;
    Time::setTimeScale(1.0);
    levelStartUp();
    step("setControlls", [&] { setControlls(); });
    step("awake", [&] { map = engine().findObjectOfType<Minimap>(true); });
}

void GameManager::levelStartUp() {
    // A level starts in silence, but that is the level's rule, not the player's choice: the
    // stored music setting stays as the player left it.
    step("levelStartUp", [&] { SoundHandler::SoundInstance->SilenceMusic(); });
    musicStoppedByLevel_ = true;
    step("levelStartUp", [&] {
        hide(musicOn);
        show(musicOff);
    });
    step("SoundCheckOnstart", [&] { SoundCheckOnstart(); });
    curL = _Player_Prefs::GetCurrentLevel();
    curB = _Player_Prefs::GetCurrentBus();
    step("levelStartUp", [&] {
        GameObject& bus = at(Buses, curB).require();
        const Transform& startPoint = at(startingPos, curL)->transform();
        bus.transform().setPosition(startPoint.position());
        bus.transform().setRotation(startPoint.rotation());
    });
    step("levelStartUp", [&] {
        RoadNavigator* navigator = engine().findObjectOfType<RoadNavigator>(true);
        if (!navigator) throw GameError("the scene has no road navigator");
        navigator->setTarget(at(DestinationPos, curL)->transform().position());
    });
    step("levelStartUp", [&] { curTime = at(LevelTimes, curL); });
    step("levelStartUp", [&] { show(at(desGlow, curL)); });
}

void GameManager::SoundCheckOnstart() {
    const int muted = _Player_Prefs::GetMuteOnlySound();
    if (muted == 0 || muted == 1) showSwitch(soundOn, soundOff, muted == 0);
}

void GameManager::setControlls() {
    const int scheme = _Player_Prefs::getControll();
    markControlScheme(scheme);
    applyControlScheme(scheme);
}

void GameManager::markControlScheme(int scheme) {
    for (int i = 0; i < 3; ++i) hide(at(controll_glow, i));
    show(at(controll_glow, scheme));
}

void GameManager::applyControlScheme(int scheme) {
    if (const std::optional<MobileControlMode> mode = modeOfControlScheme(scheme))
        engine().service<VehicleSettings>().mobileControlMode = static_cast<int>(*mode);
}

void GameManager::start() {
    step("start", [&] {
        GameObject& bus = at(Buses, curB).require();
        carController = bus.getComponent<VehicleController>();
        _fuelmanager = bus.getComponent<FuelManager>();
    });
    step("PlayCutScene", [&] { PlayCutScene(); });
    invoke("startLevelAfterCutscn", 15.0);
    step("start", [&] {
        inputs = dashCanvus->getComponentInChildren<DashboardInputs>(true);
        dashButtons = gear->getComponentInChildren<DashboardButton>(true);
    });
    step("start", [&] {
        carController->useFuelConsumption = true;
        // A damaged or hand-edited save never gives a tank outside empty to full: below 0 or not a
        // number reads as empty (the pump panel opens), above a full tank as full.
        const float stored = _Player_Prefs::GetFuel();
        carController->fuelTank =
            std::isnan(stored) ? 0.0f : std::clamp(stored, 0.0f, GameRules::kTankLitres);
    });
    step("start", [&] { KmhSlider->setMaxValue(carController->maxSpeed); });
    totalPas = 0;
    pricePerL = static_cast<float>(GameRules::kCoinsPerLitre);
    tollPaid = 0;
    step("start", [&] {
        PassengerInfotext->text = intText(at(MinimumPasengers, curL));
        timerInfoText->text = intText(at(LevelTimes, curL)) + " min";
    });
    step("start", [&] { carController->engineRunning = false; });
    step("start", [&] { minimum_pass_text->text = intText(at(MinimumPasengers, curL)); });
    Is1stGame = PreferenceStore::getInt("isfirstgame", 0) == 0;
}

// ---------------------------------------------------------------- the opening cutscene

void GameManager::PlayCutScene() {
    const int k = cutsceneOfLevel(curL);
    if (k < 0) return;
    InstantiateBusForCutScene(&at(parentOfCutScnBuses, k).require());
    show(at(TimeLineObjects, k));
    at(StartcutScene, k)->play();
}

void GameManager::InstantiateBusForCutScene(Transform* parent) {
    if (curB < 0 || curB > 7) return;
    if (!parent) throwMissingReference("parent (of the cutscene's bus)");
    const GameObject& model = at(busesModels, curB).require();
    instantiatedBus = engine().instantiate(model, parent->position(), parent->rotation(), parent);
}

void GameManager::startLevelAfterCutscn() {
    for (std::size_t i = 0; i < TimeLineObjects.size(); ++i) {
        step("startLevelAfterCutscn", [&] {
            at(StartcutScene, static_cast<long long>(i))->stop();
            hide(TimeLineObjects[i]);
        });
    }
    step("startLevelAfterCutscn", [&] { SoundHandler::SoundInstance->stopEngineRunning(); });
    // Each piece of the driving view on its own: a bus index the scene has no bus for must not
    // keep the level UI hidden.
    step("startLevelAfterCutscn", [&] { show(at(Buses, curB)); });
    step("startLevelAfterCutscn", [&] { show(dashCanvus); });
    step("startLevelAfterCutscn", [&] { show(MapCanvus); });
    step("startLevelAfterCutscn", [&] { show(MainCanvus); });
    step("startLevelAfterCutscn", [&] { show(mainCamera); });
    step("startLevelAfterCutscn", [&] { carController->engineRunning = false; });
    step("startLevelAfterCutscn", [&] { map->setPlayer(&at(Buses, curB)->transform()); });
    // The navigator measures (and routes) from the bus in play, for the minimap's route.
    step("startLevelAfterCutscn", [&] {
        if (RoadNavigator* navigator = engine().findObjectOfType<RoadNavigator>(true))
            navigator->follow(&at(Buses, curB)->transform());
    });
    step("startLevelAfterCutscn", [&] { show(dashCanvus); });
    step("startLevelAfterCutscn", [&] { TeskAds::_TeskAds->ShowISAds(); });
}

// ---------------------------------------------------------------- every frame

void GameManager::update() {
    // A stored bus index the scene has no bus for leaves the level without a vehicle; scene
    // start has already reported that, so the frame update does not repeat it every frame.
    VehicleController* bus = carController.get();
    if (!bus) {
        passengers_text->text = intText(totalPas);
        return;
    }
    VehicleController& vehicle = *bus;
    writeFuel(vehicle.fuelTank);
    passengers_text->text = intText(totalPas);
    fuelSlider->setValue(vehicle.fuelTank);
    KmhSlider->setValue(inputs->currentSpeedKmh());
    if (vehicle.fuelTank <= 0.0f) {
        show(Petrol_pump_Panel);
        vehicle.engineRunning = false;
    }
    followEngine(vehicle);
}

// The tank into the store, as every frame writes it. Writing again the very value written last,
// to a store that has not changed since, would change nothing: that write is left out.
void GameManager::writeFuel(float litres) {
    const Store& store = Engine::require().store();
    if (fuelWritten_ && &store == fuelStore_ && store.changes() == fuelStoreChanges_ &&
        std::bit_cast<std::uint32_t>(litres) == std::bit_cast<std::uint32_t>(fuelWrittenValue_))
        return;
    _Player_Prefs::SetFuel(litres);
    fuelWritten_ = true;
    fuelWrittenValue_ = litres;
    fuelStore_ = &store;
    fuelStoreChanges_ = store.changes();
}

void GameManager::followEngine(VehicleController& vehicle) {
    if (EngineOnIndicator && EngineOnIndicator->activeSelf() != vehicle.engineRunning) {
        SoundHandler* sound = SoundHandler::SoundInstance.get();
        if (vehicle.engineRunning) {
            if (sound) sound->StartEngineSound();
        } else {
            if (sound) sound->StopEngineSound();
            if (sound) sound->stopEngineRunning();
        }
        showEngineLook(vehicle.engineRunning);
    }
    if (startOffered_ && !GameCompleted && mainStartBtn)
        mainStartBtn->setActive(!vehicle.engineRunning);
}

// ---------------------------------------------------------------- briefing and countdown

void GameManager::ok() {
    hide(LevelInfoPanel);
    if (Is1stGame) {
        show(UserManual);
        holdTimeForManual();
        ShowUsermanual = true;
    } else {
        show(mainStartBtn);
        startOffered_ = true;
        startCoroutine("Timerstart");
    }
}

void GameManager::UserManualButton() {
    UserManual->setActive(!UserManual->activeSelf());
    holdTimeForManual();
    if (ShowUsermanual) {
        show(mainStartBtn);
        startOffered_ = true;
        startCoroutine("Timerstart");
        ShowUsermanual = false;
    }
}

void GameManager::holdTimeForManual() {
    const GameObject* manual = UserManual.get();
    const bool open = manual && manual->activeInHierarchy();
    if (open && !manualHoldsTime_) {
        timeScaleBeforeManual_ = Time::timeScale();
        Time::setTimeScale(0.0);
        manualHoldsTime_ = true;
    } else if (!open && manualHoldsTime_) {
        manualHoldsTime_ = false;
        // A pause opened over the manual keeps the level standing until it is resumed.
        const bool paused = (pause_panel.get() && pause_panel->activeInHierarchy()) ||
                            (seting_Panel.get() && seting_Panel->activeInHierarchy());
        if (!paused) Time::setTimeScale(timeScaleBeforeManual_);
    }
}

Routine GameManager::Timerstart() {
    for (;;) {
        if (!Check) {
            co_await NextFrame{};
            co_return;
        }
        if (!IsPaused) {
            Sec -= 1;
            if (Sec <= 0) {
                curTime -= 1;
                if (curTime < 0) {
                    curTime = 0;
                    MinT->text = intText(curTime);
                    SecT->text = intText(Sec);
                    if (!GameCompleted) {
                        FailReasonText->text = "Time Out";
                        GameFail();
                    }
                    Check = false;
                    co_await NextFrame{};
                    co_return;
                }
                MinT->text = intText(curTime);
                Sec = 60;
            }
            SecT->text = intText(Sec);
        }
        co_await WaitForSeconds{1.0};
    }
}

// ---------------------------------------------------------------- first-game tutorial

void GameManager::StartPassengerTutorial() {
    if (LevelInfoPanel->activeInHierarchy() || !Is1stGame) return;
    VehicleController& vehicle = carController.require();
    vehicle.canControl = false;
    if (Rigidbody* body = vehicle.gameObject().getComponent<Rigidbody>())
        body->velocity = Vector3(0.0f);
    show(DoorAnim);
    PreferenceStore::setInt("isfirstgame", 1);
    gameInstance->Is1stGame = false;
}

// ---------------------------------------------------------------- end of the level

void GameManager::camconvert() {
    show(mainCamera);
    hide(DefineDes::define->passCamera);
}

void GameManager::GameFail() {
    IsGameFail = true;
    Log::info("game fail");
    hide(GamePlayCanvus);
    show(FailPanel);
    GameCompleted = true;
    playSound(&SoundHandler::PlayLevelFailed);
    if (TeskAds* ads = TeskAds::_TeskAds.get()) ads->ShowRewardedAd();
    Time::setTimeScale(0.0);
    Log::info("Game Fail");
}

void GameManager::GameSuccessfull() {
    Log::info("game success");
    hide(at(Buses, curB));
    hide(GamePlayCanvus);
    GameCompleted = true;
    endPassText->text = intText(totalPas);
    EndTollText->text = intText(tollPaid);
    show(gameComPanel);
    playSound(&SoundHandler::PlayLevelComplete);
    if (SceneManager::activeSceneName() == "GameScene" && curL <= 18 &&
        curL == _Player_Prefs::GetMode1Level()) {
        _Player_Prefs::SetMode1Level(curL + 1);
    }
    if (TeskAds* ads = TeskAds::_TeskAds.get()) ads->ShowISAds();
}

void GameManager::GiveReward() {
    if (IsGameFail) return;
    if (Petrol_pump_Panel->activeInHierarchy()) {
        FillFuelThroughAd();
    } else if (isToolAd) {
        isToolAd = false;
        payToolThroughAd();
    } else {
        DoubleReward();
    }
}

void GameManager::DoubleReward() {
    // Before the bus in play has started there is no reward to double (it would be 0).
    if (!DefineDes::define) return;
    DefineDes& profile = DefineDes::define.require();
    Log::info(intText(profile.totalReward));
    profile.totalReward = wrap32(static_cast<long long>(profile.totalReward) * 2);
    Log::info("Double Reward" + intText(profile.totalReward));
    _Player_Prefs::addCoins(profile.totalReward);
    playSound(&SoundHandler::PlayCoinSound);
    rewardText->text = intText(profile.totalReward);
}

void GameManager::nextLevelBtn() {
    hide(at(desGlow, curL));
    if (curL <= 18) {
        _Player_Prefs::SetCurrentLevel(curL + 1);
        SceneManager::loadScene("GameScene");
    }
}

void GameManager::RetryBtn() {
    SceneManager::loadScene(SceneManager::activeSceneName());
}

void GameManager::HomeBtn() {
    SceneManager::loadScene("CorvelMainMenu");
}

// ---------------------------------------------------------------- driving controls and cameras

void GameManager::startEngine() {
    hide(mainStartBtn);
    VehicleController& vehicle = carController.require();
    SoundHandler* sound = SoundHandler::SoundInstance.get();
    if (vehicle.engineRunning) {
        if (sound) sound->StopEngineSound();
        if (sound) sound->stopEngineRunning();
        showEngineLook(false);
        vehicle.engineRunning = false;
    } else {
        if (sound) sound->StartEngineSound();
        showEngineLook(true);
        vehicle.engineRunning = true;
    }
}

void GameManager::showEngineLook(bool running) {
    EngineOnIndicator->setActive(running);
    EngineOffIndicator->setActive(!running);
    EngineOnBtn->setActive(running);
    EngineOffbtn->setActive(!running);
}

// The running engine's sound: a stopped engine makes none, and the dashboard says why.
void GameManager::engineRunning() {
    const VehicleController* vehicle = carController.get();
    if (!vehicle || !vehicle->engineRunning) {
        showDashNote("The engine is off: press START first");
        return;
    }
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->engineRunning();
    showDashNote("Engine sound on");
}

void GameManager::showDashNote(const std::string& text) {
    TextLabel& note = dashNote.require();
    note.text = text;
    note.gameObject().setActive(true);
    // A second press within the 2 seconds keeps the line for 2 seconds from that press.
    cancelInvoke("hideDashNote");
    invoke("hideDashNote", 2.0);
}

void GameManager::hideDashNote() {
    if (TextLabel* note = dashNote.get()) note->gameObject().setActive(false);
}

void GameManager::horn() {
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->HornSound();
}

void GameManager::Gears(int gearN) {
    if (gearN == 0) {
        show(driveImage);
        hide(ReverseImage);
        FrontGear();
    } else {
        hide(driveImage);
        show(ReverseImage);
        ReverseGear();
    }
}

void GameManager::FrontGear() {
    carController->startGearChange(0);
    carController->NGear = false;
}

void GameManager::ReverseGear() {
    carController->startGearChange(-1);
    carController->NGear = false;
}

void GameManager::FPSCamera() {
    hide(CarDashBoard);
    show(_fuelmanager->LeftMirror);
    show(_fuelmanager->RightMirror);
}

void GameManager::OtherCamera() {
    show(CarDashBoard);
    hide(_fuelmanager->LeftMirror);
    hide(_fuelmanager->RightMirror);
}

void GameManager::OpenDashboard() {
    CarDashBoard->setActive(!CarDashBoard->activeInHierarchy());
}

void GameManager::ResetCar() {
    Log::info("ReSet car is calling");
    carController->resetVehicle();
}

void GameManager::setControlls(int index) {
    markControlScheme(index);
    _Player_Prefs::setControll(index);
    applyControlScheme(index);
}

// ---------------------------------------------------------------- refuelling

void GameManager::showFuelOrder() {
    orderdFuel->text = floatText(fuelCounter);
    totalFP->text = floatText(totalFPrice);
}

void GameManager::addAutoFuel(int fuel) {
    VehicleController& vehicle = carController.require();
    fuelCounter = static_cast<float>(fuel);
    remaining_capicity = GameRules::kTankLitres - vehicle.fuelTank;
    fuelCounter = std::clamp(static_cast<float>(fuel), 0.0f, std::max(0.0f, remaining_capicity));
    totalFPrice = fuelCounter * pricePerL;
    Log::info(floatText(vehicle.fuelTank));
    showFuelOrder();
}

void GameManager::addManualFuel(int fuel) {
    VehicleController& vehicle = carController.require();
    remaining_capicity = GameRules::kTankLitres - vehicle.fuelTank;
    fuelCounter = std::clamp(fuelCounter + static_cast<float>(fuel), 0.0f,
                             std::max(0.0f, remaining_capicity));
    totalFPrice = fuelCounter * pricePerL;
    showFuelOrder();
}

// Puts the order into the tank, brings the driving controls back and closes the pump panel.
void GameManager::refillFromOrder() {
    VehicleController& vehicle = carController.require();
    vehicle.fuelTank = vehicle.fuelTank + fuelCounter;
    show(dashCanvus);
    show(MapCanvus);
    fuelCounter = 0.0f;
    totalFPrice = 0.0f;
    orderdFuel->text = "0";
    totalFP->text = "0";
    hide(Petrol_pump_Panel);
}

void GameManager::payForFuel() {
    if (totalFPrice > static_cast<float>(_Player_Prefs::GetCoins())) {
        show(not_Enough_coins_text);
        invoke("deActiveCoinsText", 2.0);
        return;
    }
    _Player_Prefs::addCoins(-static_cast<int>(roundHalfEven(totalFPrice)));
    playSound(&SoundHandler::PlayCoinSound);
    refillFromOrder();
}

void GameManager::FuelAdButton() {
    TeskAds::_TeskAds->ShowRewardedAd();
}

void GameManager::FillFuelThroughAd() {
    addManualFuel(GameRules::kAdFillLitres);
    refillFromOrder();
}

void GameManager::cancelFuel() {
    hide(Petrol_pump_Panel);
    show(dashCanvus);
    show(MapCanvus);
}

void GameManager::deActiveCoinsText() {
    hide(not_Enough_coins_text);
}

// ---------------------------------------------------------------- toll plaza

void GameManager::payTool() {
    if (_Player_Prefs::GetCoins() < GameRules::kTollCoins) {
        show(not_Enough_coins_text);
        invoke("deActiveCoinsText", 2.0);
        return;
    }
    _Player_Prefs::addCoins(-GameRules::kTollCoins);
    playSound(&SoundHandler::PlayCoinSound);
    ToolPlaza::toolPlaza->payTool();
}

void GameManager::payToolThroughAd() {
    ToolPlaza::toolPlaza->payTool();
}

void GameManager::ToolAdButton() {
    isToolAd = true;
    TeskAds::_TeskAds->ShowRewardedAd();
}

// The player puts the toll panel away without paying (too few coins, no ad): the barrier stays
// down, and the entry volume asks again on a later pass.
void GameManager::cancelTool() {
    hide(TPlazaPanel);
}

// ---------------------------------------------------------------- doors

void GameManager::doorOpen() {
    hide(DoorAnim);
    DefineDes& profile = DefineDes::define.require();
    if (!Passengers_Board::ReadyToBoard) {
        if (totalPas >= profile.Passlimit) {
            // Full: the doors stay shut and the driver keeps the bus.
            passengerLimitfull();
            carController->canControl = true;
            return;
        }
        Passengers_Board::ReadyToBoard = true;
        hide(doorBlue);
        hide(doorDasboard);
        // Open doors can always be closed again: at a stop by its own door button, which now
        // says so, anywhere else by the close button.
        if (doorClose && !stopDoorButtonShown()) show(doorClose);
        hide(mainCamera);
        show(profile.passCamera);
        at(animDoors, curB)->setBool("OpenDoors", true);
        playSound(&SoundHandler::PlayDoorSound);
        Log::info("DoorAnim Button Clicked");
        carController->canControl = false;
        return;
    }
    // Open doors close, full bus or not.
    Passengers_Board::ReadyToBoard = false;
    show(doorBlue);
    show(doorDasboard);
    if (doorClose) hide(doorClose);
    at(animDoors, curB)->setBool("OpenDoors", false);
    playSound(&SoundHandler::PlayDoorSound);
    camconvert();
    carController->canControl = true;
}

bool GameManager::stopDoorButtonShown() const {
    for (Component* c : engine().liveComponents(classInfoOf<Passengers_Board>())) {
        const GameObject* prompt = static_cast<const Passengers_Board*>(c)->openDoor.get();
        if (prompt && prompt->activeInHierarchy()) return true;
    }
    return false;
}

void GameManager::passengerLimitfull() {
    show(passengerLimitText);
    invoke("DisablepassengerLimitText", 2.0);
}

void GameManager::DisablepassengerLimitText() {
    hide(passengerLimitText);
}

// ---------------------------------------------------------------- pause and settings

void GameManager::pause() {
    if (TeskAds* ads = TeskAds::_TeskAds.get()) ads->ShowISAds();
    Time::setTimeScale(0.0);
    show(pause_panel);
}

void GameManager::resume() {
    Time::setTimeScale(1.0);
    hide(pause_panel);
}

void GameManager::PauseToSetting() {
    hide(pause_panel);
    hide(dashCanvus);
    hide(MapCanvus);
    show(seting_Panel);
}

void GameManager::settingToPause() {
    show(pause_panel);
    show(dashCanvus);
    show(MapCanvus);
    hide(seting_Panel);
}

// The two switches turn a stored mute flag over: 0 (playing) mutes, 1 (muted) plays again.
void GameManager::musicCheck() {
    // Until its first press the switch stands at "off", as the level stopped the music: the
    // first press starts it, whatever the player chose in the menu.
    const int muted = musicStoppedByLevel_ ? 1 : _Player_Prefs::GetMuteOnlyMusic();
    musicStoppedByLevel_ = false;
    if (muted != 0 && muted != 1) return;
    showSwitch(musicOn, musicOff, muted == 1);
    if (muted == 0)
        SoundHandler::SoundInstance->StopOnlyMusic();
    else
        SoundHandler::SoundInstance->Startmusic();
}

void GameManager::SoundCheck() {
    const int muted = _Player_Prefs::GetMuteOnlySound();
    if (muted != 0 && muted != 1) return;
    showSwitch(soundOn, soundOff, muted == 1);
    if (muted == 0)
        SoundHandler::SoundInstance->muteButtonSound();
    else
        SoundHandler::SoundInstance->PlayButtonSound();
}
