/*
 * Counts each log line, keeps and echoes it when asked, then hands it to every sink in turn.
 */
#include "platform/core/Logger.h"

#include <cstdio>

namespace corvel {

void Logger::info(const std::string& line) {
    ++written_;
    if (keep_) lines_.push_back(line);
    if (echo_) std::printf("%s\n", line.c_str());
    for (const Sink& sink : sinks_) sink(line);
}

void Logger::error(const std::string& message) {
    info("error: " + message);
}

}  // namespace corvel
