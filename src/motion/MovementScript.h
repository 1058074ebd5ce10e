#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

// Carries its object back and forth between two points, a fixed distance every frame. The pace
// follows the frame rate and ignores the time scale, so a shuttling prop keeps moving in a pause.
class MovementScript : public corvel::Component {
    CORVEL_COMPONENT(MovementScript)

  public:
    static void reflect(corvel::ClassBuilder<MovementScript>& c);

    corvel::Ref<corvel::Transform> StartPoint;  // one end of the path
    corvel::Ref<corvel::Transform> EndPoint;    // the other end
    float speed = 0.05f;                        // world units per frame

    void start() override;
    void update() override;

  private:
    corvel::Ref<corvel::Transform> curdest;  // the end currently headed for
};
