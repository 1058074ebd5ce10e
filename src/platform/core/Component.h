#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ClassInfo.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace corvel {

class Engine;
class GameObject;
class Transform;
class Collider;
struct Collision;

// Which per-frame updates a component class takes part in; an idle prop costs nothing per frame.
enum HookFlags : unsigned {
    kHookNone = 0,
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    // Overrides a trigger or collision callback: the physics world calls only such components.
    kHookPhysicsEvents = 1u << 3,
};
// The hooks that put a component in the engine's update lists.
constexpr unsigned kUpdateHooks = kHookUpdate | kHookFixedUpdate | kHookLateUpdate;

// Base of every component: a piece of behaviour attached to a scene object, called by the engine
// when it wakes, is enabled, starts (before its first update), every frame, every fixed step,
// after every frame, on trigger and collision events, and when it is disabled or destroyed.
class Component : public Object {
  public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    // The engine name and registry record of the component's class.
    virtual const ClassInfo& classInfo() const = 0;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }

    // The component's own switch; a disabled component gets no updates.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // A component with nothing to do per frame pauses its updates: the engine leaves it out of
    // update, fixed update and late update until it resumes them, so it costs nothing meanwhile.
    // Everything else (its switch, delayed calls, routines, physics events) goes on as before.
    void pauseUpdates();
    void resumeUpdates();
    bool updatesPaused() const { return updatesPaused_; }

    // Whether the class overrides a trigger or collision callback (the others' are empty).
    bool hearsPhysicsEvents() const { return (hooks_ & kHookPhysicsEvents) != 0; }

    // Calls the operation named op of this component after seconds of game time. The call still
    // runs while the component is disabled or its object hidden; it dies with the object.
    void invoke(std::string_view op, double seconds);
    // Cancels every pending delayed call of this component, or those of one operation.
    void cancelInvoke();
    void cancelInvoke(std::string_view op);
    bool isInvoking(std::string_view op) const {
        // Most components asked every frame have nothing waiting: that answer costs no call.
        return pendingCalls_ != 0 && waitingCall(op);
    }

    // Starts a timed routine: its body runs at once up to its first wait.
    void startCoroutine(Routine routine, std::string_view name = "routine");
    // Starts the routine registered under name.
    void startCoroutine(std::string_view name);
    void stopAllCoroutines();

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Physics events; other is the collider of the other body.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    virtual void onTriggerStay(Collider& other) { (void)other; }
    virtual void onTriggerExit(Collider& other) { (void)other; }
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

  private:
    friend class GameObject;
    friend class Engine;

    bool waitingCall(std::string_view op) const;

    GameObject* gameObject_ = nullptr;
    // Its object's transform and engine, kept when it is attached: every update asks for them,
    // and asking costs no call this way.
    Transform* transform_ = nullptr;
    Engine* engine_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // onEnable sent and not yet matched by onDisable
    bool destroyed_ = false;
    bool updatesPaused_ = false;
    unsigned hooks_ = kHookNone;
    // Delayed calls of this component waiting to run: the engine's bookkeeping, so that asking
    // whether one is waiting costs nothing for a component that has none.
    mutable std::uint32_t pendingCalls_ = 0;
};

// The update hooks a component class overrides, found at compile time.
template <class T>
constexpr unsigned hooksOf() {
    unsigned flags = kHookNone;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>)
        flags |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>)
        flags |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
        flags |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onCollisionEnter),
                                  void (Component::*)(const Collision&)>)
        flags |= kHookPhysicsEvents;
    return flags;
}

}  // namespace corvel
