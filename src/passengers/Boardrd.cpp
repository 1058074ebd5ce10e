#include "passengers/Boardrd.h"

#include "level/GameManager.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

using namespace corvel;

void Boardrd::reflect(ClassBuilder<Boardrd>& c) {
    c.field("_boardedPassengers", &Boardrd::_boardedPassengers);
}

void Boardrd::onTriggerEnter(Collider& other) {
    if (!other.compareTag("BusDoor") || !Passengers_Board::ReadyToBoard) return;
    GameManager::gameInstance->totalPas += 1;
    _boardedPassengers->PassengerDeactive();
    gameObject().setActive(false);
}
