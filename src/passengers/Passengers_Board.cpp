/*
 * Runs a boarding stop from the trigger events of its volume. Entry of a collider tagged Player
 * swaps the arrow for the door prompt and links the passengers to the stop; each stay event with
 * ReadyToBoard set moves them one step through BoardPass; exit clears that flag and shows the
 * level's door controls. PassengerDeactive counts boardings and retires the stop once the count
 * reaches the total taken in start, so start has to run first.
 */
#include "passengers/Passengers_Board.h"

#include "level/GameManager.h"
#include "passengers/Boardrd.h"
#include "passengers/DefineDes.h"
#include "platform/core/GameError.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

using namespace corvel;

bool Passengers_Board::ReadyToBoard = false;

void Passengers_Board::reflect(ClassBuilder<Passengers_Board>& c) {
    c.field("t", &Passengers_Board::t)
        .field("speed", &Passengers_Board::speed)
        .field("leftside", &Passengers_Board::leftside)
        .field("openDoor", &Passengers_Board::openDoor)
        .field("arrow", &Passengers_Board::arrow)
        .staticField("ReadyToBoard", &Passengers_Board::ReadyToBoard)
        .field("passengers", &Passengers_Board::passengers)
        .field("anim", &Passengers_Board::anim)
        .field("TotalPassengers", &Passengers_Board::TotalPassengers)
        .field("CurrentPassengers", &Passengers_Board::CurrentPassengers)
        .op("BoardPass", &Passengers_Board::BoardPass)
        .op("PassengerDeactive", &Passengers_Board::PassengerDeactive);
}

void Passengers_Board::start() {
    ReadyToBoard = false;
    // The preset length of anim decides how many animators are looked up. BoardPass reads anim by
    // passenger index, so the two lists need the same length and order.
    for (std::size_t i = 0; i < anim.size(); ++i)
        anim[i] = at(passengers, static_cast<long long>(i))->getComponent<Animator>();
    TotalPassengers = static_cast<int>(passengers.size());
}

void Passengers_Board::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    GameManager& level = GameManager::gameInstance.require();
    if (level.Is1stGame) level.StartPassengerTutorial();
    arrow->setActive(false);
    openDoor->setActive(true);
    // The stop's door button is the one that closes doors opened on the way in.
    if (GameObject* close = level.doorClose.get()) close->setActive(false);
    // The passengers learn their stop on the bus's first arrival.
    Boardrd* first = at(passengers, 0)->getComponent<Boardrd>();
    // The first passenger's link stands for the whole group: once it is set, later arrivals skip
    // the loop. Passengers without a Boardrd are passed over, but if the first one has none,
    // nobody is linked.
    if (first && !first->_boardedPassengers) {
        for (int i = 0; i < TotalPassengers; ++i)
            if (Boardrd* passenger = at(passengers, i)->getComponent<Boardrd>())
                passenger->_boardedPassengers = this;
    }
}

void Passengers_Board::onTriggerStay(Collider& other) {
    if (other.compareTag("Player") && ReadyToBoard) BoardPass();
}

void Passengers_Board::onTriggerExit(Collider& other) {
    if (!other.compareTag("Player")) return;
    GameManager& level = GameManager::gameInstance.require();
    level.doorBlue->setActive(true);
    level.doorDasboard->setActive(true);
    // Leaving counts the doors as shut (the door button opens them again), so the control that
    // closes them goes with the stop.
    if (GameObject* close = level.doorClose.get()) close->setActive(false);
    openDoor->setActive(false);
    // The flag is shared by all stops, so leaving it set would start boarding at the next stop on
    // arrival.
    ReadyToBoard = false;
    level.camconvert();
}

void Passengers_Board::BoardPass() {
    if (!leftside) {
        const DefineDes& profile = DefineDes::define.require();
        const Vector3 stop = transform().position();
        const float toLeft = math::distance(stop, profile.destinationLeft->position());
        const float toRight = math::distance(stop, profile.destination->position());
        // All passengers of a stop head for the door nearer the stop; on a tie nobody moves.
        const Transform* target = toRight < toLeft   ? profile.destination.get()
                                  : toLeft < toRight ? profile.destinationLeft.get()
                                                     : nullptr;
        const GameManager& level = GameManager::gameInstance.require();
        // A null target ends the loop before its first pass, which is how a tie leaves everyone
        // standing.
        for (std::size_t i = 0; target && i < passengers.size(); ++i) {
            // The loop does not change totalPas, so within one step either the whole group walks
            // or nobody does. With a limit of 1 and one passenger aboard, 1 >= 1 stops it at once.
            if (level.totalPas >= profile.Passlimit) break;
            at(anim, static_cast<long long>(i))->setBool("isWalking", true);
            Transform& walker = passengers[i]->transform();
            const Vector3 facing = target->position() - walker.position();
            // Turns a tenth of the remaining angle per step, so a passenger facing 90 degrees away
            // is 81 degrees off after one step and 72.9 after two.
            walker.setRotation(math::slerp(walker.rotation(), math::lookRotation(facing), 0.1f));
            const Vector3 p = walker.position();
            const Vector3 g = target->position();
            // The step is the fraction t of the remaining way, capped at speed. With t 0.5 and
            // speed 0.1, a passenger 4 units away moves 0.1 rather than 2, and one 0.1 away moves
            // 0.05. Clamping t to 0..1 prevents overshooting the door.
            walker.setPosition(math::moveTowards(p, p + (g - p) * math::clamp01(t), speed));
        }
    }
    Log::info("Reached All Players");
}

void Passengers_Board::PassengerDeactive() {
    CurrentPassengers += 1;
    Log::info("All Passengers DeActivated");
    // With three passengers the third call gives 3 >= 3 and finishes the stop; a further call
    // would run these steps again.
    if (CurrentPassengers >= TotalPassengers) {
        Log::info("All Passengers DeActivated");
        GameManager::gameInstance->doorOpen();
        if (Collider* volume = gameObject().getComponent<Collider>()) volume->setEnabled(false);
        openDoor->setActive(false);
    }
}
