#pragma once

#include "platform/core/Component.h"

namespace corvel {

// The dashboard's gear button: a press selects its gear on the active player vehicle (0 the
// first forward gear, -1 reverse) and takes the gearbox out of neutral.
class DashboardButton : public Component {
    CORVEL_COMPONENT(DashboardButton)

  public:
    static void reflect(ClassBuilder<DashboardButton>& c);

    // The gear this button selects.
    int gear = 0;

    // Starts the change to gear on the active player vehicle; nothing without one.
    void press();
};

}  // namespace corvel
