#pragma once

#include <algorithm>
#include <cmath>

namespace corvel::window {

// How far the panels' round shapes may stray from the true circle, in pixels: less than the
// anti-aliased rim shows, even on a circle's outline.
inline constexpr float kRoundError = 0.3f;

// The segments a circle of radius pixels is drawn with so that its polygon strays at most
// kRoundError from it: an even number, 8 at least, 512 at most. A large circle keeps its
// smoothness and a small one is not cut finer than the eye can tell.
inline int circleSegments(float radius) {
    if (!(radius > kRoundError)) return 8;
    // A chord of n segments lies radius * (1 - cos(pi / n)) inside the circle at its middle.
    const float n = std::ceil(3.14159265f / std::acos(1.0f - kRoundError / radius));
    int segments = static_cast<int>(std::min(n, 512.0f));
    segments += segments & 1;
    return std::clamp(segments, 8, 512);
}

}  // namespace corvel::window
