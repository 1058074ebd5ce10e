#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/vehicle/DashboardInputs.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "scenes/CoachingUi.h"
#include "scenes/GameData.h"
#include "scenes/GameplayUi.h"
#include "window/KeyboardControls.h"
#include "window/controls/SdlControls.h"

namespace corvel::window {
namespace {

// Counts the presses of the buttons bound to it.
class Presses : public Component {
    CORVEL_COMPONENT(Presses)

  public:
    static void reflect(ClassBuilder<Presses>& c) { c.op("press", &Presses::press); }
    int count = 0;
    void press() { ++count; }
};

// A bus in play with its dashboard, as a level has it once the player has the bus, and the
// window's controls fed synthetic SDL events on a 1280 x 720 window.
struct Driving : ::testing::Test {
    Engine engine;
    VehicleController* bus = nullptr;
    DashboardInputs* dash = nullptr;
    SdlControls controls;
    KeyboardDriving keys;
    EventViewport viewport{CanvasBox::fit(1280.0f, 720.0f, UiCanvas::kAspect), 1280.0f, 720.0f,
                           1.0f};

    Driving() {
        GameObject* o = engine.createObject("bus");
        o->setTag("Player");
        auto* box = o->addComponent<BoxCollider>();
        box->size = {2.5f, 3.0f, 12.0f};
        bus = o->addComponent<VehicleController>();
        bus->engineRunning = true;
        dash = engine.createObject("dashCanvus")->addComponent<DashboardInputs>();
        GameObject* eye = engine.createObject("MainCamera");
        eye->addComponent<Camera>(0);
        eye->addComponent<FollowCamera>();
        engine.runFrame(0.0);
    }

    void scheme(MobileControlMode mode) {
        engine.service<VehicleSettings>().setMobileControlMode(static_cast<int>(mode));
    }
    // Runs frames of 1/60 s, the controls applied before each as the play loop does.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            controls.apply(engine, 1.0f / 60.0f, keys);
            engine.runFrame(1.0 / 60.0);
        }
    }
    bool send(const SDL_Event& e) { return controls.handle(engine, e, viewport); }
    // A point of the reference canvas in window points (the window is 2/3 of the canvas).
    static float win(float canvas) { return canvas * 1280.0f / ReferenceCanvas::kWidth; }

    bool mouse(Uint32 type, CanvasPoint at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(std::lround(win(at.x)));
            e.motion.y = static_cast<Sint32>(std::lround(win(at.y)));
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(std::lround(win(at.x)));
            e.button.y = static_cast<Sint32>(std::lround(win(at.y)));
        }
        return send(e);
    }
    bool finger(Uint32 type, SDL_FingerID id, CanvasPoint at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = at.x / ReferenceCanvas::kWidth;
        e.tfinger.y = at.y / ReferenceCanvas::kHeight;
        return send(e);
    }
    void sensor(float sideways) {
        SDL_Event e{};
        e.type = SDL_SENSORUPDATE;
        e.sensor.data[0] = 0.0f;
        e.sensor.data[1] = sideways;
        e.sensor.data[2] = 9.0f;
        send(e);
    }
    // The point of the wheel's rim that many degrees clockwise from its top.
    static CanvasPoint rim(float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        const float r = OnScreenControls::kWheelRadius * 0.8f;
        return {OnScreenControls::kWheelCentre.x + std::sin(a) * r,
                OnScreenControls::kWheelCentre.y - std::cos(a) * r};
    }
    // A panel over the driving view, with one button on it.
    GameObject* panel(const std::string& name, Rect rect) {
        GameObject* p = engine.createObject(name);
        p->addComponent<Image>("panel")->rect = rect;
        return p;
    }
    Button* button(const std::string& name, Presses* target, Rect rect, GameObject* parent) {
        Button* b = engine.createObject(name, parent)->addComponent<Button>(target, "press");
        b->rect = rect;
        return b;
    }
};

