#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace corvel {

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Component* receiver = target.get();
    if (!receiver) {
        engine().reportFailure(this, "click",
                               "the button " + gameObject().name() + " has no target");
        return false;
    }
    const ClassInfo::Operation* op = receiver->classInfo().findOperation(operation);
    if (!op || !op->call) {
        engine().reportFailure(
            this, "click",
            "class " + receiver->classInfo().name() + " has no operation named " + operation);
        return false;
    }
    return engine().guarded(receiver, operation, [&] { op->call(*receiver, argument); });
}

}  // namespace corvel
