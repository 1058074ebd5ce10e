/*
 * Places a widget's laid-out rect on the engine's Screen by its anchor, or leaves it unchanged
 * without one.
 */
#include "platform/ui/Widget.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace corvel {

CanvasRect Widget::canvasRect() const {
    const Screen* screen = gameObject().engine().findService<Screen>();
    return screen ? screen->canvas().place(layoutRect(), anchor) : layoutRect();
}

}  // namespace corvel
