#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Timeline.h"

// The arrival at the end of a level: judges the passengers carried against the level's minimum,
// plays the arrival scene, and 12 seconds later pays the fare and completes the level.
class TimeLineScript : public corvel::Component {
    CORVEL_COMPONENT(TimeLineScript)

  public:
    static void reflect(corvel::ClassBuilder<TimeLineScript>& c);

    corvel::Ref<corvel::Timeline> timeline;
    corvel::Ref<corvel::GameObject> CarCamera;
    corvel::Ref<corvel::GameObject> characters;
    corvel::Ref<corvel::GameObject> animCamera;
    corvel::Ref<corvel::GameObject> Blackground;
    std::vector<corvel::Ref<corvel::GameObject>> AnimationBuses;
    int curB = 0;
    int curL = 0;

    void start() override;
    void onCollisionEnter(const corvel::Collision& collision) override;
    // Pays the fare and completes the level.
    void gameSuccessfull();

    // Whether a level's arrival shows the dark backdrop.
    static bool showsBlackground(int level);
};
