#pragma once

#include "platform/core/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

// A volume past a barrier that lowers the arm behind the bus.
class Signal_arm_down : public corvel::Component {
    CORVEL_COMPONENT(Signal_arm_down)

  public:
    static void reflect(corvel::ClassBuilder<Signal_arm_down>& c);

    corvel::Ref<corvel::GameObject> signal_Arm;  // the arm this volume lowers
    corvel::Ref<corvel::Animator> anim;          // its controller, found at start

    void start() override;
    void onTriggerEnter(corvel::Collider& other) override;
};
