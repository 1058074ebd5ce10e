#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "automation/ScriptRunner.h"

// What a script run printed, line by line, and how it ended.
struct RunResult {
    int exitCode = -1;
    std::vector<std::string> lines;
};

// Runs a script text on the runner and collects its output.
inline RunResult runCollecting(corvel::ScriptRunner& runner, const std::string& script) {
    std::ostringstream out;
    RunResult result;
    result.exitCode = runner.runText(script, out);
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) result.lines.push_back(line);
    return result;
}
