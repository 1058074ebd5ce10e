#pragma once

#include <stdexcept>
#include <string>

namespace corvel {

// A script that cannot be run as written: an unknown command, a malformed line, an unknown path
// or operation. The runner reports it as "error: line N: ..." and runs nothing after that line.
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace corvel
