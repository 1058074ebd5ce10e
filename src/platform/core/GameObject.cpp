/*
 * Keeps an object's shown flag, tree links and components in step with its engine. Changes are
 * made on the object first and reported to the engine afterwards. The transform alone holds the
 * tree, so parent and children are looked up through it.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

namespace corvel {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Compares only the object's own flag, so one already hidden by its parent still records the
// change.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    engine_->activationChanged(*this);
}

GameObject* GameObject::parent() const {
    Transform* p = transform_.parent();
    return p ? &p->gameObject() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> result;
    for (Transform* child : transform_.children()) result.push_back(&child->gameObject());
    return result;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    transform_.setParent(newParent ? &newParent->transform_ : nullptr, worldPositionStays);
}

// The raised count makes componentsInTreeOrder rebuild its kept lists.
void GameObject::parentChanged() {
    ++engine_->parentChanges_;
    engine_->activationChanged(*this);
}

// The back pointers must be set before registering, since the engine's searches follow gameObject_
// from its class lists.
Component* GameObject::attach(std::unique_ptr<Component> component, unsigned hooks) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->transform_ = &transform_;
    raw->engine_ = engine_;
    raw->hooks_ = hooks;
    components_.push_back(std::move(component));
    engine_->registerComponent(*raw);
    return raw;
}

}  // namespace corvel
