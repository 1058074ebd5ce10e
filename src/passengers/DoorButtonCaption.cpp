/*
 * Rewrites the label of the button on its own object at each update from the shared boarding flag;
 * an object without a button is left alone.
 */
#include "passengers/DoorButtonCaption.h"

#include "passengers/Passengers_Board.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

void DoorButtonCaption::reflect(corvel::ClassBuilder<DoorButtonCaption>&) {}

void DoorButtonCaption::update() {
    if (corvel::Button* button = gameObject().getComponent<corvel::Button>())
        button->label = Passengers_Board::ReadyToBoard ? kClose : kOpen;
}
