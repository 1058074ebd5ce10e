#include "automation/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "automation/BuiltinCommands.h"
#include "automation/InputCommands.h"
#include "automation/PlatformCommands.h"
#include "automation/ScriptError.h"
#include "automation/ScriptLexer.h"
#include "automation/TrafficCommand.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "run/GameRun.h"
#include "run/StopSignals.h"

namespace corvel {

ScriptRunner::ScriptRunner(SceneSet scenes, RunOptions options)
    : scenes_(std::move(scenes)), options_(std::move(options)) {
    addBuiltinCommands(*this);
    addBuiltinChecks(*this);
    addPlatformCommands(*this);
    addInputCommands(*this);
    addTrafficCommand(*this);
}

void ScriptRunner::addCommand(std::string word, Command command) {
    forms_.erase(word);
    commands_[std::move(word)] = std::move(command);
}

void ScriptRunner::addCommandForm(const std::string& word, std::string form, Command command) {
    std::shared_ptr<CommandForms>& forms = forms_[word];
    if (!forms) {
        forms = std::make_shared<CommandForms>();
        commands_[word] = [word, table = forms](ScriptContext& context, const ScriptLine& line) {
            std::string names;
            for (const auto& entry : *table) names += (names.empty() ? "" : "|") + entry.first;
            if (line.arguments().empty())
                throw ScriptError("expected " + word + " " + names + " ...");
            const ScriptWord& picked = line.words[1];
            auto it = picked.startsQuoted ? table->end() : table->find(picked.text);
            if (it == table->end())
                throw ScriptError("expected " + word + " " + names + " ..., not " + word + " " +
                                  picked.raw);
            it->second(context, line);
        };
    }
    (*forms)[std::move(form)] = std::move(command);
}

void ScriptRunner::addCondition(std::string form, ConditionParser parser) {
    conditions_[std::move(form)] = std::move(parser);
}

int ScriptRunner::runFile(const std::string& path, std::ostream& out) {
    if (path == "-") return run(std::cin, out);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        out << "error: cannot read the script " << path << '\n';
        return kScriptError;
    }
    return run(file, out);
}

int ScriptRunner::runText(std::string_view script, std::ostream& out) {
    std::istringstream in{std::string(script)};
    return run(in, out);
}

namespace {

// A script is a text file of commands: what is larger, or has a longer line, is something else
// (a device, a binary, a log) and is refused as soon as that shows, not read to its end.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kLargestScript = 16 * 1024 * 1024;

// Reads every line of the script before anything runs; what is wrong with it otherwise (the text
// after "error: "). A UTF-8 byte-order mark that an editor put before the first line is no part
// of it.
std::optional<std::string> readLines(std::istream& in, std::vector<std::string>& lines) {
    std::string line;
    std::size_t total = 0;
    auto lineNumber = [&] { return std::to_string(lines.size() + 1); };
    std::vector<char> chunk(kLongestLine);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        if (count == 0) break;
        total += count;
        if (total > kLargestScript)
            return "the script is over " + std::to_string(kLargestScript / (1024 * 1024)) +
                   " MiB (" + std::to_string(kLargestScript) +
                   " bytes); a script is a text of commands, at most that large";
        for (std::size_t i = 0; i < count; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                lines.push_back(std::move(line));
                line.clear();
                continue;
            }
            if (c == '\0')
                return "line " + lineNumber() + ": a NUL byte; a script is a text of commands";
            line += c;
            if (line.size() > kLongestLine)
                return "line " + lineNumber() + ": the line is over " +
                       std::to_string(kLongestLine) +
                       " bytes long; a script's lines are commands, at most that long";
        }
    }
    if (in.bad()) return "cannot read the script";
    if (!line.empty()) lines.push_back(std::move(line));
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (!lines.empty() && lines.front().starts_with(kByteOrderMark))
        lines.front().erase(0, kByteOrderMark.size());
    return std::nullopt;
}

// Ends a run that cannot go on: the message names the line (none before the first line), the
// log is muted and the engine shut down; nothing after the line runs.
int stopRun(ScriptContext& context, int lineNumber, const std::string& message, std::ostream& out) {
    if (lineNumber > 0) {
        out << "error: line " << lineNumber << ": " << message << '\n';
    } else {
        out << "error: " << message << '\n';
    }
    context.muteLog();
    context.engine().shutdown();
    out.flush();
    return ScriptRunner::kScriptError;
}

}  // namespace

