#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace corvel {

class Engine;

// An object of a scene: a name, a tag, a shown/hidden switch, a transform in a parent-child
// tree, and the components that give it behaviour. Made and destroyed through the Engine.
class GameObject : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // Tags are compared exactly.
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    // Its own shown flag, and whether it and all its parents are shown.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object; components of a newly shown object wake, enable and start.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const;
    std::vector<GameObject*> children() const;
    void setParent(GameObject* parent, bool worldPositionStays = true);

    // Adds a component of type T built from args.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        (void)classInfoOf<T>();
        attach(std::move(component), hooksOf<T>());
        return raw;
    }
    // The first component of type T (or derived from it) on this object.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* match = dynamic_cast<T*>(c.get())) return match;
        return nullptr;
    }
    // The first T on this object or below it, by default only on shown objects.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = getComponent<T>()) return own;
        for (const Transform* child : transform_.children())
            if (T* found = child->gameObject().getComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    // Every T on this object and below it.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = true) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive);
        return found;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Engine& engine() const { return *engine_; }
    // True for templates, which live outside every scene and are only copied.
    bool isTemplate() const { return isTemplate_; }
    bool survivesLoads() const { return survivesLoads_; }
    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class Engine;
    friend class Transform;

    Component* attach(std::unique_ptr<Component> component, unsigned hooks);
    void parentChanged();
    template <class T>
    void collect(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* match = dynamic_cast<T*>(c.get())) found.push_back(match);
        for (const Transform* child : transform_.children())
            child->gameObject().collect<T>(found, includeInactive);
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool survivesLoads_ = false;
    bool destroyRequested_ = false;
    // Where the object stands in scene order: objects made later have larger numbers.
    std::uint64_t sceneOrder_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace corvel
