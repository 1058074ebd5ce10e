#include "level/TimeLineScript.h"

#include "level/GameManager.h"
#include "passengers/DefineDes.h"
#include "platform/core/GameError.h"
#include "platform/core/NumberText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;

void TimeLineScript::reflect(ClassBuilder<TimeLineScript>& c) {
    c.field("timeline", &TimeLineScript::timeline)
        .field("CarCamera", &TimeLineScript::CarCamera)
        .field("characters", &TimeLineScript::characters)
        .field("animCamera", &TimeLineScript::animCamera)
        .field("Blackground", &TimeLineScript::Blackground)
        .field("AnimationBuses", &TimeLineScript::AnimationBuses)
        .field("curB", &TimeLineScript::curB)
        .field("curL", &TimeLineScript::curL)
        .op("gameSuccessfull", &TimeLineScript::gameSuccessfull);
}

bool TimeLineScript::showsBlackground(int level) {
    switch (level) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

void TimeLineScript::start() {
    curB = _Player_Prefs::GetCurrentBus();
    curL = _Player_Prefs::GetCurrentLevel();
}

void TimeLineScript::onCollisionEnter(const Collision& collision) {
    // The bus is the body tagged "Player"; anything else that runs into the arrival is ignored.
    if (!collision.compareTag("Player")) return;
    GameManager& level = GameManager::gameInstance.require();
    // The level is judged once: a bus that backs up and touches the arrival again while its
    // scene plays (or after the level has ended) starts nothing over and is paid once.
    if (level.GameCompleted) return;
    const int minimum = at(level.MinimumPasengers, level.curL);
    if (level.totalPas < minimum) {
        level.FailReasonText->text = "Pick Atleast " + intText(minimum) + " Passengers";
        level.GameFail();
        return;
    }
    if (showsBlackground(curL)) Blackground->setActive(true);
    animCamera->setActive(true);
    characters->setActive(true);
    CarCamera->setActive(false);
    at(AnimationBuses, curB)->setActive(true);
    timeline->play();
    level.GameCompleted = true;
    invoke("gameSuccessfull", 12.0);
}

void TimeLineScript::gameSuccessfull() {
    DefineDes::define->CalculateReward();
    GameManager::gameInstance->GameSuccessfull();
}
