#include "level/ToolPlaza.h"

#include "audio/SoundHandler.h"
#include "level/GameManager.h"
#include "platform/core/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "progress/GameRules.h"

using namespace corvel;

Ref<ToolPlaza> ToolPlaza::toolPlaza;

namespace {

// The barrier's motor is heard whenever the arm moves.
void barrierSound() {
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->PlayBarrierSound();
}

void raise(Animator& arm) {
    arm.setBool("BarierUp", true);
    arm.setBool("BarierDown", false);
    barrierSound();
}

void lower(Animator& arm) {
    arm.setBool("BarierUp", false);
    arm.setBool("BarierDown", true);
    barrierSound();
}

}  // namespace

void ToolPlaza::reflect(ClassBuilder<ToolPlaza>& c) {
    c.staticField("toolPlaza", &ToolPlaza::toolPlaza)
        .field("counterin", &ToolPlaza::counterin)
        .field("counterOut", &ToolPlaza::counterOut)
        .op("payTool", &ToolPlaza::payTool);
}

void ToolPlaza::start() {
    toolPlaza = this;
}

// The barrier of this volume becomes the level's barrier.
void ToolPlaza::captureBarrier() {
    GameManager::gameInstance->anim = gameObject().getComponentInChildren<Animator>();
}

void ToolPlaza::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    GameManager& level = GameManager::gameInstance.require();
    if (gameObject().compareTag("BarrierIn")) {
        if (counterin == 1) {
            captureBarrier();
            counterin = 2;
            if (!level.toolPaid) {
                level.TPlazaPanel->setActive(true);
                return;
            }
            raise(level.anim.require());
        } else if (counterin == 2) {
            captureBarrier();
            lower(level.anim.require());
            counterin = 1;
        }
    } else if (gameObject().compareTag("BarrierOut")) {
        if (counterOut == 1 && level.toolPaid) {
            captureBarrier();
            Log::info(level.anim->gameObject().name());
            raise(level.anim.require());
            counterOut = 2;
        } else if (counterOut == 2) {
            captureBarrier();
            Log::info("down down down");
            lower(level.anim.require());
            counterOut = 1;
        }
    }
}

// The bus waits in the entry volume, in front of the lowered arm, while the panel asks; once it
// has turned back the question is moot, and the panel would only hide the road and the hints.
void ToolPlaza::onTriggerExit(Collider& other) {
    if (!other.compareTag("Player") || !gameObject().compareTag("BarrierIn")) return;
    GameManager& level = GameManager::gameInstance.require();
    if (!level.toolPaid) level.TPlazaPanel->setActive(false);
}

void ToolPlaza::payTool() {
    GameManager& level = GameManager::gameInstance.require();
    level.toolPaid = true;
    raise(level.anim.require());
    level.tollPaid = GameRules::kTollFareCut;
    counterOut = 1;
    Time::setTimeScale(1.0);
    level.TPlazaPanel->setActive(false);
}
