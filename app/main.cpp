// corvelbus: the game (play) and its headless automation runner (run SCRIPT).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "automation/DriveToCommand.h"
#include "automation/GameSceneSet.h"
#include "automation/RunOptions.h"
#include "automation/ScriptRunner.h"

namespace {

// Reads the game's data folder; a file that is missing or malformed is reported, naming the file
// and the entry, and the program stops before anything runs.
std::optional<corvel::GameContent> loadContent(const std::filesystem::path& dir,
                                               std::ostream& out) {
    try {
        return corvel::loadGameContent(dir);
    } catch (const std::exception& failure) {
        out << "error: the game data cannot be used: " << failure.what() << '\n';
        return std::nullopt;
    }
}

// The commands of a script, for corvelbus run --help.
constexpr const char* kScriptCommands = R"(Script commands (one a line, # starts a comment):
  load SCENE | frames N | wait SECONDS | until CONDITION [timeout SECONDS]
  call Class.operation [ARG] | click PATH | type PATH "TEXT"
  drive throttle T brake B steer S for SECONDS | drive to PATH [timeout SECONDS] | teleport PATH
  ads ready KIND NETWORK on|off | ads complete | ads skip
  pointer down PATH    press the primary pointer on the UI element at PATH (its pointer events
                       fire; the button is held)
  pointer up           release it (a release on the pressed button clicks it)
  pointer move DX DY   move the pointer DX right, DY up (pixels of the 1920x1080 reference
                       canvas): the next frame's "Mouse X"/"Mouse Y"; a drag while pressed
  touch down PATH | touch move DX DY | touch up    the same with one finger
  scroll AMOUNT        the scroll-wheel axis for the next frame
  store set KEY int|float|string VALUE | store delete KEY | store clear | store get KEY
  store dump | store flush
  expect scene|count|visible|hidden|text|value|above|below|interactable|notinteractable|
         store|log|nolog|logcount ... | mark | print PATH)";

// The first level, played by the autopilot: the game's demo drive until there is a window.
constexpr const char* kDemoDrive = R"(store set CurrentLevel int 0
store set CurrentBus int 0
store set isfirstgame int 1
load GameScene
wait 15.5
call GameManager.ok
click GameManager.mainStartBtn
drive to "BusStop1"
call GameManager.doorOpen
until value GameManager.totalPas 3 timeout 30
drive to "Arrival 1"
wait 12.5
expect visible "gameComPanel"
print GameManager.rewardText
)";

int play(const std::filesystem::path& dataDir) {
    std::optional<corvel::GameContent> content = loadContent(dataDir, std::cerr);
    if (!content) return 1;
    std::cout << "corvelbus play: there is no window front end yet, so the game cannot be played "
                 "here.\n"
                 "  The levels exist ("
              << content->data->levels.size() << " levels and " << content->data->buses.size()
              << " buses, in GameScene, GameScene1 and GameScene2), and\n"
                 "  corvelbus run SCRIPT plays them headless. The main menu is not built yet.\n"
                 "  Meanwhile, here is the first level driven by the autopilot, headless, on a "
                 "throwaway save:\n";
    corvel::RunOptions options;
    options.dataDir = dataDir;
    corvel::ScriptRunner runner(corvel::gameSceneSet(std::move(*content)), options);
    corvel::addDriveToCommand(runner);
    return runner.runText(kDemoDrive, std::cout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Corvel Bus: drive a bus through its levels, picking up passengers on the way.",
                 "corvelbus"};
    app.set_version_flag("--version", std::string("corvelbus ") + CORVELBUS_VERSION);
    app.require_subcommand(1);

    CLI::App* run =
        app.add_subcommand("run", "Play the game headless, driven by an automation script");
    std::string script;
    std::string storePath;
    std::string dataDir;
    corvel::RunOptions options;
    run->add_option("SCRIPT", script, "The script to run, or - for standard input")->required();
    run->add_option("--store", storePath,
                    "The preference store file (created if missing); default: a temporary one, "
                    "deleted afterwards");
    run->add_option("--data", dataDir, "The game data folder (default: the installed one)")
        ->check(CLI::ExistingDirectory);
    run->add_option("--dt", options.frameLength,
                    "The length of one frame in seconds (default 1/60)")
        ->check(CLI::Validator(
            [](std::string& text) {
                // A frame of no time (or negative time) would never advance the game.
                char* end = nullptr;
                const double seconds = std::strtod(text.c_str(), &end);
                if (end == text.c_str() || *end != '\0' || !(seconds > 0.0))
                    return std::string("takes a frame length of more than 0 seconds, not " + text);
                return std::string();
            },
            "SECONDS"));
    run->add_option("--seed", options.seed, "The seed of the game's random numbers (default 1)");
    run->add_flag("--quiet", options.quiet, "Print only failures and the summary, not the log");
    run->footer(kScriptCommands);

    CLI::App* playCommand = app.add_subcommand("play", "Play the game");
    std::string playDataDir;
    playCommand
        ->add_option("--data", playDataDir, "The game data folder (default: the installed one)")
        ->check(CLI::ExistingDirectory);
    playCommand->allow_extras();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        // Help and version exit 0; a command line that cannot be used is a run that cannot start.
        return app.exit(failure) == 0 ? 0 : corvel::ScriptRunner::kScriptError;
    }

    if (*run) {
        if (!storePath.empty()) options.storePath = storePath;
        if (!dataDir.empty()) options.dataDir = dataDir;
        std::optional<corvel::GameContent> content = loadContent(options.dataDir, std::cout);
        if (!content) return corvel::ScriptRunner::kScriptError;
        corvel::ScriptRunner runner(corvel::gameSceneSet(std::move(*content)), options);
        corvel::addDriveToCommand(runner);
        return runner.runFile(script, std::cout);
    }
    return play(playDataDir.empty() ? corvel::RunOptions::defaultDataDir()
                                    : std::filesystem::path(playDataDir));
}
