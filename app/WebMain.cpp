// The page's program: the game compiled for the browser. The page's loader calls it with
// "run SCRIPT" (the page's ?script=: a script of tests/scripts/, run by the same headless runner
// as corvelbus run, its lines and its "N passed, M failed" summary on the console; "run SCRIPT
// save" with ?script=...&save: on the player's save, kept in the browser), with "play" (the
// game in the page's canvas) or with "bench FRAMES" (?bench=FRAMES: the frames timed while the
// bus drives, for ./corvel web-bench).
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <emscripten.h>

#include "automation/DriveToCommand.h"
#include "automation/PathResolver.h"
#include "automation/ScriptLexer.h"
#include "automation/ScriptRunner.h"
#include "automation/ValueAdapters.h"
#include "automation/ValueText.h"
#include "run/GameSceneSet.h"
#include "run/RunOptions.h"
#include "window/web/WebPlayLoop.h"

namespace {

std::optional<corvel::GameContent> loadContent(const std::filesystem::path& dir) {
    try {
        return corvel::loadGameContent(dir);
    } catch (const std::exception& failure) {
        std::cout << "error: the game data cannot be used: " << failure.what() << std::endl;
        return std::nullopt;
    }
}

// The player's save: in the folder the page keeps in the browser's storage.
constexpr const char* kSaveFile = "/save/corvelbus.db";

// Runs the script at path headless, on a fresh store or on the player's save; the runner's own
// exit code (0 all passed, 1 a check failed, 2 the script could not run).
int runScript(const std::string& path, bool onSave) {
    corvel::RunOptions options;
    options.quiet = true;
    if (onSave) options.storePath = kSaveFile;
    std::optional<corvel::GameContent> content = loadContent(options.dataDir);
    if (!content) return corvel::ScriptRunner::kScriptError;
    corvel::ScriptRunner runner(corvel::gameSceneSet(std::move(*content)), options);
    corvel::addDriveToCommand(runner);
    const int code = runner.runFile(path, std::cout);
    std::cout.flush();
    return code;
}

int play() {
    std::optional<corvel::GameContent> content = loadContent(corvel::RunOptions::defaultDataDir());
    if (!content) return 1;
    return corvel::window::playInBrowser(std::move(*content), kSaveFile) ? 0 : 1;
}

}  // namespace

// A value of the game the page plays, named by a path as the runner's checks name them
// (DashboardInputs.steer, "LevelButton 2".activeSelf), printed as the runner prints values; for
// the page's checks. An "error: ..." line when the path names nothing or the game has not
// started. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* corvel_value(const char* path) {
    static std::string answer;
    corvel::Engine* engine = corvel::window::pageEngine();
    if (!engine || !path) {
        answer = "error: the game has not started";
        return answer.c_str();
    }
    try {
        const std::vector<corvel::ScriptWord> words = corvel::ScriptLexer::split(path);
        if (words.size() != 1) {
            answer = "error: one path, not " + std::to_string(words.size()) + " words";
            return answer.c_str();
        }
        static const corvel::ValueAdapters adapters;
        const corvel::PathResolver resolver(*engine, adapters);
        const corvel::PathTarget target = resolver.resolve(words.front());
        answer = target.present() ? corvel::valueText(resolver.reading(target.value))
                                  : "error: " + target.absence;
    } catch (const std::exception& failure) {
        answer = std::string("error: ") + failure.what();
    }
    return answer.c_str();
}

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "run" && argc == 3) return runScript(argv[2], false);
    if (command == "run" && argc == 4 && std::string(argv[3]) == "save")
        return runScript(argv[2], true);
    if (command == "play" && argc == 2) return play();
    if (command == "bench" && argc == 3) {
        std::optional<corvel::GameContent> content =
            loadContent(corvel::RunOptions::defaultDataDir());
        if (!content) return 1;
        return corvel::window::benchInBrowser(std::move(*content), std::atoi(argv[2])) ? 0 : 1;
    }
    std::cout << "error: the page's program takes run SCRIPT [save], play or bench FRAMES, not "
              << command << std::endl;
    return corvel::ScriptRunner::kScriptError;
}
