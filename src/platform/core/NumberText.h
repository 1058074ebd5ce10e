#pragma once

#include <string>

namespace corvel {

// Integers as the game's texts show them: plain decimal, a minus sign when negative.
std::string intText(long long value);
// Numbers as the game's texts show them: at most seven significant digits, no trailing zeros,
// a '.' as the decimal point ("24.4", "48.8", "20").
std::string floatText(double value);
// Rounding to whole coins: halves go to the even neighbour (48.5 -> 48, 49.5 -> 50).
long long roundHalfEven(double value);

}  // namespace corvel
