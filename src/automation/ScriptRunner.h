#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/ScriptContext.h"
#include "automation/ValueAdapters.h"
#include "run/RunOptions.h"
#include "run/SceneSet.h"

namespace corvel {

class GameRun;

// Plays the game headless, driven by a script (corvelbus run): one game run (GameRun) per run, the
// scenes of the scene set, frames as fast as the machine allows. Prints the game's log as "log:
// TEXT", each failed check as "FAIL line N: ...", a script that cannot be run as "error: line N:
// ...", and after the last command "N passed, M failed".
class ScriptRunner {
  public:
    // Exit codes of a run.
    static constexpr int kAllPassed = 0;
    static constexpr int kCheckFailed = 1;
    static constexpr int kScriptError = 2;

    explicit ScriptRunner(SceneSet scenes, RunOptions options = {});

    // Adds or replaces the command started by word; later features plug in their commands here.
    // Any forms the word had are dropped.
    void addCommand(std::string word, Command command);
    // Adds or replaces one form of a command whose first argument picks the form ("drive
    // throttle ...", "drive to ..."); the form's command sees the whole line. Forms of one word
    // can come from different places: runner.addCommandForm("drive", "to", driveTo).
    void addCommandForm(const std::string& word, std::string form, Command command);
    // Adds or replaces a check form, usable after expect and until.
    void addCondition(std::string form, ConditionParser parser);
    // The readers behind path comparisons and the engine.* paths.
    ValueAdapters& adapters() { return adapters_; }
    const RunOptions& options() const { return options_; }

    // Runs the script file at path ("-" for standard input); returns the exit code.
    int runFile(const std::string& path, std::ostream& out);
    // Runs a script read from in.
    int run(std::istream& in, std::ostream& out);
    // Runs a script given as text.
    int runText(std::string_view script, std::ostream& out);

    // The preference store file the last run used (a deleted temporary one without --store).
    const std::filesystem::path& lastStorePath() const { return lastStorePath_; }

  private:
    // Opens the run's game and loads its start scene; the reason when it cannot.
    std::optional<std::string> startGame(GameRun& game, ScriptContext& context);
    // Runs one line of the script; the reason when the run cannot go on after it.
    std::optional<std::string> runLine(ScriptContext& context, int lineNumber,
                                       const std::string& text);

    SceneSet scenes_;
    RunOptions options_;
    ValueAdapters adapters_;
    // The forms of one command word, shared with the command that dispatches to them.
    using CommandForms = std::map<std::string, Command, std::less<>>;

    std::map<std::string, Command, std::less<>> commands_;
    std::map<std::string, std::shared_ptr<CommandForms>, std::less<>> forms_;
    std::map<std::string, ConditionParser, std::less<>> conditions_;
    std::filesystem::path lastStorePath_;
};

}  // namespace corvel