TEST_F(Driving, TheWheelFollowsTheMouseRoundItsCentreAndTurnsBackWhenLetGo) {
    scheme(MobileControlMode::SteeringWheel);
    frames(1);
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONDOWN, rim(0))) << "a press on the wheel is the wheel's";
    for (float a = 10.0f; a <= 45.0f; a += 5.0f) mouse(SDL_MOUSEMOTION, rim(a));
    frames(1);
    EXPECT_NEAR(dash->steer(), 45.0f / OnScreenControls::kWheelLock, 0.02f);
    EXPECT_NEAR(bus->steerInput(), dash->steer(), 1e-6f) << "the bus hears the dashboard";
    // Round past the lock the wheel stops there.
    for (float a = 50.0f; a <= 200.0f; a += 10.0f) mouse(SDL_MOUSEMOTION, rim(a));
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 1.0f);
    frames(30);
    EXPECT_GT(bus->steering(), 0.9f);
    EXPECT_TRUE(mouse(SDL_MOUSEBUTTONUP, rim(200)));
    frames(60);
    EXPECT_FLOAT_EQ(controls.onScreen().wheelAngle(), 0.0f);
    EXPECT_FLOAT_EQ(dash->steer(), 0.0f);
    frames(60);
    EXPECT_NEAR(bus->steering(), 0.0f, 1e-4f) << "the bus straightens";
}

TEST_F(Driving, OneFingerHoldsThePedalWhileAnotherTurnsTheWheel) {
    scheme(MobileControlMode::SteeringWheel);
    frames(1);
    finger(SDL_FINGERDOWN, 501, OnScreenControls::kThrottle.centre());
    finger(SDL_FINGERDOWN, 502, rim(0));
    finger(SDL_FINGERMOTION, 502, rim(-20));
    finger(SDL_FINGERMOTION, 502, rim(-40));
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 1.0f);
    EXPECT_NEAR(dash->steer(), -40.0f / OnScreenControls::kWheelLock, 0.02f);
    EXPECT_FLOAT_EQ(bus->throttleInput(), 1.0f);
    finger(SDL_FINGERUP, 501, OnScreenControls::kThrottle.centre());
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 0.0f);
    EXPECT_LT(dash->steer(), -0.2f) << "the other finger still holds the wheel";
    finger(SDL_FINGERDOWN, 503, OnScreenControls::kBrake.centre());
    frames(1);
    EXPECT_FLOAT_EQ(dash->brake(), 1.0f);
}

TEST_F(Driving, TouchButtonsSteerFullyEitherWayAndTheMouseWorksThemToo) {
    scheme(MobileControlMode::TouchScreen);
    frames(1);
    struct Case {
        bool withMouse;
        CanvasRect arrow;
        float steer;
    };
    for (const Case& c : {Case{false, OnScreenControls::kLeftArrow, -1.0f},
                          Case{true, OnScreenControls::kRightArrow, 1.0f}}) {
        if (c.withMouse)
            mouse(SDL_MOUSEBUTTONDOWN, c.arrow.centre());
        else
            finger(SDL_FINGERDOWN, 7, c.arrow.centre());
        finger(SDL_FINGERDOWN, 8, OnScreenControls::kThrottle.centre());
        frames(20);
        EXPECT_FLOAT_EQ(dash->steer(), c.steer);
        EXPECT_FLOAT_EQ(dash->throttle(), 1.0f);
        EXPECT_NEAR(bus->steering(), c.steer, 1e-4f) << "held, the steer ramps to full lock";
        if (c.withMouse)
            mouse(SDL_MOUSEBUTTONUP, c.arrow.centre());
        else
            finger(SDL_FINGERUP, 7, c.arrow.centre());
        finger(SDL_FINGERUP, 8, OnScreenControls::kThrottle.centre());
        frames(30);
        EXPECT_FLOAT_EQ(dash->steer(), 0.0f);
        EXPECT_NEAR(bus->steering(), 0.0f, 1e-4f);
    }
}

