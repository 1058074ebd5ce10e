/*
 * Looks up the arm's animator at start; when a collider tagged "Player" enters the volume, it
 * turns the arm's two flags to the lowered state and plays the barrier sound if a sound handler
 * exists.
 */
#include "level/Signal_arm_down.h"

#include "audio/SoundHandler.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

using namespace corvel;

void Signal_arm_down::reflect(ClassBuilder<Signal_arm_down>& c) {
    c.field("signal_Arm", &Signal_arm_down::signal_Arm).field("anim", &Signal_arm_down::anim);
}

void Signal_arm_down::start() {
    anim = signal_Arm->getComponent<Animator>();
}

void Signal_arm_down::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Log::info("arm down");
    anim->setBool("BarierUp", false);
    anim->setBool("BarierDown", true);
    if (SoundHandler* sound = SoundHandler::SoundInstance.get()) sound->PlayBarrierSound();
}
