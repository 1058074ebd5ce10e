/*
 * Turns fed mouse, finger and key input into state the game polls, and sends pointer events to UI
 * components at the moment of feeding. The mouse and the fingers share press, drag and release,
 * which work on whichever PointerState they are given. touches_ and fingers_ run in parallel, so
 * an entry is added to or erased from both at the same index. frameUpdate has to come after the
 * frame's readers, since it wipes the one-frame values, while held keys, pointer position and
 * focus carry over.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

namespace corvel {

namespace {

bool anyHeld(const std::set<std::string, std::less<>>& keys,
             std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return keys.find(name) != keys.end(); });
}

// The nearest object from target upwards that carries a component of type T.
template <class T>
GameObject* nearestWith(GameObject* target) {
    // The search starts at target itself, and a null target gives null. The cast also matches
    // components derived from T.
    for (GameObject* o = target; o; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<T*>(c.get())) return o;
    return nullptr;
}

// Drops the last character of UTF-8 text (its continuation bytes with it).
void dropLastCharacter(std::string& text) {
    while (!text.empty()) {
        // For "é" (bytes C3 A9), A9 masks to 0x80 and the loop goes on; C3 masks to 0xC0 and ends
        // it.
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) break;
    }
}

}  // namespace

Input::Input(Engine& engine) : Service(engine) {}

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return movement_.x;
    // Canvas y grows downwards, so a movement of -5 reads as 5, upwards.
    if (name == "Mouse Y") return -movement_.y;
    if (name == "Mouse ScrollWheel") return scroll_;
    // Opposite keys cancel: "right" with "a" gives 1 - 1 = 0. Two keys for the same side still
    // give 1.
    if (name == "Horizontal")
        return (anyHeld(keys_, {"right", "d"}) ? 1.0f : 0.0f) -
               (anyHeld(keys_, {"left", "a"}) ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (anyHeld(keys_, {"up", "w"}) ? 1.0f : 0.0f) -
               (anyHeld(keys_, {"down", "s"}) ? 1.0f : 0.0f);
    return 0.0f;
}

bool Input::key(std::string_view name) const {
    return keys_.find(name) != keys_.end();
}
bool Input::keyPressed(std::string_view name) const {
    return keysPressed_.find(name) != keysPressed_.end();
}
bool Input::keyReleased(std::string_view name) const {
    return keysReleased_.find(name) != keysReleased_.end();
}

CanvasPoint Input::firstTouchDelta() const {
    return touches_.empty() ? CanvasPoint{} : touches_.front().deltaPosition;
}

// ---------------------------------------------------------------- pointer events

void Input::send(GameObject* target, Hook hook, const char* name, const PointerEvent& event) {
    // The event stops at this object: parents further up don't hear it, even if every handler here
    // is disabled.
    GameObject* receiver = nearestWith<PointerHandler>(target);
    if (!receiver) return;
    // A handler may add or remove components of its object: walk a snapshot of live ones.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : receiver->components())
        if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.get();
        // Checked just before each call, because an earlier handler may have removed or disabled
        // this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* handler = dynamic_cast<PointerHandler*>(c);
        engine().guarded(c, name, [&] { (handler->*hook)(event); });
    }
}

void Input::press(PointerState& state, GameObject* target, const PointerEvent& event) {
    if (state.hovered.get() != target) {
        if (GameObject* left = state.hovered.get())
            send(left, &PointerHandler::onPointerExit, "onPointerExit", event);
    }
    // Stored before onPointerDown goes out, so a handler asking for the pressed object gets the
    // new one.
    state.pressed = target;
    state.hovered = target;
    state.dragging = false;
    // The field pressed on takes the typing; a press anywhere else takes it away.
    GameObject* field = nearestWith<InputField>(target);
    focused_ = field ? field->getComponent<InputField>() : nullptr;
    if (target) send(target, &PointerHandler::onPointerDown, "onPointerDown", event);
}

void Input::drag(PointerState& state, const PointerEvent& event) {
    GameObject* pressed = state.pressed.get();
    if (!pressed) return;
    // There is no minimum distance: a single move makes the release send onDrop and onEndDrag. It
    // doesn't rule out a click.
    state.dragging = true;
    send(pressed, &PointerHandler::onDrag, "onDrag", event);
}

void Input::release(PointerState& state, const PointerEvent& event) {
    GameObject* pressed = state.pressed.get();
    GameObject* under = state.hovered.get();
    if (pressed) send(pressed, &PointerHandler::onPointerUp, "onPointerUp", event);
    if (state.dragging) {
        if (under) send(under, &PointerHandler::onDrop, "onDrop", event);
        // Read again from the state, since the handlers just called may have destroyed the object.
        if (GameObject* still = state.pressed.get())
            send(still, &PointerHandler::onEndDrag, "onEndDrag", event);
    }
    // A release over the button that was pressed is its click.
    if (pressed && pressed == under && state.pressed.get()) {
        // The button may sit on a parent of the pressed object, such as when a label inside it was
        // pressed.
        if (GameObject* owner = nearestWith<Button>(pressed))
            if (Button* button = owner->getComponent<Button>()) button->click();
    }
    state.pressed.reset();
    state.dragging = false;
}

void Input::pressPointer(GameObject* target) {
    held_ = true;
    pressedThisFrame_ = true;
    press(mouse_, target, {pointer_, {}, 0});
}

void Input::movePointer(CanvasPoint delta) {
    // Moves add up over the frame: 3 then 4 reads as 7 on the axis, while each drag event carries
    // only its own step.
    movement_ = movement_ + delta;
    pointer_ = pointer_ + delta;
    if (held_) drag(mouse_, {pointer_, delta, 0});
}

void Input::pointerOver(GameObject* under) {
    if (mouse_.hovered.get() == under) return;
    GameObject* left = mouse_.hovered.get();
    // Changed before the exit event, so a handler reading hoveredObject() sees the new object.
    mouse_.hovered = under;
    if (left) send(left, &PointerHandler::onPointerExit, "onPointerExit", {pointer_, {}, 0});
}

void Input::releasePointer() {
    // Without a press before it, a release leaves no trace, not even in pointerReleased().
    if (!held_) return;
    held_ = false;
    releasedThisFrame_ = true;
    release(mouse_, {pointer_, {}, 0});
}

// ---------------------------------------------------------------- touches

Touch* Input::findTouch(int fingerId) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) return &t;
    return nullptr;
}

void Input::touchDown(int fingerId, CanvasPoint at, GameObject* target) {
    // Lifting the old contact first keeps at most one live entry per id.
    if (findTouch(fingerId)) touchUp(fingerId);
    touches_.push_back({fingerId, at, {}, TouchPhase::Began});
    fingers_.emplace_back();
    // Adding 1 keeps id 0 for the mouse, so finger 0 reports as 1.
    press(fingers_.back(), target, {at, {}, fingerId + 1});
}

void Input::touchMove(int fingerId, CanvasPoint delta) {
    Touch* touch = findTouch(fingerId);
    if (!touch) return;
    touch->position = touch->position + delta;
    touch->deltaPosition = touch->deltaPosition + delta;
    // A finger that lands and moves in the same frame stays Began, so readers don't miss the
    // landing.
    if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
    const PointerEvent event{touch->position, delta, fingerId + 1};
    drag(fingers_.at(static_cast<std::size_t>(touch - touches_.data())), event);
}

void Input::touchUp(int fingerId) {
    Touch* touch = findTouch(fingerId);
    if (!touch) return;
    // Only marked here: the entry stays readable until frameUpdate erases it, and findTouch skips
    // it from now on.
    touch->phase = TouchPhase::Ended;
    const std::size_t index = static_cast<std::size_t>(touch - touches_.data());
    const PointerEvent event{touch->position, {}, fingerId + 1};
    PointerState& state = fingers_.at(index);
    GameObject* on = state.hovered.get();
    release(state, event);
    // The finger is gone from the screen, so it is no longer over anything.
    state.hovered.reset();
    if (on) send(on, &PointerHandler::onPointerExit, "onPointerExit", event);
}

// ---------------------------------------------------------------- keys and text

void Input::setKey(const std::string& name, bool down) {
    if (down) {
        // A repeated down of a held key stops here, so it neither counts as a new press nor
        // deletes another character.
        if (!keys_.insert(name).second) return;
        keysPressed_.insert(name);
        if (name == "backspace")
            if (InputField* field = focused_.get()) {
                std::string text = field->text;
                dropLastCharacter(text);
                field->type(text);
            }
    } else if (keys_.erase(name) > 0) {
        // A key tapped within one frame ends up in both the pressed and released sets, though it
        // is no longer held.
        keysReleased_.insert(name);
    }
}

void Input::typeText(const std::string& text) {
    // Collected even when no field has the focus.
    typed_ += text;
    if (InputField* field = focused_.get()) field->type(field->text + text);
}

// ---------------------------------------------------------------- end of frame

void Input::frameUpdate(double) {
    movement_ = {};
    scroll_ = 0.0f;
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    keysPressed_.clear();
    keysReleased_.clear();
    typed_.clear();
    // Runs backwards so an erase shifts only entries already handled. The test comes before the
    // decrement, so index 0 is visited and an empty list is skipped.
    for (std::size_t i = touches_.size(); i-- > 0;) {
        if (touches_[i].phase == TouchPhase::Ended) {
            touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
            fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = {};
    }
}

}  // namespace corvel
