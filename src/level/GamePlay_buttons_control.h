#pragma once

#include <string>

#include "platform/core/Component.h"

// The start button of the driving controls: toggles the engine of the bus in play through the
// vehicle controller's own toggle, and says over the dashboard what it did.
class GamePlay_buttons_control : public corvel::Component {
    CORVEL_COMPONENT(GamePlay_buttons_control)

  public:
    static void reflect(corvel::ClassBuilder<GamePlay_buttons_control>& c);

    // "start" toggles the engine; any other name does nothing.
    void ButtonPress(const std::string& btnName);
};
