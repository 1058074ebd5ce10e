#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/input/PointerHandler.h"
#include "platform/ui/CanvasPoint.h"

namespace corvel {

class Component;
class GameObject;
class InputField;

// Where a finger is in its life: down this frame, moved, held still, or lifted this frame.
enum class TouchPhase { Began, Moved, Stationary, Ended };

// One finger on the screen.
struct Touch {
    int fingerId = 0;
    CanvasPoint position;       // on the reference canvas
    CanvasPoint deltaPosition;  // its movement this frame, canvas pixels (y down)
    TouchPhase phase = TouchPhase::Began;
};

// What the player does with pointer, keys and fingers, as the game reads it each frame, and the
// cursor's state. A front end (the window, or the script runner) feeds it between frames; what
// is fed holds for the next frame, and the per-frame values (presses, releases, movement, the
// scroll, the typed text, lifted fingers) are cleared after that frame. Pointer events reach the
// UI element the pointer presses through its PointerHandler components, at the moment they are
// fed.
//
// Positions are pixels of the reference canvas from its top-left corner (y down). The named axes
// follow the player's hand instead: "Mouse X" is the pointer's movement to the right, "Mouse Y"
// its movement up, both in canvas pixels this frame; "Mouse ScrollWheel" the scroll this frame
// (positive away from the player); "Horizontal" and "Vertical" -1, 0 or 1 from the arrow keys
// and WASD.
//
// Keys are named in lower case: letters "a".."z", digits "0".."9", "space", "return", "escape",
// "backspace", "tab", "left", "right", "up", "down", "left shift", "right shift", "left ctrl",
// "right ctrl".
class Input : public Service {
  public:
    explicit Input(Engine& engine);

    // --- what the game reads ---
    CanvasPoint pointerPosition() const { return pointer_; }
    // A named axis this frame; 0 for a name it does not know.
    float axis(std::string_view name) const;
    // The primary pointer button: held now, pressed this frame, released this frame.
    bool pointerHeld() const { return held_; }
    bool pointerPressed() const { return pressedThisFrame_; }
    bool pointerReleased() const { return releasedThisFrame_; }
    // A key: held now, pressed this frame, released this frame.
    bool key(std::string_view name) const;
    bool keyPressed(std::string_view name) const;
    bool keyReleased(std::string_view name) const;
    // The fingers on the screen this frame, lifted ones included for the frame they lift.
    const std::vector<Touch>& touches() const { return touches_; }
    // The first finger's movement this frame (nothing without a finger).
    CanvasPoint firstTouchDelta() const;
    // The text typed this frame, and the input field it went to.
    const std::string& typedText() const { return typed_; }
    InputField* focusedField() const { return focused_.get(); }
    // The UI object the pointer last pressed and still holds, and the one it is over.
    GameObject* pressedObject() const { return mouse_.pressed.get(); }
    GameObject* hoveredObject() const { return mouse_.hovered.get(); }

    bool cursorVisible() const { return cursorVisible_; }
    bool cursorLocked() const { return cursorLocked_; }
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }

    // --- what a front end feeds ---
    // Presses the primary pointer on target (the UI object under the pointer, or none): its
    // onPointerDown, and an input field there takes the focus.
    void pressPointer(GameObject* target);
    // Moves the pointer by delta canvas pixels (y down): the frame's axes, and a drag of the
    // pressed object while the button is held.
    void movePointer(CanvasPoint delta);
    // Puts the pointer at a canvas point without moving the axes (a window gaining the mouse).
    void placePointer(CanvasPoint at) { pointer_ = at; }
    // The UI object now under the pointer (none off every widget): the one it leaves hears
    // onPointerExit.
    void pointerOver(GameObject* under);
    // Releases the primary pointer: onPointerUp on the pressed object; after a drag, onDrop on
    // the object under the pointer and onEndDrag on the pressed one; a press and release on the
    // same button clicks it.
    void releasePointer();
    // Scrolls by amount this frame (positive away from the player).
    void scroll(float amount) { scroll_ += amount; }

    // A finger touches target (or nothing) at a canvas point; it acts on the UI as the pointer
    // does.
    void touchDown(int fingerId, CanvasPoint at, GameObject* target);
    void touchMove(int fingerId, CanvasPoint delta);
    // The finger lifts: as a pointer release, and the object it was on hears onPointerExit.
    void touchUp(int fingerId);

    // A key goes down or up ("backspace" going down also deletes the focused field's last
    // character).
    void setKey(const std::string& name, bool down);
    // Text typed this frame, added to the focused input field.
    void typeText(const std::string& text);

    // Clears what lasts one frame.
    void frameUpdate(double unscaledDelta) override;

  private:
    // The state of one pointer (the mouse's primary button or a finger) over the UI.
    struct PointerState {
        Ref<GameObject> pressed;
        Ref<GameObject> hovered;
        bool dragging = false;
    };
    using Hook = void (PointerHandler::*)(const PointerEvent&);

    // Calls hook on every PointerHandler of the nearest object from target upwards that has one.
    void send(GameObject* target, Hook hook, const char* name, const PointerEvent& event);
    void press(PointerState& state, GameObject* target, const PointerEvent& event);
    void drag(PointerState& state, const PointerEvent& event);
    void release(PointerState& state, const PointerEvent& event);
    Touch* findTouch(int fingerId);

    CanvasPoint pointer_{ReferenceCanvas::kWidth * 0.5f, ReferenceCanvas::kHeight * 0.5f};
    CanvasPoint movement_;
    float scroll_ = 0.0f;
    bool held_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    PointerState mouse_;
    std::vector<Touch> touches_;
    std::vector<PointerState> fingers_;  // beside touches_, one per finger
    std::set<std::string, std::less<>> keys_;
    std::set<std::string, std::less<>> keysPressed_;
    std::set<std::string, std::less<>> keysReleased_;
    std::string typed_;
    Ref<InputField> focused_;
    bool cursorVisible_ = true;
    bool cursorLocked_ = false;
};

}  // namespace corvel
