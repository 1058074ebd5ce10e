#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "automation/CheckResult.h"
#include "automation/PathResolver.h"
#include "automation/ScriptLine.h"
#include "run/RunOptions.h"

namespace corvel {

class Engine;
class ScriptContext;

// A check that can be evaluated again and again (expect evaluates it once, until every frame).
using Condition = std::function<CheckResult()>;
// Reads the words of a check form (an expect line without the word expect, its form word first)
// into a Condition; raises a ScriptError when the words are malformed.
using ConditionParser = std::function<Condition(ScriptContext&, std::span<const ScriptWord>)>;
// Runs one command line.
using Command = std::function<void(ScriptContext&, const ScriptLine&)>;

// What a command sees of the run: the engine, the options, the paths, the log since the last
// mark, the check counts, and the output.
class ScriptContext {
  public:
    ScriptContext(Engine& engine, const RunOptions& options, const ValueAdapters& adapters,
                  const std::map<std::string, ConditionParser, std::less<>>& conditions,
                  std::ostream& out);

    Engine& engine() const { return engine_; }
    const RunOptions& options() const { return options_; }
    const PathResolver& paths() const { return paths_; }

    // Runs frames of the run's frame length; raises RunInterrupted after the frame in which a
    // stop signal came.
    void runFrames(std::uint64_t count);
    // How many frames make up seconds of unscaled time (rounded up).
    std::uint64_t framesFor(double seconds) const;

    // Prints one line of output that the script asked for (print, store get).
    void print(const std::string& line);
    // Counts a check; prints "FAIL line N: ..." when it does not hold.
    void record(int line, const CheckResult& result);
    // Counts a failed step that is not a check (a click on a button that does not exist).
    void fail(int line, const std::string& message);
    int passed() const { return passed_; }
    int failed() const { return failed_; }

    // The check form named by words[0], read from words; a ScriptError for an unknown form.
    Condition condition(std::span<const ScriptWord> words);

    // A game log line as it is written: counted for the log checks, printed unless quiet.
    void logLine(const std::string& line);
    // How many lines exactly equal to line were written since the last mark (or the start).
    std::size_t logCountSinceMark(const std::string& line) const;
    // Starts a new window for the log checks; the lines before it are out of their reach and
    // forgotten, so a long run keeps no more than one window's distinct lines.
    void mark() { logSinceMark_.clear(); }
    // Stops printing the log (once the run has ended with an error).
    void muteLog() { logMuted_ = true; }

  private:
    Engine& engine_;
    const RunOptions& options_;
    PathResolver paths_;
    const std::map<std::string, ConditionParser, std::less<>>& conditions_;
    std::ostream& out_;
    std::unordered_map<std::string, std::size_t> logSinceMark_;  // each distinct line, counted
    bool logMuted_ = false;
    std::uint64_t framesRun_ = 0;
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace corvel
