#pragma once

#include <string>
#include <vector>

#include "platform/core/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Timeline.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace corvel {
class VehicleController;
class DashboardInputs;
class DashboardButton;
class Minimap;
}  // namespace corvel
class ToolPlaza;
class FuelManager;

// The hub of a level: places the chosen bus on the level's start, plays the opening cutscene,
// hands over to the player after 15 seconds, runs the countdown, keeps the passenger count and
// the level's panels, stores the fuel every frame, and ends the level in success or failure.
// Its fields are the shared state of the level, reached through gameInstance.
class GameManager : public corvel::Component {
    CORVEL_COMPONENT(GameManager)

  public:
    static void reflect(corvel::ClassBuilder<GameManager>& c);

    GameManager() = default;
    GameManager(const GameManager&) = default;

    // --- fields, in the level's own order ---
    static corvel::Ref<GameManager> gameInstance;
    corvel::Ref<ToolPlaza> toolPlaza;
    std::vector<corvel::Ref<corvel::Timeline>> StartcutScene;
    std::vector<corvel::Ref<corvel::Transform>> parentOfCutScnBuses;
    std::vector<corvel::Ref<corvel::GameObject>> levels;
    std::vector<corvel::Ref<corvel::GameObject>> startingPos;
    std::vector<corvel::Ref<corvel::GameObject>> DestinationPos;
    std::vector<corvel::Ref<corvel::GameObject>> desGlow;
    std::vector<corvel::Ref<corvel::GameObject>> Buses;
    std::vector<corvel::Ref<corvel::GameObject>> controll_glow;
    std::vector<corvel::Ref<corvel::GameObject>> controll_text;
    std::vector<corvel::Ref<corvel::GameObject>> TimeLineObjects;
    std::vector<corvel::Ref<corvel::GameObject>> busesModels;
    std::vector<int> LevelTimes;
    std::vector<int> MinimumPasengers;
    // The opening cutscene of each level (an index into the cutscene lists), from the level data.
    std::vector<int> LevelCutscenes;
    int curL = 0;
    int curB = 0;
    corvel::Ref<corvel::GameObject> instantiatedBus;
    corvel::Ref<corvel::GameObject> gameComPanel;
    corvel::Ref<corvel::GameObject> mainCamera;
    corvel::Ref<corvel::GameObject> FailPanel;
    corvel::Ref<corvel::GameObject> GamePlayCanvus;
    corvel::Ref<corvel::GameObject> TPlazaPanel;
    corvel::Ref<corvel::GameObject> doorCamera;
    corvel::Ref<corvel::GameObject> LevelInfoPanel;
    corvel::Ref<corvel::GameObject> pause_panel;
    corvel::Ref<corvel::GameObject> seting_Panel;
    corvel::Ref<corvel::GameObject> dashCanvus;
    corvel::Ref<corvel::GameObject> MapCanvus;
    corvel::Ref<corvel::GameObject> MainCanvus;
    corvel::Ref<corvel::GameObject> musicOn;
    corvel::Ref<corvel::GameObject> musicOff;
    corvel::Ref<corvel::GameObject> soundOn;
    corvel::Ref<corvel::GameObject> soundOff;
    corvel::Ref<corvel::GameObject> doorBlue;
    corvel::Ref<corvel::GameObject> doorDasboard;
    // The control that closes the doors, shown exactly while they are open.
    corvel::Ref<corvel::GameObject> doorClose;
    corvel::Ref<corvel::GameObject> EngineOnIndicator;
    corvel::Ref<corvel::GameObject> EngineOffIndicator;
    corvel::Ref<corvel::GameObject> EngineOnBtn;
    corvel::Ref<corvel::GameObject> EngineOffbtn;
    corvel::Ref<corvel::GameObject> driveImage;
    corvel::Ref<corvel::GameObject> ReverseImage;
    corvel::Ref<corvel::GameObject> gear;
    corvel::Ref<corvel::GameObject> passengerLimitText;
    corvel::Ref<corvel::GameObject> mainStartBtn;
    int totalPas = 0;
    int coins = 0;
    int curTime = 0;
    int Sec = 0;
    int tollPaid = 0;
    corvel::Vector3 destinationPos{0.0f};
    std::vector<corvel::Ref<corvel::Animator>> animDoors;
    corvel::Ref<corvel::Animator> anim;
    corvel::Ref<corvel::TextLabel> rewardText;
    corvel::Ref<corvel::TextLabel> PassengerInfotext;
    corvel::Ref<corvel::TextLabel> timerInfoText;
    corvel::Ref<corvel::TextLabel> passengers_text;
    corvel::Ref<corvel::TextLabel> endPassText;
    corvel::Ref<corvel::TextLabel> EndTollText;
    corvel::Ref<corvel::TextLabel> FailReasonText;
    corvel::Ref<corvel::TextLabel> minimum_pass_text;
    std::vector<corvel::Ref<corvel::GameObject>> doors;
    corvel::Ref<corvel::VehicleController> carController;
    corvel::Ref<corvel::TextLabel> remainingFuelText;
    corvel::Ref<corvel::GameObject> Petrol_pump_Panel;
    corvel::Ref<corvel::GameObject> not_Enough_coins_text;
    float fuelCounter = 0.0f;
    float pricePerL = 0.0f;
    float totalFPrice = 0.0f;
    float currentFuel = 0.0f;
    float remaining_capicity = 0.0f;
    corvel::Ref<corvel::TextLabel> orderdFuel;
    corvel::Ref<corvel::TextLabel> totalFP;
    corvel::Ref<corvel::Image> remainingFuel;
    corvel::Ref<corvel::Slider> fuelSlider;
    corvel::Ref<corvel::DashboardInputs> inputs;
    corvel::Ref<corvel::DashboardButton> dashButtons;
    corvel::Ref<corvel::Slider> KmhSlider;
    bool Check = true;
    bool IsPaused = false;
    bool GameCompleted = false;
    bool toolPaid = false;
    bool sBelt = false;
    corvel::Ref<corvel::TextLabel> MinT;
    corvel::Ref<corvel::TextLabel> SecT;
    corvel::Ref<corvel::Minimap> map;
    corvel::Ref<corvel::GameObject> CarDashBoard;
    corvel::Ref<FuelManager> _fuelmanager;
    bool Is1stGame = false;
    corvel::Ref<corvel::GameObject> DoorAnim;
    corvel::Ref<corvel::GameObject> UserManual;

