// corvelbus: the game (play) and its headless automation runner (run SCRIPT).
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "RunOptions.h"
#include "SceneSet.h"
#include "ScriptRunner.h"

namespace {

// The game's scenes. None is built yet: scripts can use the store and the engine paths only.
corvel::SceneSet gameScenes() {
    return {};
}

int play() {
    std::cout << "corvelbus play: the game's levels are not built yet; nothing to play\n"
                 "  (no menu, levels or buses exist yet, so there is no window and no demo drive;\n"
                 "  corvelbus run SCRIPT already runs automation scripts against the engine)\n";
    return 0;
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

    CLI::App* playCommand = app.add_subcommand("play", "Play the game");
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
        corvel::ScriptRunner runner(gameScenes(), options);
        return runner.runFile(script, std::cout);
    }
    return play();
}
