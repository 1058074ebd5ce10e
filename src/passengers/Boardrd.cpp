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
    boardThrough(other);
}

// A bus that pulls up with a door already against a passenger, or that opens its doors with one
// standing in the doorway, gives that passenger no new touch: the touch it made while the doors
// were shut would otherwise leave it waiting at the door for good.
void Boardrd::onTriggerStay(Collider& other) {
    boardThrough(other);
}

void Boardrd::boardThrough(Collider& other) {
    if (!other.compareTag("BusDoor") || !Passengers_Board::ReadyToBoard) return;
    // A passenger boards into the count of its stop; before the bus has reached the stop it has
    // none, and it keeps waiting.
    if (!_boardedPassengers || !gameObject().activeSelf()) return;
    GameManager::gameInstance->totalPas += 1;
    _boardedPassengers->PassengerDeactive();
    gameObject().setActive(false);
}
