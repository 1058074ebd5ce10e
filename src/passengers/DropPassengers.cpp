#include "DropPassengers.h"

#include "Collider.h"
#include "DefineDes.h"
#include "Engine.h"
#include "GameError.h"
#include "Log.h"

using namespace corvel;

void DropPassengers::reflect(ClassBuilder<DropPassengers>& c) {
    c.field("instanPos", &DropPassengers::instanPos)
        .field("DropedPass", &DropPassengers::DropedPass)
        .field("newPass", &DropPassengers::newPass)
        .op("spawnPass", &DropPassengers::spawnPass);
}

void DropPassengers::onTriggerEnter(Collider& other) {
    if (other.compareTag("Destination")) spawnPass();
}

void DropPassengers::spawnPass() {
    if (!DefineDes::define->Reached) return;
    Log::info("insta");
    for (std::size_t i = 0; i < DropedPass.size(); ++i) {
        const GameObject& figure = DropedPass[i].require();
        if (newPass.size() <= i) newPass.resize(i + 1);
        newPass[i] = engine().instantiate(figure, &instanPos.require());
    }
}
