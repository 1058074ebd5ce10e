#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace corvel {

// The driving camera: by default it keeps behind and above its target (the bus in play unless a
// target is set), looking at it, easing after it so turns feel smooth; it can also sit in the
// driver's seat or look on from high behind. It starts in place, and jumps back into place when
// its target does (a bus put back on the road): easing across the map would show the player
// nowhere. Outside the bus it never stands inside a wall: a solid collider between the bus and
// where the camera would be pulls it in front of that collider.
class FollowCamera : public Component {
    CORVEL_COMPONENT(FollowCamera)

  public:
    static void reflect(ClassBuilder<FollowCamera>& c);

    // Where the bus is looked at from.
    enum class View { Follow, Cab, High };

    Ref<Transform> target;
    View view = View::Follow;
    Vector3 offset{0.0f, 5.5f, -13.0f};       // the follow view, in the target's frame
    Vector3 highOffset{0.0f, 13.0f, -26.0f};  // the high view, in the target's frame
    float lookHeight = 1.5f;
    float stiffness = 4.0f;  // how fast it catches up, per second
    // Farther than this from its place (in metres), it is put there at once.
    float snapDistance = 40.0f;
    // How far in front of a wall it stays when pulled in (metres): more than the near plane.
    float wallMargin = 0.6f;

    // The transform it looks at now: its target, or else the active player vehicle's; nullptr
    // when there is neither.
    Transform* followed() const;
    // The view it stood in at its last placing (a view just chosen takes over at the next one).
    View placedView() const { return placedView_; }
    // The next view, in the order follow, cab, high.
    void nextView();
    // The driver's eye in the frame of a bus whose body is size (width, height, length) with its
    // bottom on the bus's origin: on the left, behind the windscreen, at head height.
    static Vector3 cabSeat(const Vector3& size);

    void onEnable() override { placed_ = false; }
    void lateUpdate() override;

  private:
    bool placed_ = false;  // in place since it was shown
    View placedView_ = View::Follow;
};

}  // namespace corvel
