#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

// A volume of the toll plaza: an entry volume (tagged "BarrierIn") asks for the toll and lowers
// its barrier on the next pass; an exit volume (tagged "BarrierOut") raises its barrier for a
// bus that has paid and lowers it on the next pass.
class ToolPlaza : public corvel::Component {
    CORVEL_COMPONENT(ToolPlaza)

  public:
    static void reflect(corvel::ClassBuilder<ToolPlaza>& c);

    // The plaza volume the payments address: the one that started last.
    static corvel::Ref<ToolPlaza> toolPlaza;
    int counterin = 1;   // entry volume: 1 armed, 2 entered once
    int counterOut = 1;  // exit volume: 1 armed, 2 raised for the bus

    void start() override;
    void onTriggerEnter(corvel::Collider& other) override;
    // A bus that backs out of the entry volume unpaid takes the toll panel away with it.
    void onTriggerExit(corvel::Collider& other) override;
    // Marks the toll paid and raises the captured barrier.
    void payTool();

  private:
    void captureBarrier();
};
