#pragma once

#include "platform/core/Component.h"
#include "platform/input/PointerHandler.h"

// A user-interface area over which a press or a drag turns the orbit cameras: the player is
// "rotating" from a press inside any such area until the pointer is released, leaves it, drops or
// ends its drag, or the area itself goes (a scene unloaded under a held finger).
class rotateArea : public corvel::Component, public corvel::PointerHandler {
    CORVEL_COMPONENT(rotateArea)

  public:
    static void reflect(corvel::ClassBuilder<rotateArea>& c);

    // Shared by every touch area and read by every orbit camera.
    inline static bool isRotating = false;

    void onPointerDown(const corvel::PointerEvent& event) override;
    void onDrag(const corvel::PointerEvent& event) override;
    void onPointerUp(const corvel::PointerEvent& event) override;
    void onPointerExit(const corvel::PointerEvent& event) override;
    void onDrop(const corvel::PointerEvent& event) override;
    void onEndDrag(const corvel::PointerEvent& event) override;
    void onDisable() override;

  private:
    void release();
    bool holding_ = false;  // this area took the press that is turning the cameras
};