  private:
    bool ShowUsermanual = false;
    // START has been offered (the briefing is over): from then on it shows while the engine is off.
    bool startOffered_ = false;

  public:
    bool IsGameFail = false;
    bool isToolAd = false;
    // A short line over the dashboard saying what its last button did; hidden after 2 seconds.
    corvel::Ref<corvel::TextLabel> dashNote;

    // --- the level from load to result ---
    void awake() override;
    void start() override;
    void update() override;

    void levelStartUp();
    void setControlls();
    void SoundCheckOnstart();
    void PlayCutScene();
    void InstantiateBusForCutScene(corvel::Transform* parent);
    void startLevelAfterCutscn();
    void ok();
    void UserManualButton();
    corvel::Routine Timerstart();
    void StartPassengerTutorial();
    void camconvert();
    void GameFail();
    void GameSuccessfull();
    void GiveReward();
    void DoubleReward();
    void nextLevelBtn();
    void RetryBtn();
    void HomeBtn();

    // --- driving controls and cameras ---
    void startEngine();
    void engineRunning();
    void horn();
    void Gears(int gearN);
    void FrontGear();
    void ReverseGear();
    void FPSCamera();
    void OtherCamera();
    void OpenDashboard();
    void ResetCar();
    void setControlls(int index);
    // Shows a line over the dashboard for 2 seconds, saying what a button did.
    void showDashNote(const std::string& text);
    void hideDashNote();

    // --- refuelling ---
    void addAutoFuel(int fuel);
    void addManualFuel(int fuel);
    void payForFuel();
    void FuelAdButton();
    void FillFuelThroughAd();
    void cancelFuel();
    void deActiveCoinsText();

    // --- toll plaza ---
    void payTool();
    void payToolThroughAd();
    void ToolAdButton();
    void cancelTool();

    // --- doors ---
    void doorOpen();
    void passengerLimitfull();
    void DisablepassengerLimitText();

    // --- pause and in-level settings ---
    void pause();
    void resume();
    void PauseToSetting();
    void settingToPause();
    void musicCheck();
    void SoundCheck();

    // The opening cutscene of a level index, or -1 for a level outside the level table.
    int cutsceneOfLevel(int level) const;

  private:
    // Runs one step of a start-up sequence; a failing step logs its error line and the next
    // step still runs.
    template <class F>
    void step(const char* name, F&& body) {
        engine().guarded(this, name, body);
    }
    // The glow under a control scheme's button, and the scheme's steering mode for the bus.
    void markControlScheme(int scheme);
    void applyControlScheme(int scheme);
    // The engine lamps and the engine button in the look of a running or a stopped engine.
    void showEngineLook(bool running);
    // Brings the lamps, the buttons and the sounds in line with the engine, whatever stopped or
    // started it (an empty tank, the key), and offers START whenever it is off.
    void followEngine(corvel::VehicleController& vehicle);
    // The tank into the store, as every frame writes it; and what was written last, to which
    // store and at which of its changes().
    void writeFuel(float litres);
    bool fuelWritten_ = false;
    float fuelWrittenValue_ = 0.0f;
    const corvel::Store* fuelStore_ = nullptr;
    std::uint64_t fuelStoreChanges_ = 0;
    void showFuelOrder();
    void refillFromOrder();
    bool padVisible() const;
    // The level stands still while the user manual is open: the time scale is held at 0 from
    // its opening and given back at its closing (unless a pause took over meanwhile).
    void holdTimeForManual();
    bool manualHoldsTime_ = false;
    // Whether a stop's own door button is on screen: the bus stands at that stop.
    bool stopDoorButtonShown() const;
    double timeScaleBeforeManual_ = 1.0;

    // The level stopped the music at its start and the music switch has not been pressed since:
    // the switch shows the music off whatever the player's stored choice, which the level leaves
    // as it was, so the menu and the next level still find the player's own choice.
    bool musicStoppedByLevel_ = false;
};
