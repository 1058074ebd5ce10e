#pragma once

#include <vector>

#include "platform/core/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// A boarding stop: passengers waiting beside the road inside a trigger volume. While the bus
// stands in the volume with its doors open, the passengers walk to the nearer door one physics
// step at a time and board on touching it.
class Passengers_Board : public corvel::Component {
    CORVEL_COMPONENT(Passengers_Board)

  public:
    static void reflect(corvel::ClassBuilder<Passengers_Board>& c);

    float t = 0.0f;      // fraction of the remaining way a passenger covers in one step
    float speed = 0.0f;  // largest distance a passenger covers in one step
    bool leftside = false;
    corvel::Ref<corvel::GameObject> openDoor;  // the open-door prompt
    corvel::Ref<corvel::GameObject> arrow;     // the marker over the stop
    // True while the bus doors are open for boarding, for every stop.
    static bool ReadyToBoard;
    std::vector<corvel::Ref<corvel::GameObject>> passengers;
    std::vector<corvel::Ref<corvel::Animator>> anim;
    int TotalPassengers = 0;
    int CurrentPassengers = 0;

    void start() override;
    void onTriggerEnter(corvel::Collider& other) override;
    void onTriggerStay(corvel::Collider& other) override;
    void onTriggerExit(corvel::Collider& other) override;

    // One boarding step for every passenger of the stop.
    void BoardPass();
    // A passenger of this stop has boarded.
    void PassengerDeactive();
};
