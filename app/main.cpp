// corvelbus: the game (play) and its headless automation runner (run SCRIPT).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "automation/DriveToCommand.h"
#include "automation/ScriptRunner.h"
#include "run/GameSceneSet.h"
#include "run/RunOptions.h"
#include "run/StopSignals.h"
#include "window/PlayLoop.h"
#include "window/WindowCommands.h"
#include "window/WindowFrontEnd.h"

namespace {

// Reads the game's data folder; a file that is missing or malformed is reported, naming the file
// and the entry, and the program stops before anything runs.
std::optional<corvel::GameContent> loadContent(const std::filesystem::path& dir,
                                               std::ostream& out) {
    try {
        // A `std::exception` thrown while loading becomes a printed message and an empty optional,
        // so each caller picks its own exit code: `run` answers with the script error code, `play`
        // with 1.
        return corvel::loadGameContent(dir);
    } catch (const std::exception& failure) {
        // `out` is the caller's choice: `run` passes standard output, where its script report also
        // goes, and `play` passes standard error.
        out << "error: the game data cannot be used: " << failure.what() << '\n';
        return std::nullopt;
    }
}

// The commands of a script, for corvelbus run --help.
constexpr const char* kScriptCommands = R"(Script commands (one a line, # starts a comment):
  load SCENE | frames N | wait SECONDS | until CONDITION [timeout SECONDS]
  call Class.operation [ARG] | click PATH | type PATH "TEXT"
  slide PATH VALUE     move the slider at PATH to VALUE, as a drag of its handle would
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
  traffic off|on|DENSITY    the city's traffic for the rest of the run: off (the empty city,
                       where every run starts), on (each level's own), or a density from 0
                       to 100 scaling it
  screenshot FILE      with --window: write the current frame as a PNG file
  mouse click PATH     with --window: an SDL mouse click at the centre of the widget's rect
  finger down|move ID X Y|PATH|control NAME [DEGREES]    with --window: SDL finger ID down or
                       moving at X Y (fractions of the screen), at a widget's centre, or on an
                       on-screen control: wheel (DEGREES round its rim from the top), throttle,
                       brake, left, right; finger up ID lifts it where it was
  pad press BUTTON | pad axis AXIS VALUE    with --window: a game controller's button pressed
                       and released, or a stick (-1 .. 1) or trigger (0 .. 1) at VALUE, by SDL's
                       names (a, b, x, y, start, back, leftshoulder, dpup, ...; leftx,
                       righttrigger)
  expect scene|count|visible|hidden|text|value|above|below|interactable|notinteractable|
         store|log|nolog|logcount ... | mark | print PATH
  expect pixels PATH|X Y W H colour R G B [within D]    with --window: the region's mean colour
  expect pixels PATH|X Y W H differ FILE above SHARE    with --window: the share of it changed
                       since the screenshot FILE (X Y W H: fractions of the screen))";

// A window size written WxH ("1280x720"), within what a screen can hold.
bool parseSize(const std::string& text, int& width, int& height) {
    // The results are read into locals first, so a text that is refused leaves the caller's width
    // and height as they were.
    int w = 0, h = 0;
    char x = 0;
    char rest = 0;
    // The fourth conversion is there to catch trailing text, so exactly three must succeed.
    // "1280x720" fills w, x and h and gives 3; "1280x720p" also fills rest and gives 4; "1280"
    // stops after w and gives 1. The separator may be x or X, and both bounds are inclusive:
    // 160x90 passes, 159x90 does not.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w < 160 || h < 90 || w > 16384 || h > 16384)
        return false;
    width = w;
    height = h;
    return true;
}

// CLI11 takes an empty string from a validator as acceptance and anything else as the error text.
// The check runs during parsing, which is why `main` can later call `parseSize` on the same text
// without looking at its result.
CLI::Validator sizeValidator() {
    return CLI::Validator(
        [](std::string& text) {
            // These two are thrown away: the validator only judges the text, and `main` parses it
            // again once it knows which options struct to fill.
            int w = 0, h = 0;
            if (!parseSize(text, w, h))
                return std::string("takes WxH, from 160x90 to 16384x16384, not " + text);
            return std::string();
        },
        "WxH");
}

}  // namespace