TEST_F(Driving, ThePointerStandsInForTheTiltUntilTheDeviceTiltsAndLevelAgainStraightens) {
    scheme(MobileControlMode::Gyro);
    frames(1);
    EXPECT_FALSE(mouse(SDL_MOUSEMOTION, {1900.0f, 500.0f})) << "the canvas sees it as well";
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 1.0f);
    mouse(SDL_MOUSEMOTION, {ReferenceCanvas::kWidth * 0.5f + 40.0f, 500.0f});
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 0.0f) << "within the dead zone";
    mouse(SDL_MOUSEMOTION, {ReferenceCanvas::kWidth * 0.3f, 500.0f});
    frames(1);
    EXPECT_LT(dash->steer(), -0.3f);
    // Reaching for a pedal or a button of the game leaves the tilt where it was.
    const float before = dash->steer();
    mouse(SDL_MOUSEMOTION, OnScreenControls::kThrottle.centre());
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), before);
    Presses* presses = engine.createObject("presses")->addComponent<Presses>();
    button("DoorButton", presses, {0.80f, 0.66f, 0.16f, 0.08f}, nullptr);
    mouse(SDL_MOUSEMOTION, {0.88f * ReferenceCanvas::kWidth, 0.7f * ReferenceCanvas::kHeight});
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), before);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    send(leave);
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 0.0f) << "the pointer gone, the tilt is level";

    // The accelerometer, once it reports, is the tilt; the pointer no longer counts.
    sensor(SdlControls::kFullTilt);
    mouse(SDL_MOUSEMOTION, {10.0f, 500.0f});
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 1.0f);
    EXPECT_FALSE(controls.onScreen().pointerTilt());
    frames(60);
    EXPECT_NEAR(bus->steering(), 1.0f, 1e-4f);
    sensor(SdlControls::kFullTilt * 0.05f);
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 0.0f) << "a phone held a little askew steers straight";
    frames(60);
    EXPECT_NEAR(bus->steering(), 0.0f, 1e-4f) << "held level, the bus straightens";
    sensor(-SdlControls::kFullTilt * 0.5f);
    frames(1);
    EXPECT_NEAR(
        dash->steer(),
        -(0.5f - OnScreenControls::kTiltDeadZone) / (1.0f - OnScreenControls::kTiltDeadZone),
        1e-4f);
}

TEST_F(Driving, ControlsGiveWayToTheGamesWidgetsAndToPanels) {
    scheme(MobileControlMode::TouchScreen);
    Presses* presses = engine.createObject("presses")->addComponent<Presses>();
    // A button of the game lying over the throttle takes the finger, and clicks on release.
    GameObject* hud = engine.createObject("hud");
    button("Over", presses,
           {OnScreenControls::kThrottle.x / ReferenceCanvas::kWidth,
            OnScreenControls::kThrottle.y / ReferenceCanvas::kHeight, 0.02f, 0.02f},
           hud);
    frames(1);
    const CanvasPoint onButton{OnScreenControls::kThrottle.x + 5.0f,
                               OnScreenControls::kThrottle.y + 5.0f};
    finger(SDL_FINGERDOWN, 1, onButton);
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 0.0f);
    finger(SDL_FINGERUP, 1, onButton);
    EXPECT_EQ(presses->count, 1);
    hud->setActive(false);

    // A pedal held when a panel opens is let go, and the controls are gone under the panel.
    finger(SDL_FINGERDOWN, 2, OnScreenControls::kBrake.centre());
    frames(1);
    EXPECT_FLOAT_EQ(dash->brake(), 1.0f);
    GameObject* pause = panel("pause_panel", {0.35f, 0.2f, 0.3f, 0.6f});
    frames(1);
    EXPECT_FALSE(controls.onScreen().shown());
    EXPECT_FLOAT_EQ(dash->brake(), 0.0f);
    finger(SDL_FINGERDOWN, 3, OnScreenControls::kThrottle.centre());
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 0.0f);
    finger(SDL_FINGERUP, 3, OnScreenControls::kThrottle.centre());
    pause->setActive(false);
    engine.setTimeScale(0.0);  // paused without a panel
    frames(1);
    EXPECT_FALSE(controls.onScreen().shown());
    engine.setTimeScale(1.0);
    dash->gameObject().setActive(false);  // a cutscene
    frames(1);
    EXPECT_FALSE(controls.onScreen().shown());
    dash->gameObject().setActive(true);
    frames(1);
    EXPECT_TRUE(controls.onScreen().shown());
}

