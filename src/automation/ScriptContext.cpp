#include "automation/ScriptContext.h"

#include <cmath>
#include <ostream>

#include "automation/ScriptError.h"
#include "platform/core/Engine.h"

namespace corvel {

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
        engine_.runFrame(options_.frameLength);
        if (options_.afterFrame) options_.afterFrame(engine_);
    }
}

std::uint64_t ScriptContext::framesFor(double seconds) const {
    if (seconds <= 0.0) return 0;
    // A hair under a whole frame still counts as that frame: 1 s at 1/60 is 60 frames, not 61.
    return static_cast<std::uint64_t>(std::ceil(seconds / options_.frameLength - 1e-9));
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
    auto it = form.startsQuoted ? conditions_.end() : conditions_.find(form.text);
    if (it == conditions_.end()) throw ScriptError("unknown check " + form.raw);
    return it->second(*this, words);
}

void ScriptContext::logLine(const std::string& line) {
    log_.push_back(line);
    if (!options_.quiet && !logMuted_) out_ << "log: " << line << '\n';
}

std::span<const std::string> ScriptContext::logSinceMark() const {
    return std::span<const std::string>(log_).subspan(markIndex_);
}

}  // namespace corvel
