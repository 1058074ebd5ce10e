/*
 * Holds the logic of the enabled switch and the update pause, and hands delayed calls and routines
 * on to the engine. Either switch tells the engine that its update lists may be stale when the
 * class has update hooks; the enabled switch also sends onEnable and onDisable. Until gameObject_
 * is set, both only store their state.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace corvel {

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyed_;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_ && (hooks_ & kUpdateHooks) != 0) engine().runnableChanged();
    // A component that has not woken only stores the flag, and wake() sends onEnable later.
    // enableNotified_ keeps the two hooks in pairs, with no onDisable before an onEnable.
    if (!gameObject_ || !awoken_ || !gameObject_->activeInHierarchy() || destroyed_) return;
    if (on && !enableNotified_) engine().notifyEnabled(*this);
    if (!on && enableNotified_) engine().notifyDisabled(*this);
}

void Component::pauseUpdates() {
    if (updatesPaused_) return;
    updatesPaused_ = true;
    if (gameObject_ && (hooks_ & kUpdateHooks) != 0) engine().runnableChanged();
}

void Component::resumeUpdates() {
    if (!updatesPaused_) return;
    updatesPaused_ = false;
    if (gameObject_ && (hooks_ & kUpdateHooks) != 0) engine().runnableChanged();
}

void Component::invoke(std::string_view op, double seconds) {
    engine().invoke(*this, op, seconds);
}
void Component::cancelInvoke() {
    engine().cancelInvoke(*this, std::nullopt);
}
void Component::cancelInvoke(std::string_view op) {
    engine().cancelInvoke(*this, op);
}
bool Component::waitingCall(std::string_view op) const {
    return engine().isInvoking(*this, op);
}

void Component::startCoroutine(Routine routine, std::string_view name) {
    engine().startRoutine(*this, std::move(routine), name);
}

void Component::startCoroutine(std::string_view name) {
    const ClassInfo::Operation* op = classInfo().findOperation(name);
    if (!op || !op->routine) {
        throw GameError("class " + classInfo().name() + " has no routine named " +
                        std::string(name));
    }
    engine().startRoutine(*this, op->routine(*this), name);
}

void Component::stopAllCoroutines() {
    engine().stopRoutines(*this);
}

}  // namespace corvel