// Boarding and the arrival look through their own cameras: the wheel and the pedals are not
// drawn over them (and nothing they held stays pressed), and come back with the driving camera.
TEST_F(Driving, ControlsHideWhileACutscenesCameraIsLookedThrough) {
    struct Case {
        const char* name;
        int depth;  // of the cutscene's camera, against the driving camera's 0
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a boarding camera over the driving camera", 1, false},
        {"a camera under the driving camera is not looked through", -1, true},
    };
    scheme(MobileControlMode::TouchScreen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finger(SDL_FINGERDOWN, 1, OnScreenControls::kThrottle.centre());
        frames(1);
        ASSERT_FLOAT_EQ(dash->throttle(), 1.0f);
        GameObject* scene = engine.createObject("DoorCamera");
        scene->addComponent<Camera>(c.depth);
        frames(1);
        EXPECT_EQ(controls.onScreen().shown(), c.shown);
        EXPECT_FLOAT_EQ(dash->throttle(), c.shown ? 1.0f : 0.0f);
        finger(SDL_FINGERUP, 1, OnScreenControls::kThrottle.centre());
        scene->setActive(false);
        frames(1);
        EXPECT_TRUE(controls.onScreen().shown());
    }
}

// Fingers no longer pose as the mouse, so the settings' sliders follow a finger themselves.
TEST_F(Driving, AFingerDragsASliderOnAPanel) {
    GameObject* settings = panel("seting_Panel", {0.3f, 0.15f, 0.4f, 0.7f});
    auto* slider = engine.createObject("Sensitivity Tilt", settings)->addComponent<Slider>();
    slider->rect = {0.4f, 0.5f, 0.2f, 0.05f};
    slider->minValue = 0.5f;
    slider->maxValue = 2.0f;
    const float y = 0.525f * ReferenceCanvas::kHeight;
    const float x0 = 0.4f * ReferenceCanvas::kWidth;
    const float w = 0.2f * ReferenceCanvas::kWidth;
    finger(SDL_FINGERDOWN, 4, {x0 + w * 0.25f, y});
    EXPECT_NEAR(slider->value(), 0.875f, 0.01f);
    finger(SDL_FINGERMOTION, 4, {x0 + w * 0.9f, y});
    finger(SDL_FINGERMOTION, 4, {x0 + w * 2.0f, y});  // past its end
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    finger(SDL_FINGERUP, 4, {x0 + w * 2.0f, y});
    finger(SDL_FINGERMOTION, 4, {x0, y});  // a lifted finger drags nothing
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
}

TEST_F(Driving, AnIdleFrontEndLeavesABusDrivenFromElsewhereAlone) {
    scheme(MobileControlMode::SteeringWheel);
    bus->setDriverInput(0.7f, 0.0f, 0.3f, false);  // a script or the autopilot
    frames(5);
    EXPECT_FLOAT_EQ(bus->throttleInput(), 0.7f);
    EXPECT_FLOAT_EQ(bus->steerInput(), 0.3f);
}

