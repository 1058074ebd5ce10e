/*
 * Creates engine objects and adds a single component to them where one is needed, for world props
 * and volumes as well as for widgets. World objects get a position and heading through object(),
 * while the widget helpers call the engine directly and place the widget by its rectangle. Nothing
 * is kept here but the reference to the engine, so the calls do not depend on one another.
 */
#include "scenes/SceneKit.h"

namespace corvel {

GameObject* SceneKit::object(const std::string& name, GameObject* parent, const Vector3& position,
                             float yaw) {
    GameObject* o = engine_.createObject(name, parent);
    o->transform().setPosition(position);
    // Only the heading is settable; pitch and roll are zero.
    o->transform().setRotation(math::euler({0.0f, yaw, 0.0f}));
    return o;
}

GameObject* SceneKit::prop(const std::string& name, GameObject* parent, const Vector3& position,
                           const Vector3& size, const Vector3& colour, Shape::Look look,
                           Shape::Kind kind, float yaw) {
    GameObject* o = object(name, parent, position, yaw);
    o->addComponent<Shape>(kind, size, colour, look);
    return o;
}

// Each call adds another collider, so an owner can carry several volumes, for instance a solid one
// and a larger trigger.
BoxCollider* SceneKit::volume(GameObject& owner, const Vector3& size, bool trigger,
                              const Vector3& centre) {
    BoxCollider* box = owner.addComponent<BoxCollider>();
    box->size = size;
    box->center = centre;
    box->isTrigger = trigger;
    return box;
}

// Returns its argument, so that a creating call can be wrapped in it. A null object is not
// allowed.
GameObject* SceneKit::hidden(GameObject* o) {
    o->setActive(false);
    return o;
}

// Returns the object and not its image, ready to be the parent of further widgets.
GameObject* SceneKit::panel(const std::string& name, GameObject* parent, const Rect& rect,
                            const std::string& sprite) {
    GameObject* o = engine_.createObject(name, parent);
    Image* background = o->addComponent<Image>(sprite);
    background->rect = rect;
    return o;
}

TextLabel* SceneKit::label(const std::string& name, GameObject* parent, const std::string& text,
                           const Rect& rect) {
    TextLabel* l = engine_.createObject(name, parent)->addComponent<TextLabel>(text);
    l->rect = rect;
    return l;
}

Button* SceneKit::button(const std::string& name, GameObject* parent, const std::string& caption,
                         Component* target, const std::string& operation, const Rect& rect,
                         Arg argument) {
    // The operation is handed over by name and is not checked here against the target's class.
    Button* b = engine_.createObject(name, parent)
                    ->addComponent<Button>(target, operation, std::move(argument));
    b->label = caption;
    b->rect = rect;
    return b;
}

Image* SceneKit::image(const std::string& name, GameObject* parent, const std::string& sprite,
                       const Rect& rect) {
    Image* i = engine_.createObject(name, parent)->addComponent<Image>(sprite);
    i->rect = rect;
    return i;
}

Slider* SceneKit::slider(const std::string& name, GameObject* parent, float minValue,
                         float maxValue, const Rect& rect) {
    // Only the range and rectangle are set; the slider's value is left as constructed.
    Slider* s = engine_.createObject(name, parent)->addComponent<Slider>();
    s->minValue = minValue;
    s->maxValue = maxValue;
    s->rect = rect;
    return s;
}

}  // namespace corvel
