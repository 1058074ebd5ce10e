#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace corvel {

// A point of view. The scene is seen through the shown camera of the highest depth; among shown
// cameras of the same depth, the one shown last. The gameplay scenes switch views by showing and
// hiding camera objects: the opening cutscene's camera (depth 1), the driving camera (0), the
// door camera while passengers board (1, the driving camera hidden), the arrival camera (2).
class Camera : public Component {
    CORVEL_COMPONENT(Camera)

  public:
    Camera() = default;
    explicit Camera(int drawOrder) : depth(drawOrder) {}
    static void reflect(ClassBuilder<Camera>& c) {
        c.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
    }

    float fieldOfView = 60.0f;  // vertical, in degrees
    int depth = 0;

    void onEnable() override { shownOrder_ = ++shownCount_; }
    // Grows each time a camera is shown: the larger, the more recently shown.
    std::uint64_t shownOrder() const { return shownOrder_; }

  private:
    inline static std::uint64_t shownCount_ = 0;
    std::uint64_t shownOrder_ = 0;
};

}  // namespace corvel
