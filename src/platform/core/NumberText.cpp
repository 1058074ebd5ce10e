/*
 * Formats numbers as short plain text and rounds halves to even; floatText rounds first, then
 * picks how many decimals to print.
 */
#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace corvel {

std::string intText(long long value) {
    return std::to_string(value);
}

std::string floatText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0) return "0";
    // Seven significant digits, then plain positional notation without trailing zeros.
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.6e", value);
    const double significant = std::strtod(rounded, nullptr);
    // The exponent is taken after rounding, which can add a digit: 9999999.6 becomes 1.000000e+07,
    // so exponent 7 and no decimals.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(significant))));
    const int decimals = exponent >= 6 ? 0 : 6 - exponent;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, significant);
    std::string result = text;
    // Only decimals are trimmed: 24.40000 becomes 24.4, while 1000000 has no point and keeps its
    // zeros.
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    if (result == "-0") result = "0";
    return result;
}

long long roundHalfEven(double value) {
    // floor also works below zero: -2.5 gives -3 and 0.5, and the odd -3 moves up to -2.
    const double floorValue = std::floor(value);
    const double fraction = value - floorValue;
    long long whole = static_cast<long long>(floorValue);
    if (fraction > 0.5) return whole + 1;
    if (fraction < 0.5) return whole;
    return (whole % 2 == 0) ? whole : whole + 1;
}

}  // namespace corvel
