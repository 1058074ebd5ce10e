#pragma once

#include <string>

namespace corvel {

// The outcome of one check: whether it holds, and for the FAIL line what it looked at, what it
// expected and what it found.
struct CheckResult {
    bool holds = false;
    std::string subject;
    std::string expected;
    std::string found;

    // "SUBJECT: expected EXPECTED, found FOUND"
    std::string describe() const { return subject + ": expected " + expected + ", found " + found; }
};

}  // namespace corvel
