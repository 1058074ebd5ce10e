/*
 * Steps the engine for script commands and keeps the run's tallies: frames run, checks passed and
 * failed, and log lines counted since the last mark. A command turns seconds into a frame count
 * with framesFor and hands it to runFrames. A check that does not hold is printed and counted
 * while the script goes on, whereas a malformed check, a spent frame limit or a stop signal leaves
 * as an exception.
 */
#include "automation/ScriptContext.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "automation/ScriptError.h"
#include "platform/core/Engine.h"
#include "run/StopSignals.h"

namespace corvel {

// The engine, options, conditions and output stream are kept as references, so they must outlive
// the context.
ScriptContext::ScriptContext(Engine& engine, const RunOptions& options,
                             const ValueAdapters& adapters,
                             const std::map<std::string, ConditionParser, std::less<>>& conditions,
                             std::ostream& out)
    : engine_(engine),
      options_(options),
      paths_(engine, adapters),
      conditions_(conditions),
      out_(out) {}

void ScriptContext::runFrames(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) {
        // framesRun_ adds up over the whole run, not per call, and is tested before the frame:
        // with a limit of 100, frame 100 still runs and the next one throws.
        if (options_.frameLimit && framesRun_ >= *options_.frameLimit)
            throw ScriptError("the run went past its limit of " +
                              std::to_string(*options_.frameLimit) + " frames");
        engine_.runFrame(options_.frameLength);
        ++framesRun_;
        if (options_.afterFrame) options_.afterFrame(engine_);
        // A stop signal ends the run between two frames, however long the command.
        if (const int signal = StopSignals::received())
            throw RunInterrupted{StopSignals::name(signal), StopSignals::exitStatus(signal)};
    }
}

std::uint64_t ScriptContext::framesFor(double seconds) const {
    // Written as a negation so that NaN gives 0 frames too, as zero and negative times do.
    if (!(seconds > 0.0)) return 0;
    // A hair under a whole frame still counts as that frame: 1 s at 1/60 is 60 frames, not 61.
    const double frames = std::ceil(seconds / options_.frameLength - 1e-9);
    // A time longer than a frame count can hold lasts as long as one can (it saturates).
    constexpr double kFrameCountEnd = 18446744073709551616.0;  // 2^64
    // Converting a double of 2^64 or more to a 64-bit integer is undefined, so such values must be
    // caught before the cast.
    if (!(frames < kFrameCountEnd)) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(frames);
}

void ScriptContext::print(const std::string& line) {
    out_ << line << '\n';
}

void ScriptContext::record(int line, const CheckResult& result) {
    if (result.holds) {
        ++passed_;
        return;
    }
    fail(line, result.describe());
}

void ScriptContext::fail(int line, const std::string& message) {
    ++failed_;
    out_ << "FAIL line " << line << ": " << message << '\n';
}

Condition ScriptContext::condition(std::span<const ScriptWord> words) {
    if (words.empty()) throw ScriptError("a check is missing");
    const ScriptWord& form = words.front();
    // A quoted first word never names a check form, even when its text matches one.
    auto it = form.startsQuoted ? conditions_.end() : conditions_.find(form.text);
    if (it == conditions_.end()) throw ScriptError("unknown check " + form.raw);
    return it->second(*this, words);
}

void ScriptContext::logLine(const std::string& line) {
    // Counting comes before the print test, so log checks give the same answer in a quiet run.
    ++logSinceMark_[line];
    if (!options_.quiet && !logMuted_) out_ << "log: " << line << '\n';
}

std::size_t ScriptContext::logCountSinceMark(const std::string& line) const {
    const auto it = logSinceMark_.find(line);
    return it == logSinceMark_.end() ? 0 : it->second;
}

}  // namespace corvel
