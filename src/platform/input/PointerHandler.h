#pragma once

#include "platform/ui/CanvasPoint.h"

namespace corvel {

// One pointer event as a UI element hears it: where the pointer is on the reference canvas, how
// far it moved this frame (canvas pixels, y down), and which pointer (0 the mouse's primary
// button, otherwise a finger's id + 1).
struct PointerEvent {
    CanvasPoint position;
    CanvasPoint delta;
    int pointerId = 0;
};

// What a component implements to hear the pointer on its object (a touch area, a drag handle).
// The input service calls these on every component of the object the pointer pressed, or of its
// nearest parent that has one: the press, the release, the pointer leaving it, each movement
// while pressed (a drag), the drop on the object under the pointer where a drag ends, and the end
// of the drag on the object that was pressed.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;

    virtual void onPointerDown(const PointerEvent& event) { (void)event; }
    virtual void onPointerUp(const PointerEvent& event) { (void)event; }
    virtual void onPointerExit(const PointerEvent& event) { (void)event; }
    virtual void onDrag(const PointerEvent& event) { (void)event; }
    virtual void onDrop(const PointerEvent& event) { (void)event; }
    virtual void onEndDrag(const PointerEvent& event) { (void)event; }
};

}  // namespace corvel
