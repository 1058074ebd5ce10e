#pragma once

#include <string>

namespace corvel {

// The current engine's log, as game code writes to it.
class Log {
  public:
    static void info(const std::string& line);
    static void error(const std::string& message);
};

}  // namespace corvel
