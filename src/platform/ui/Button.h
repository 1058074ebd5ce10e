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
    std::string label;  // the caption a front end draws

    // Presses the button as a player would: nothing when it is not interactable or not shown,
    // otherwise its operation with its argument. Returns whether the press reached an operation.
    bool click();
};

}  // namespace corvel
