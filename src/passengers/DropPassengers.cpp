/*
 * Answers contact with a collider tagged Destination by making one figure per template at a single
 * point, provided the bus profile's gate is open at that moment. A contact made while it is shut
 * makes nothing, and spawnPass can also be run by name.
 */
#include "passengers/DropPassengers.h"

#include "passengers/DefineDes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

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
        // Slot i keeps the figure made from template i, so a second run overwrites the references
        // without destroying the earlier figures.
        if (newPass.size() <= i) newPass.resize(i + 1);
        newPass[i] = engine().instantiate(figure, &instanPos.require());
    }
}