// A virtual pad through SDL's own game controller system: plugged in, driven, pressed, pulled.
TEST_F(Driving, APadPluggedInWhilePlayingDrivesPressesAndNavigatesPanels) {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    controls.start();
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) send(e);
    };
    pump();
    ASSERT_EQ(controls.gamepad().padCount(), 0u);

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    pump();
    ASSERT_EQ(controls.gamepad().padCount(), 1u) << "opened without a restart";

    scheme(MobileControlMode::SteeringWheel);
    // A trigger's axis runs from -32768 at rest to 32767 fully pulled.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    pump();
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 1.0f);
    EXPECT_FLOAT_EQ(dash->steer(), -1.0f);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 3000);  // within the dead zone
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pump();
    frames(1);
    EXPECT_FLOAT_EQ(dash->steer(), 0.0f);
    EXPECT_FLOAT_EQ(dash->throttle(), 0.0f);
    EXPECT_FLOAT_EQ(dash->brake(), 1.0f);

    auto tap = [&](SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(stick, b, SDL_PRESSED);
        pump();
        SDL_JoystickSetVirtualButton(stick, b, SDL_RELEASED);
        pump();
        frames(1);
    };
    // While driving the pad's buttons press the game's: B is the horn, Y the next view.
    Presses* horn = engine.createObject("horn target")->addComponent<Presses>();
    GameObject* hud = engine.createObject("hud");
    button("HornButton", horn, {0.02f, 0.8f, 0.1f, 0.08f}, hud);
    button("Covered", horn, {0.43f, 0.3f, 0.14f, 0.08f}, hud);
    int views = 0;
    controls.onNextView = [&views] { ++views; };
    tap(SDL_CONTROLLER_BUTTON_B);
    tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(horn->count, 1);
    EXPECT_EQ(views, 1);

    // On a panel the d-pad moves between its buttons and A presses the chosen one.
    Presses* first = engine.createObject("first")->addComponent<Presses>();
    Presses* second = engine.createObject("second")->addComponent<Presses>();
    GameObject* p = panel("gameComPanel", {0.25f, 0.15f, 0.5f, 0.7f});
    button("NextLevelButton", first, {0.27f, 0.7f, 0.14f, 0.08f}, p);
    Button* retry = button("RetryButton", second, {0.43f, 0.7f, 0.14f, 0.08f}, p);
    frames(1);
    EXPECT_FLOAT_EQ(dash->brake(), 0.0f) << "on a panel the pad's trigger leaves the bus alone";
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);  // the first press chooses the panel's first button
    EXPECT_EQ(controls.gamepad().focused()->gameObject().name(), "NextLevelButton");
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(controls.gamepad().focused(), retry);
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);  // only the HUD's button hidden by the panel lies above
    EXPECT_EQ(controls.gamepad().focused(), retry);
    tap(SDL_CONTROLLER_BUTTON_B);  // B on a panel backs out: no horn
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(first->count, 0);
    EXPECT_EQ(horn->count, 1);
    // A slider on the panel is chosen the same way, and left and right move it by tenths.
    auto* feel = engine.createObject("Sensitivity Tilt", p)->addComponent<Slider>();
    feel->rect = {0.43f, 0.8f, 0.14f, 0.04f};
    feel->minValue = 0.5f;
    feel->maxValue = 2.0f;
    feel->setValue(1.0f);
    tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(controls.gamepad().focused(), feel);
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_NEAR(feel->value(), 1.15f, 1e-5f);
    tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(second->count, 1) << "A on a slider presses nothing";
    tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(controls.gamepad().focused(), retry);

    // Pulled out mid-drive, the pad lets go of everything.
    p->setActive(false);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    frames(1);
    EXPECT_FLOAT_EQ(dash->throttle(), 1.0f);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    pump();
    frames(1);
    EXPECT_EQ(controls.gamepad().padCount(), 0u);
    EXPECT_FLOAT_EQ(dash->throttle(), 0.0f);
    controls.stop();
    SDL_Quit();
}

