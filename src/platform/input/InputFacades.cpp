// The cursor facade: it forwards to the input service of the current engine.
#include "platform/core/Engine.h"
#include "platform/input/Cursor.h"
#include "platform/input/Input.h"

namespace corvel {

bool Cursor::visible() {
    return Engine::require().service<Input>().cursorVisible();
}
void Cursor::setVisible(bool visible) {
    Engine::require().service<Input>().setCursorVisible(visible);
}
bool Cursor::locked() {
    return Engine::require().service<Input>().cursorLocked();
}
void Cursor::setLocked(bool locked) {
    Engine::require().service<Input>().setCursorLocked(locked);
}

}  // namespace corvel
