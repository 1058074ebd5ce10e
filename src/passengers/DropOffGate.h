#pragma once

#include "platform/core/Component.h"

// Opens the drop-off gate of the bus in play when its object is shown: the arrival sequence
// shows it once a valid arrival is under way, so passengers alight only at the end of a level
// that is being won.
class DropOffGate : public corvel::Component {
    CORVEL_COMPONENT(DropOffGate)

  public:
    static void reflect(corvel::ClassBuilder<DropOffGate>& c);

    void onEnable() override;
};
