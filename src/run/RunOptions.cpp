/*
 * Supplies the default data folder and the range check on the frame length.
 */
#include "run/RunOptions.h"

#include "platform/core/NumberText.h"

#ifndef CORVEL_DATA_DIR
// Without a build-time definition the path is relative to the working directory.
#define CORVEL_DATA_DIR "data"
#endif

namespace corvel {

std::filesystem::path RunOptions::defaultDataDir() {
    return CORVEL_DATA_DIR;
}

std::string RunOptions::frameLengthProblem(double seconds) {
    // NaN fails both comparisons, so it is reported as well.
    if (seconds >= kShortestFrame && seconds <= kLongestFrame) return {};
    return "the frame length must be from " + floatText(kShortestFrame) + " to " +
           floatText(kLongestFrame) + " seconds, not " + floatText(seconds);
}

}  // namespace corvel
