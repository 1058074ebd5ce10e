#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

// The passenger profile of a bus: its two door points, its door camera, its capacity and its fare.
// The profile of the bus in play is reached through define.
class DefineDes : public corvel::Component {
    CORVEL_COMPONENT(DefineDes)

  public:
    static void reflect(corvel::ClassBuilder<DefineDes>& c);

    // The profile of the bus in play, set when that bus starts.
    static corvel::Ref<DefineDes> define;
    corvel::Ref<corvel::Transform> destination;      // door point on the right side
    corvel::Ref<corvel::Transform> destinationLeft;  // door point on the left side
    corvel::Ref<corvel::GameObject> passCamera;      // shown while the doors are open
    bool Reached = false;                            // drop-off gate
    int Rent = 30;                                   // fare per passenger, in coins
    int totalReward = 0;                             // the reward last computed
    int Passlimit = 1;                               // passenger capacity

    void start() override;

    // Pays the fare of the level into the wallet and shows it on the level-complete panel:
    // passengers boarded times the fare, less the toll.
    void CalculateReward();
};
