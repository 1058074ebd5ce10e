#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace corvel {
class Button;
class Engine;
class Widget;
}  // namespace corvel

namespace corvel::window {

// SDL game controllers as the driver's pad. While driving: the right trigger is the
// accelerator, the left the brake, the left stick steers; A starts or stops the engine, B sounds
// the horn, X works the doors, Y changes the view, the shoulders pick reverse (left) and drive
// (right), back resets the bus, start pauses. On a panel, in the menu or paused, the d-pad moves
// a focus between the buttons and sliders in sight (not covered by a panel), left and right move
// a chosen slider, A presses the chosen button (when none is chosen, the first of the panel on
// top), and B or start backs out. Pads can be plugged in and out while playing.
class GamepadControls {
  public:
    // Stick and trigger positions nearer rest than these shares count as at rest.
    static constexpr float kStickDeadZone = 0.15f;
    static constexpr float kTriggerDeadZone = 0.05f;

    // A pad button and the scene buttons it presses while driving: the first shown,
    // interactable one of the names (a name ending in '*' stands for every name that starts
    // with what comes before it).
    struct Binding {
        SDL_GameControllerButton button;
        const char* description;  // for the help overlay and the README
        std::vector<std::string> buttons;
    };
    static const std::vector<Binding>& drivingButtons();
    // The buttons that back out of the panel on top (start, and B on a panel).
    static const std::vector<std::string>& backButtons();

    GamepadControls() = default;
    ~GamepadControls();
    GamepadControls(const GamepadControls&) = delete;
    GamepadControls& operator=(const GamepadControls&) = delete;

    // Opens every pad already plugged in (once SDL's game controller system is up), and closes
    // them all (before it stops).
    void openAttached();
    void closeAll();
    // Takes a controller event (added, removed, axis, button); returns whether it was one.
    bool handle(Engine& engine, const SDL_Event& event);
    // Once a frame: lets go of a focus whose button has gone, and of the focus while driving.
    void update(const Engine& engine);

    // Called with each scene button the pad pressed, and when it asks for the next view.
    std::function<void(const Button*)> onClick;
    std::function<void()> onNextView;

    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float steer() const { return steer_; }
    std::size_t padCount() const { return pads_.size(); }
    // The button or slider the d-pad has chosen, if any.
    const Widget* focused() const { return focus_.get(); }

    // A stick's or a trigger's position, -1 .. 1, with the dead zone taken out.
    static float axisValue(Sint16 value, float deadZone);

  private:
    void buttonDown(Engine& engine, int button);
    void navigate(const Engine& engine, int dx, int dy);
    void press(Engine& engine, const std::vector<std::string>& names);

    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float steer_ = 0.0f;
    Ref<Widget> focus_;
};

// What a pad can choose now, in drawing order: the interactable buttons and the sliders that are
// shown and not covered (the widget a pointer at its middle would press is itself).
std::vector<Widget*> choosableWidgets(const Engine& engine);
// What a pad chooses first: the first choice on the panel on top, or the first one.
Widget* firstChoice(const Engine& engine);

}  // namespace corvel::window
