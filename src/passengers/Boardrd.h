#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class Passengers_Board;

// A waiting passenger: boards the moment its volume touches the open bus door, or, when it was
// already touching a door as the doors opened, at the next physics step.
class Boardrd : public corvel::Component {
    CORVEL_COMPONENT(Boardrd)

  public:
    static void reflect(corvel::ClassBuilder<Boardrd>& c);

    // The stop this passenger belongs to, set on the bus's first arrival there.
    corvel::Ref<Passengers_Board> _boardedPassengers;

    void onTriggerEnter(corvel::Collider& other) override;
    void onTriggerStay(corvel::Collider& other) override;

  private:
    void boardThrough(corvel::Collider& other);
};