// The controls lie where nothing of the driving view does: a button there would take their
// presses, and anything drawn there would hide under them. Widgets on a panel do not count (the
// controls are gone while a panel is up). So on every screen shape, each widget and control
// placed where it keeps to.
TEST(OnScreenControls, LieClearOfEveryWidgetOfTheDrivingView) {
    UiTable rows = gameplayUi(FuelPanelData{{5, 10, 20, 40}, {-5, -1, 1, 5}},
                              {"Steering wheel", "Tilt", "Buttons"});
    const UiTable mirrors = busMirrors();
    const CoachingUi coaching = coachingUi();
    rows.insert(rows.end(), mirrors.begin(), mirrors.end());
    rows.insert(rows.end(), coaching.hints.begin(), coaching.hints.end());
    rows.push_back(stopDoorPrompt("BusStop1"));
    const std::map<std::string, Anchor> anchors = tableAnchors(rows);
    std::map<std::string, std::string> parents;
    std::set<std::string> panels;
    for (const UiRow& row : rows) {
        parents[row.name] = row.parent;
        if (row.kind == UiKind::Panel && row.sprite != "dashboard" && row.sprite != "minimap" &&
            row.sprite != "hint")
            panels.insert(row.name);
    }
    auto onPanel = [&](const std::string& name) {
        for (std::string at = parents[name]; !at.empty(); at = parents[at])
            if (panels.contains(at)) return true;
        return false;
    };
    const CanvasRect parts[] = {OnScreenControls::kThrottle, OnScreenControls::kBrake,
                                OnScreenControls::kLeftArrow, OnScreenControls::kRightArrow,
                                OnScreenControls::kTiltGauge};
    const std::pair<const char*, ScreenCanvas> screens[] = {
        {"16:9", ScreenCanvas::ofWindow(1280, 720)},
        {"4:3", ScreenCanvas::ofWindow(800, 600)},
        {"19.5:9", ScreenCanvas::ofWindow(2340, 1080)},
        {"21:9", ScreenCanvas::ofWindow(2520, 1080)},
    };
    for (const auto& [shape, screen] : screens) {
        auto shown = [&screen](const CanvasRect& part) {
            const CanvasPoint a = OnScreenControls::onScreen({part.x, part.y}, screen);
            return CanvasRect{a.x, a.y, part.width, part.height};
        };
        const CanvasPoint c = OnScreenControls::onScreen(OnScreenControls::kWheelCentre, screen);
        for (const UiRow& row : rows) {
            if (row.kind == UiKind::Object || panels.contains(row.name) || onPanel(row.name))
                continue;
            const CanvasRect r = screen.place(
                {row.rect.x * ReferenceCanvas::kWidth, row.rect.y * ReferenceCanvas::kHeight,
                 row.rect.width * ReferenceCanvas::kWidth,
                 row.rect.height * ReferenceCanvas::kHeight},
                anchors.at(row.name));
            for (const CanvasRect& part : parts) {
                const CanvasRect p = shown(part);
                EXPECT_FALSE(r.x < p.x + p.width && p.x < r.x + r.width && r.y < p.y + p.height &&
                             p.y < r.y + r.height)
                    << shape << ": " << row.name << " lies under a control at " << p.x << ", "
                    << p.y;
            }
            // The wheel: the rect's nearest point to its centre lies outside its rim.
            const float dx = std::clamp(c.x, r.x, r.x + r.width) - c.x;
            const float dy = std::clamp(c.y, r.y, r.y + r.height) - c.y;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy), OnScreenControls::kWheelRadius)
                << shape << ": " << row.name << " lies under the wheel";
        }
        // A press where a control is drawn reaches that control.
        EXPECT_EQ(OnScreenControls::partAt(0, OnScreenControls::toLayout(c, screen)),
                  OnScreenControls::Part::Wheel)
            << shape;
        const CanvasRect gas = shown(OnScreenControls::kThrottle);
        EXPECT_EQ(OnScreenControls::partAt(0, OnScreenControls::toLayout(gas.centre(), screen)),
                  OnScreenControls::Part::Throttle)
            << shape;
        const CanvasRect left = shown(OnScreenControls::kLeftArrow);
        EXPECT_EQ(OnScreenControls::partAt(2, OnScreenControls::toLayout(left.centre(), screen)),
                  OnScreenControls::Part::Left)
            << shape;
    }
}

}  // namespace
}  // namespace corvel::window
