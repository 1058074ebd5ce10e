#pragma once

#include "platform/core/Component.h"

// Keeps the caption of a door button saying what a press will do: the door operation opens shut
// doors and closes open ones, so the caption follows the doors rather than naming them.
class DoorButtonCaption : public corvel::Component {
    CORVEL_COMPONENT(DoorButtonCaption)

  public:
    static void reflect(corvel::ClassBuilder<DoorButtonCaption>& c);

    static constexpr const char* kOpen = "Open doors";
    static constexpr const char* kClose = "Close doors";

    void update() override;
};