int ScriptRunner::run(std::istream& in, std::ostream& out) {
    std::vector<std::string> lines;
    if (const std::optional<std::string> problem = readLines(in, lines)) {
        out << "error: " << *problem << '\n';
        return kScriptError;
    }
    if (const std::string problem = RunOptions::frameLengthProblem(options_.frameLength);
        !problem.empty()) {
        out << "error: " << problem << '\n';
        return kScriptError;
    }
    if (options_.beforeStart) options_.beforeStart();

    // The log sink outlives the context (the engine may still log while it is torn down), so it
    // reaches the context through a relay that is cut before the context goes.
    struct LogRelay {
        ScriptContext* context = nullptr;
    } relay;
    GameRun game(scenes_, options_);
    lastStorePath_ = game.storePath();
    if (!game.hasStore()) {
        out << "error: cannot make a temporary folder for the preference store\n";
        return kScriptError;
    }
    Engine& engine = game.engine();
    startEmptyCity(engine);
    engine.log().addSink([&relay](const std::string& line) {
        if (relay.context) relay.context->logLine(line);
    });
    ScriptContext context(engine, options_, adapters_, conditions_, out);
    relay.context = &context;
    struct RelayCut {
        LogRelay& relay;
        ~RelayCut() { relay.context = nullptr; }
    } cut{relay};

    int lineNumber = 0;
    try {
        if (std::optional<std::string> failure = startGame(game, context))
            return stopRun(context, 0, *failure, out);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lineNumber = static_cast<int>(i + 1);
            if (const int signal = StopSignals::received())
                throw RunInterrupted{StopSignals::name(signal), StopSignals::exitStatus(signal)};
            if (std::optional<std::string> failure = runLine(context, lineNumber, lines[i]))
                return stopRun(context, lineNumber, *failure, out);
        }
    } catch (const RunInterrupted& stop) {
        // Ended from outside (a stop signal, the window closed): the game ends as when the
        // player quits, so the store is made durable, and the last line says where it stopped.
        engine.shutdown();
        out << "error: " << (lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " : "")
            << "the run was interrupted (" << stop.reason << ")\n";
        out.flush();
        return stop.exitStatus;
    }

    // Quitting flushes the store and destroys the objects; their log lines come before the
    // summary, which is always the last line.
    engine.shutdown();
    // A run whose progress never reached its store ends as a run that did not work, whatever
    // its checks said: its results are lost.
    const Store& store = engine.store();
    if (store.lostChanges())
        out << "error: the progress of this run could not be saved to " << store.path().string()
            << ": " << store.saveProblem() << '\n';
    out << context.passed() << " passed, " << context.failed() << " failed\n";
    out.flush();
    if (store.lostChanges()) return kScriptError;
    return context.failed() > 0 ? kCheckFailed : kAllPassed;
}

std::optional<std::string> ScriptRunner::startGame(GameRun& game, ScriptContext& context) {
    try {
        game.open();
    } catch (const std::exception& failure) {
        return std::string("the scenes could not be registered: ") + failure.what();
    }
    if (game.startScene().empty()) return std::nullopt;
    // The start scene loads as the script's load command loads a scene.
    ScriptLine start{0, {}};
    ScriptWord load;
    load.text = load.raw = "load";
    ScriptWord scene;
    scene.text = scene.raw = game.startScene();
    start.words = {load, scene};
    try {
        commands_.at("load")(context, start);
    } catch (const std::exception& failure) {
        return "the start scene " + game.startScene() + " could not be loaded: " + failure.what();
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::runLine(ScriptContext& context, int lineNumber,
                                                 const std::string& text) {
    try {
        ScriptLine line{lineNumber, ScriptLexer::split(text)};
        if (line.words.empty()) return std::nullopt;
        const ScriptWord& word = line.words.front();
        auto command = word.startsQuoted ? commands_.end() : commands_.find(word.text);
        if (command == commands_.end()) throw ScriptError("unknown command " + word.raw);
        command->second(context, line);
    } catch (const std::exception& failure) {
        // A ScriptError is the script's mistake; anything else reaching here is the runner's
        // (game code reports its own failures through the log), and the run cannot be trusted
        // after either.
        return std::string(failure.what());
    }
    return std::nullopt;
}

}  // namespace corvel
