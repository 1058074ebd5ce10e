#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace corvel {

// The engine's log: plain text lines passed to sinks as they are written (the runner prints them,
// the window echoes them to stdout). It keeps no lines unless asked to: a long run writes tens of
// kilobytes a level, and only tests read them back.
class Logger {
  public:
    using Sink = std::function<void(const std::string&)>;

    // A diagnostic line, exactly as given.
    void info(const std::string& line);
    // An error line: "error: " followed by the message.
    void error(const std::string& message);

    // Every line written since keeping was switched on.
    const std::vector<std::string>& lines() const { return lines_; }
    std::size_t size() const { return written_; }
    void setKeepLines(bool keep) { keep_ = keep; }
    // Whether loggers made from now on keep their lines (tests switch it on for the whole
    // process, so that every engine they make can be read back).
    static void setKeepLinesByDefault(bool keep) { keepByDefault_ = keep; }
    // Echo every line to standard output.
    void setEchoStdout(bool echo) { echo_ = echo; }
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    std::vector<Sink> sinks_;
    std::size_t written_ = 0;
    static inline bool keepByDefault_ = false;
    bool keep_ = keepByDefault_;
    bool echo_ = false;
};

}  // namespace corvel
