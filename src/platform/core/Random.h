#pragma once

namespace corvel {

// Seedable random numbers of the current engine (the seed comes with the run, so runs repeat).
class Random {
  public:
    // A whole number from minInclusive up to, but not including, maxExclusive.
    static int range(int minInclusive, int maxExclusive);
    // A number from 0 to 1.
    static float value();
};

}  // namespace corvel
