#include "automation/ScriptWord.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace corvel {

namespace {

// Plain decimal only: an optional minus, digits, and an optional fraction. No exponents, no hex,
// no leading plus, so "1e3" or "0x10" in a script is a mistake rather than a surprise.
bool isPlainDecimal(const std::string& text, bool allowFraction) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (digits == 0) return false;
    if (allowFraction && i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fraction = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++fraction;
        if (fraction == 0) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<double> ScriptWord::number() const {
    if (startsQuoted || !isPlainDecimal(text, true)) return std::nullopt;
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> ScriptWord::integer() const {
    if (startsQuoted || !isPlainDecimal(text, false)) return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return std::nullopt;
    return value;
}

}  // namespace corvel
