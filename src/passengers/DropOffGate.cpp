#include "passengers/DropOffGate.h"

#include "passengers/DefineDes.h"

void DropOffGate::reflect(corvel::ClassBuilder<DropOffGate>&) {}

void DropOffGate::onEnable() {
    // Without a bus in play there is no gate to open.
    if (DefineDes* profile = DefineDes::define.get()) profile->Reached = true;
}