// The work falls into three steps: declare both subcommands with the variables they fill, parse,
// then run the chosen one. Options are bound to locals by reference, so those locals must stay
// alive and in place until `app.parse` has returned.
int main(int argc, char** argv) {
    CLI::App app{"Corvel Bus: drive a bus through its levels, picking up passengers on the way.",
                 "corvelbus"};
    app.set_version_flag("--version", std::string("corvelbus ") + CORVELBUS_VERSION);
    // Exactly one subcommand must be given. The code after parsing relies on this: whatever is not
    // `run` is `play`.
    app.require_subcommand(1);

    CLI::App* run =
        app.add_subcommand("run", "Play the game headless, driven by an automation script");
    // An empty string stands for "not given" in the text options here; after parsing, only
    // non-empty ones replace the defaults held in `options`.
    std::string script;
    std::string storePath;
    std::string dataDir;
    corvel::RunOptions options;
    run->add_option("SCRIPT", script, "The script to run, or - for standard input")->required();
    run->add_option("--store", storePath,
                    "The preference store file (created if missing); default: a temporary one, "
                    "deleted afterwards");
    // The parser checks only that the folder exists; whether its files can be used is found out
    // later by `loadContent`.
    run->add_option("--data", dataDir, "The game data folder (default: the installed one)")
        ->check(CLI::ExistingDirectory);
    // This is written straight into `options`, so without the flag the struct's own default stays.
    run->add_option("--dt", options.frameLength,
                    "The length of one frame in seconds (default 1/60)")
        ->check(CLI::Validator(
            [](std::string& text) {
                // A frame too short makes the frame counts of waits explode; one too long is no
                // game's frame.
                char* end = nullptr;
                // `strtod` leaves `end` at the first character it could not use. "0.02" ends at
                // the terminator and goes on to the range check; "1/60" stops at the slash and is
                // refused, so the length has to be written as a decimal; "abc" leaves `end` at the
                // start.
                const double seconds = std::strtod(text.c_str(), &end);
                if (end == text.c_str() || *end != '\0' ||
                    !corvel::RunOptions::frameLengthProblem(seconds).empty())
                    return "takes a frame length from 0.001 to 1 seconds, not " + text;
                return std::string();
            },
            "SECONDS"));
    run->add_option("--seed", options.seed, "The seed of the game's random numbers (default 1)");
    run->add_flag("--quiet", options.quiet, "Print only failures and the summary, not the log");
    bool withWindow = false;
    run->add_flag("--window", withWindow,
                  "Draw every frame in a window (or off-screen), for screenshot, mouse click and "
                  "expect pixels");
    // Read only when `--window` is given as well; a headless run leaves it unused.
    std::string runSize;
    run->add_option("--size", runSize,
                    "With --window: the window's size in pixels, WxH (default 1280x720)")
        ->check(sizeValidator());
    run->footer(kScriptCommands);

    CLI::App* playCommand = app.add_subcommand("play", "Play the game in a window");
    std::string playDataDir;
    std::string playStorePath;
    std::string playSize;
    corvel::window::PlayOptions playOptions;
    playCommand
        ->add_option("--data", playDataDir, "The game data folder (default: the installed one)")
        ->check(CLI::ExistingDirectory);
    playCommand->add_option("--store", playStorePath,
                            "The preference store file (default: the player's own save)");
    playCommand->add_flag("--fullscreen", playOptions.fullscreen,
                          "Start in full screen (F11 toggles)");
    playCommand
        ->add_option("--size", playSize, "The window's size in pixels, WxH (default 1280x720)")
        ->check(sizeValidator());

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& failure) {
        // Help and version exit 0; a command line that cannot be used is a run that cannot start.
        return app.exit(failure) == 0 ? 0 : corvel::ScriptRunner::kScriptError;
    }

    // A subcommand converts to true when it was the one on the command line.
    if (*run) {
        if (!storePath.empty()) options.storePath = storePath;
        if (!dataDir.empty()) options.dataDir = dataDir;
        // From the game's start on, a stop signal ends the run between two frames, saving.
        options.beforeStart = corvel::StopSignals::install;
        // Loaded before any window is opened, so unusable data ends the run without one appearing.
        std::optional<corvel::GameContent> content = loadContent(options.dataDir, std::cout);
        if (!content) return corvel::ScriptRunner::kScriptError;
        // Declared before the runner so that it is destroyed after it: the runner's window
        // commands are given a pointer to this front end. It stays empty in a headless run.
        std::optional<corvel::window::WindowFrontEnd> frontEnd;
        if (withWindow) {
            corvel::window::WindowOptions windowOptions;
            // Without vsync, frames do not wait for the display's refresh, so a script can run
            // faster than the screen.
            windowOptions.vsync = false;
            windowOptions.pauseWhenAway = false;
            // The window's dressing takes the run's seed, so one `--seed` value governs both.
            windowOptions.dressingSeed = options.seed;
            // The validator has already accepted this text, so the result needs no check. With no
            // `--size`, the defaults of `windowOptions` stand.
            if (!runSize.empty()) parseSize(runSize, windowOptions.width, windowOptions.height);
            std::string failure;
            frontEnd.emplace();
            if (!frontEnd->open(windowOptions, failure)) {
                std::cout << "error: --window: " << failure << '\n';
                return corvel::ScriptRunner::kScriptError;
            }
            // This changes `options`, so it has to come before the runner is constructed from
            // them.
            corvel::window::renderEveryFrame(options, *frontEnd);
        }
        // The content is moved into the scene set; `content` must not be read after this line.
        corvel::ScriptRunner runner(corvel::gameSceneSet(std::move(*content)), options);
        corvel::addDriveToCommand(runner);
        // Called with or without a window; a null pointer tells it that there is no front end.
        corvel::window::addWindowCommands(runner, frontEnd ? &*frontEnd : nullptr);
        // The runner's result becomes the exit code of the process.
        return runner.runFile(script, std::cout);
    }

    // Only `play` gets here, since the `run` branch returns on every path.
    std::optional<corvel::GameContent> content =
        loadContent(playDataDir.empty() ? corvel::RunOptions::defaultDataDir()
                                        : std::filesystem::path(playDataDir),
                    std::cerr);
    if (!content) return 1;
    if (!playStorePath.empty()) playOptions.storePath = playStorePath;
    // As with `run`, the text has passed the validator, and an empty one keeps the default size.
    if (!playSize.empty()) parseSize(playSize, playOptions.width, playOptions.height);
    return corvel::window::playInWindow(std::move(*content), playOptions, std::cerr);
}
