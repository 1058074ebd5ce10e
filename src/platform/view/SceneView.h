#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Shape.h"
#include "platform/ui/CanvasPoint.h"

namespace corvel {

class Camera;
class Engine;
class GameObject;
class Widget;

// What a front end draws of the engine's loaded scenes, read fresh on each call: the camera to
// look through, the solids with their world placement, and the user interface in drawing order
// where it lies on the screen (reference-canvas pixels, each widget placed by its anchor). Shown
// means an enabled component on an object active in the hierarchy.
class SceneView {
  public:
    // A solid to draw: its shape, and where it stands in the world.
    struct Drawable {
        const Shape* shape = nullptr;
        Shape::Kind kind = Shape::Kind::Box;
        Shape::Look look = Shape::Look::Unset;  // what it is drawn as
        Vector3 size{1.0f};
        Vector3 colour{1.0f};
        // The solid's centre and turn in the world, and the matrix from the solid's own space
        // (centred, unscaled by its size) to the world.
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::mat4 world{1.0f};
    };
    // A widget to draw, with its rect where it lies on the screen (Widget::canvasRect).
    struct WidgetView {
        const Widget* widget = nullptr;
        CanvasRect rect;
    };

    explicit SceneView(const Engine& engine) : engine_(engine) {}

    // The shown camera of the highest depth (the last shown among equals); nullptr when none is
    // shown.
    const Camera* activeCamera() const;
    // Every shown Shape, in scene order.
    std::vector<Drawable> drawables() const;
    // Every shown widget in drawing order: the object tree depth first, roots in scene order,
    // parents before children, so what comes later is drawn over what came before.
    std::vector<WidgetView> widgets() const;
    // The topmost shown widget that takes pointer presses and whose rect holds the point
    // (reference-canvas pixels of the screen); nullptr over none.
    const Widget* widgetAt(CanvasPoint point) const;
    // The object of that widget, as the input service is fed it.
    GameObject* objectAt(CanvasPoint point) const;

  private:
    const Engine& engine_;
};

}  // namespace corvel
