#include "platform/view/SceneView.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widget.h"

namespace corvel {

namespace {

bool shown(const Component& c) {
    return c.isActiveAndEnabled() && !c.gameObject().destroyRequested();
}

}  // namespace

const Camera* SceneView::activeCamera() const {
    // The engine keeps the list of cameras while no object comes or goes, so a frame does not
    // look through every object of the town for the few cameras.
    const Camera* best = nullptr;
    for (const Component* c : engine_.liveComponents(classInfoOf<Camera>())) {
        const auto* camera = static_cast<const Camera*>(c);
        if (!camera->gameObject().activeInHierarchy() || !shown(*camera)) continue;
        if (!best || camera->depth > best->depth ||
            (camera->depth == best->depth && camera->shownOrder() > best->shownOrder()))
            best = camera;
    }
    return best;
}

std::vector<SceneView::Drawable> SceneView::drawables() const {
    std::vector<Drawable> found;
    engine_.forEachObject([&](const GameObject& object) {
        if (!object.activeInHierarchy()) return;
        for (const auto& c : object.components()) {
            const auto* shape = dynamic_cast<const Shape*>(c.get());
            if (!shape || !shape->enabled()) continue;
            const Transform& t = object.transform();
            Drawable d;
            d.shape = shape;
            d.kind = shape->kind;
            d.look = shape->look;
            d.size = shape->size;
            d.colour = shape->colour;
            d.world = glm::translate(t.localToWorld(), shape->offset);
            d.position = Vector3(d.world[3]);
            d.rotation = t.rotation();
            found.push_back(d);
        }
    });
    return found;
}

std::vector<SceneView::WidgetView> SceneView::widgets() const {
    // The engine keeps every widget in tree order; an object hidden or going hides its whole
    // tree, so keeping the shown ones of that list is the same as walking the shown trees.
    std::vector<WidgetView> found;
    for (const Widget* widget : engine_.componentsInTreeOrder<const Widget>()) {
        const GameObject& object = widget->gameObject();
        if (object.activeInHierarchy() && !object.destroyRequested() && shown(*widget))
            found.push_back({widget, widget->canvasRect()});
    }
    return found;
}

const Widget* SceneView::widgetAt(CanvasPoint point) const {
    const std::vector<WidgetView> shownWidgets = widgets();
    for (auto it = shownWidgets.rbegin(); it != shownWidgets.rend(); ++it)
        if (it->widget->raycastTarget && it->rect.contains(point)) return it->widget;
    return nullptr;
}

GameObject* SceneView::objectAt(CanvasPoint point) const {
    const Widget* widget = widgetAt(point);
    return widget ? &widget->gameObject() : nullptr;
}

}  // namespace corvel
