/*
 * Turns SDL controller events into driving input and into menu navigation. Axis events only update
 * three stored values, which are read through getters, while button events act at once on the
 * scene's widgets. Each button press first asks playerDriving: if the player drives, a table maps
 * the button to scene buttons looked up by name; if not, the pad moves a focus among the widgets
 * that can be chosen, and presses or adjusts them. The once-a-frame update drops a focus that no
 * longer holds. Pads are opened and closed here, so closeAll has to run while SDL's controller
 * system is still up.
 */
#include "window/controls/GamepadControls.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/ControlKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/view/SceneView.h"
#include "window/UiCanvas.h"
#include "window/controls/OnScreenControls.h"

namespace corvel::window {

namespace {}  // namespace

// Hit-tests the centre of each button and slider, so one that is partly covered still counts as
// long as its middle is clear. The order of shownWidgets is kept, and firstChoice relies on it
// when it falls back to the front entry.
std::vector<Widget*> choosableWidgets(const Engine& engine) {
    const SceneView view(engine);
    std::vector<Widget*> found;
    for (Widget* w : shownWidgets(engine)) {
        const auto* b = dynamic_cast<const Button*>(w);
        const bool usable = (b && b->interactable) || dynamic_cast<const Slider*>(w);
        if (usable && view.widgetAt(w->canvasRect().centre()) == w) found.push_back(w);
    }
    return found;
}

Widget* firstChoice(const Engine& engine) {
    const std::vector<Widget*> choices = choosableWidgets(engine);
    if (choices.empty()) return nullptr;
    const std::vector<Widget*> widgets = shownWidgets(engine);
    // Walks backwards because the widgets come in drawing order, so the first panel met is the one
    // on top.
    for (auto w = widgets.rbegin(); w != widgets.rend(); ++w) {
        if (!isPanel(**w)) continue;
        const Transform& panel = (*w)->gameObject().transform();
        for (Widget* c : choices)
            if (c->gameObject().transform().isChildOf(panel)) return c;
        // Only the topmost panel is tried. If nothing on it can be chosen, the search ends and the
        // first choice overall is used, not one from a panel further down.
        break;
    }
    return choices.front();
}

const std::vector<GamepadControls::Binding>& GamepadControls::drivingButtons() {
    // The order of the names inside an entry is their priority: press takes the first name that
    // has a shown, interactable button, even if a later name would match too.
    static const std::vector<Binding> bindings = {
        {SDL_CONTROLLER_BUTTON_A,
         "engine on / off",
         {"mainStartBtn", "EngineOffbtn", "EngineOnBtn"}},
        {SDL_CONTROLLER_BUTTON_B, "horn", {"HornButton"}},
        {SDL_CONTROLLER_BUTTON_X,
         "open / close the doors",
         {"DoorCloseButton", "OpenDoor *", "DoorButton"}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "reverse gear", {"ReverseButton"}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "drive gear", {"DriveButton"}},
        {SDL_CONTROLLER_BUTTON_BACK, "reset the bus", {"ResetButton"}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "dashboard on / off", {"DashboardButton"}},
        {SDL_CONTROLLER_BUTTON_START, "pause", {"PauseButton"}},
    };
    return bindings;
}

const std::vector<std::string>& GamepadControls::backButtons() {
    static const std::vector<std::string> names = {"SettingsBack", "ManualClose", "CloseFuel",
                                                   "CloseToll", "ResumeButton"};
    return names;
}

float GamepadControls::axisValue(Sint16 value, float deadZone) {
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    const float size = std::abs(v);
    if (size <= deadZone || deadZone >= 1.0f) return 0.0f;
    return std::copysign((size - deadZone) / (1.0f - deadZone), v);
}

GamepadControls::~GamepadControls() {
    closeAll();
}

// Emptying the map makes a second call harmless, so the destructor finds nothing to close when
// this was already called before SDL stopped.
void GamepadControls::closeAll() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    throttle_ = brake_ = steer_ = 0.0f;
}

void GamepadControls::openAttached() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.contains(id))
            SDL_GameControllerClose(pad);  // SDL counts the opens: one of ours is enough
        else
            pads_[id] = pad;
    }
}

