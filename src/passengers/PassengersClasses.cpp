/*
 * Asks for the class info of the passenger components, the request itself being what registers a
 * class. A new component needs its own line to be nameable before its first instance.
 */
#include "passengers/PassengersClasses.h"

#include "passengers/Boardrd.h"
#include "passengers/DefineDes.h"
#include "passengers/DoorButtonCaption.h"
#include "passengers/DropOffGate.h"
#include "passengers/DropPassengers.h"
#include "passengers/Passengers_Board.h"

void registerPassengersClasses() {
    corvel::classInfoOf<Passengers_Board>();
    corvel::classInfoOf<Boardrd>();
    corvel::classInfoOf<DefineDes>();
    corvel::classInfoOf<DoorButtonCaption>();
    corvel::classInfoOf<DropOffGate>();
    corvel::classInfoOf<DropPassengers>();
}
