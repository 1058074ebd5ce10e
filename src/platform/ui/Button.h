#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"
#include "platform/ui/Widget.h"

namespace corvel {

// A button bound to an operation of a component, called by name with an optional argument.
class Button : public Widget {
    CORVEL_COMPONENT(Button)

  public:
    Button() = default;
    Button(Component* targetComponent, std::string op, Arg arg = {})
        : target(targetComponent), operation(std::move(op)), argument(std::move(arg)) {}
    static void reflect(ClassBuilder<Button>& c) {
        c.field("interactable", &Button::interactable).field("operation", &Button::operation);
    }

    bool interactable = true;
    Ref<Component> target;
    std::string operation;
    Arg argument;
    // The operation a press calls while the button is shown but not interactable, with the same
    // argument, so that a grey button can say why it cannot be used; empty for none.
    std::string refusal;
    std::string label;  // the caption a front end draws

    // Presses the button as a player would: nothing when it is not shown; its refusal, if any,
    // when it is not interactable; otherwise its operation with its argument. Returns whether
    // the press reached its operation.
    bool click();

  private:
    // Calls an operation of the target with the button's argument; false when it failed.
    bool call(const std::string& name);
};

}  // namespace corvel