bool GamepadControls::handle(Engine& engine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // The event names the device's index; SDL also sends it for the pads plugged in
            // before the game controller system started.
            if (SDL_IsGameController(event.cdevice.which))
                if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
                    // Pads are keyed by instance id, not by the device index used to open them,
                    // because the removal event names the instance id. A pad that openAttached
                    // already holds is found here again, and the extra open is given back.
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    if (pads_.contains(id))
                        SDL_GameControllerClose(pad);
                    else
                        pads_[id] = pad;
                }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // This one names the instance id. A pad pulled out mid-drive lets go of everything.
            if (auto it = pads_.find(event.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            // Axis values change only when an event arrives, so without this the last throttle or
            // steer would stay in force after the pad is gone.
            throttle_ = brake_ = steer_ = 0.0f;
            return true;
        case SDL_CONTROLLERAXISMOTION:
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    steer_ = axisValue(event.caxis.value, kStickDeadZone);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    throttle_ = std::max(axisValue(event.caxis.value, kTriggerDeadZone), 0.0f);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    brake_ = std::max(axisValue(event.caxis.value, kTriggerDeadZone), 0.0f);
                    break;
                default:
                    break;
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            buttonDown(engine, event.cbutton.button);
            return true;
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

// Names are the outer loop, so their order outranks the drawing order. The first usable match ends
// the search even when its click returns false; onClick is then not called.
void GamepadControls::press(Engine& engine, const std::vector<std::string>& names) {
    const std::vector<Widget*> widgets = shownWidgets(engine);
    for (const std::string& name : names)
        for (Widget* w : widgets)
            if (auto* b = dynamic_cast<Button*>(w);
                b && b->interactable && controlNameMatches(name, b->gameObject().name())) {
                if (b->click() && onClick) onClick(b);
                return;
            }
}

// The driving branch always returns, so the d-pad never moves the focus while driving, and start
// can mean pause there and back out elsewhere.
void GamepadControls::buttonDown(Engine& engine, int button) {
    if (playerDriving(engine)) {
        if (button == SDL_CONTROLLER_BUTTON_Y) {
            if (onNextView) onNextView();
            return;
        }
        for (const Binding& b : drivingButtons())
            if (b.button == button) {
                press(engine, b.buttons);
                return;
            }
        return;
    }
    // A panel, the menu or the pause: the pad moves between the buttons; left and right move a
    // chosen slider by a tenth of its range.
    if (auto* slider = dynamic_cast<Slider*>(focus_.get());
        slider &&
        (button == SDL_CONTROLLER_BUTTON_DPAD_LEFT || button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) {
        // A slider running from 0 to 5 moves by 0.5 a press. Up and down are not caught here, so
        // they still leave the slider.
        const float step = (slider->maxValue - slider->minValue) * 0.1f;
        slider->setValue(slider->value() +
                         (button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? step : -step));
        return;
    }
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return navigate(engine, 0, -1);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return navigate(engine, 0, 1);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return navigate(engine, -1, 0);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return navigate(engine, 1, 0);
        case SDL_CONTROLLER_BUTTON_A: {
            const std::vector<Widget*> choices = choosableWidgets(engine);
            Widget* chosen = focus_.get();
            // The focus is checked again because the widgets may have changed since the last
            // update. The fallback is pressed without becoming the focus, and a chosen slider
            // fails the cast below, so A does nothing on it.
            if (!chosen || std::find(choices.begin(), choices.end(), chosen) == choices.end())
                chosen = firstChoice(engine);
            if (auto* b = dynamic_cast<Button*>(chosen); b && b->click() && onClick) onClick(b);
            return;
        }
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_START:
            press(engine, backButtons());
            return;
        default:
            return;
    }
}

// Moves the focus to the nearest choice in the direction pressed, preferring those in line with
// it; the first press focuses the first choice.
void GamepadControls::navigate(const Engine& engine, int dx, int dy) {
    const std::vector<Widget*> choices = choosableWidgets(engine);
    Widget* current = focus_.get();
    if (!current || std::find(choices.begin(), choices.end(), current) == choices.end()) {
        focus_ = firstChoice(engine);
        return;
    }
    const CanvasPoint from = current->canvasRect().centre();
    Widget* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Widget* b : choices) {
        if (b == current) continue;
        const CanvasPoint to = b->canvasRect().centre();
        const float ax = to.x - from.x;
        const float ay = to.y - from.y;
        // Distance in the direction pressed: positive ahead, negative behind. Candidates at 1 or
        // less are skipped, which leaves out those level with the current one.
        const float along = ax * static_cast<float>(dx) + ay * static_cast<float>(dy);
        if (along <= 1.0f) continue;
        const float across =
            std::abs(ax * static_cast<float>(dy)) + std::abs(ay * static_cast<float>(dx));
        // Sideways distance counts double. Pressing right, a button 100 across and 30 down scores
        // 100 + 2 * 30 = 160 and loses to one straight ahead at 150. On equal scores the earlier
        // in drawing order stays.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    // With nothing in that direction the focus stays where it is; it does not wrap round.
    if (best) focus_ = best;
}

void GamepadControls::update(const Engine& engine) {
    Widget* focused = focus_.get();
    if (!focused) return;
    if (playerDriving(engine)) {
        focus_.reset();
        return;
    }
    // A choice gone, made unusable or covered by a panel takes the focus with it.
    const std::vector<Widget*> choices = choosableWidgets(engine);
    if (std::find(choices.begin(), choices.end(), focused) == choices.end()) focus_.reset();
}

}  // namespace corvel::window
