#include "Boardrd.h"

#include "Collider.h"
#include "GameManager.h"
#include "GameObject.h"
#include "Passengers_Board.h"

using namespace corvel;

void Boardrd::reflect(ClassBuilder<Boardrd>& c) { c.field("_boardedPassengers", &Boardrd::_boardedPassengers); }

void Boardrd::onTriggerEnter(Collider& other) {
    if (!other.compareTag("BusDoor") || !Passengers_Board::ReadyToBoard) return;
    GameManager::gameInstance->totalPas += 1;
    _boardedPassengers->PassengerDeactive();
    gameObject().setActive(false);
}
