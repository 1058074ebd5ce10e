#pragma once

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/core/Value.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Widget.h"

namespace corvel {

// Small helpers the scene builders make their objects with: world props and volumes, and the
// panels, labels and buttons of the user interface.
class SceneKit {
  public:
    explicit SceneKit(Engine& engine) : engine_(engine) {}

    Engine& engine() const { return engine_; }

    // An empty object at a world position and heading (degrees about the vertical).
    GameObject* object(const std::string& name, GameObject* parent = nullptr,
                       const Vector3& position = Vector3(0.0f), float yaw = 0.0f);
    // A drawn solid, looking like what look says.
    GameObject* prop(const std::string& name, GameObject* parent, const Vector3& position,
                     const Vector3& size, const Vector3& colour, Shape::Look look,
                     Shape::Kind kind = Shape::Kind::Box, float yaw = 0.0f);
    // A box volume around an object: a trigger unless solid.
    BoxCollider* volume(GameObject& owner, const Vector3& size, bool trigger,
                        const Vector3& centre = Vector3(0.0f));
    GameObject* hidden(GameObject* object);

    // --- user interface ---
    GameObject* panel(const std::string& name, GameObject* parent, const Rect& rect,
                      const std::string& sprite = "panel");
    TextLabel* label(const std::string& name, GameObject* parent, const std::string& text,
                     const Rect& rect);
    Button* button(const std::string& name, GameObject* parent, const std::string& caption,
                   Component* target, const std::string& operation, const Rect& rect,
                   Arg argument = {});
    Image* image(const std::string& name, GameObject* parent, const std::string& sprite,
                 const Rect& rect);
    // The same, returning the object that carries the widget.
    GameObject* imageObject(const std::string& name, GameObject* parent, const std::string& sprite,
                            const Rect& rect) {
        return &image(name, parent, sprite, rect)->gameObject();
    }
    GameObject* labelObject(const std::string& name, GameObject* parent, const std::string& text,
                            const Rect& rect) {
        return &label(name, parent, text, rect)->gameObject();
    }
    Slider* slider(const std::string& name, GameObject* parent, float minValue, float maxValue,
                   const Rect& rect);

  private:
    Engine& engine_;
};

}  // namespace corvel
