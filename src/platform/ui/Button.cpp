/*
 * Turns a press into a call by name on the target component; a missing target or unknown operation
 * is reported to the engine and gives false.
 */
#include "platform/ui/Button.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace corvel {

bool Button::click() {
    if (!isActiveAndEnabled()) return false;
    if (!interactable) {
        // The refusal's own result is dropped: the press returns false even when that call
        // succeeds, because it never reached the operation.
        if (!refusal.empty()) call(refusal);
        return false;
    }
    return call(operation);
}

bool Button::call(const std::string& name) {
    Component* receiver = target.get();
    if (!receiver) {
        engine().reportFailure(this, "click",
                               "the button " + gameObject().name() + " has no target");
        return false;
    }
    const ClassInfo::Operation* op = receiver->classInfo().findOperation(name);
    if (!op || !op->call) {
        engine().reportFailure(
            this, "click",
            "class " + receiver->classInfo().name() + " has no operation named " + name);
        return false;
    }
    return engine().guarded(receiver, name, [&] { op->call(*receiver, argument); });
}

}  // namespace corvel
