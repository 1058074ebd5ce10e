#pragma once

#include <optional>

#include "platform/core/Math.h"

namespace corvel {

// What a manual reset puts a vehicle back onto: the lanes of a scene's roads. A component of the
// scene offers it (the road network); the vehicle controller finds it when the driver resets.
class LaneFinder {
  public:
    // A place on a lane, and the way traffic runs there.
    struct Placement {
        Vector3 position{0.0f};
        Vector3 forward{0.0f, 0.0f, 1.0f};
    };
    // The lane nearest a point, or nothing when there are no roads.
    virtual std::optional<Placement> nearestLane(const Vector3& point) const = 0;

  protected:
    LaneFinder() = default;
    LaneFinder(const LaneFinder&) = default;
    LaneFinder& operator=(const LaneFinder&) = default;
    ~LaneFinder() = default;
};

}  // namespace corvel
