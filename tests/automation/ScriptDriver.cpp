// Runs one automation script, against the test scenes or, given a data folder, against the game's
// own scenes, and checks how it ended: its exit code and, when a golden file NAME.out sits beside
// NAME.cbs, its whole output.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "TestScene.h"
#include "automation/DriveToCommand.h"
#include "automation/ScriptRunner.h"
#include "run/GameSceneSet.h"

namespace {

std::string readFile(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: automation_script_runner SCRIPT EXPECTED_EXIT [GAME_DATA_DIR]\n";
        return 2;
    }
    const std::string script = argv[1];
    const int expectedExit = std::stoi(argv[2]);

    corvel::SceneSet scenes;
    corvel::RunOptions options;
    if (argc == 4) {
        options.dataDir = argv[3];
        try {
            scenes = corvel::gameSceneSet(corvel::loadGameContent(options.dataDir));
        } catch (const std::exception& failure) {
            std::cout << "error: the game data cannot be used: " << failure.what() << '\n';
            return 1;
        }
    } else {
        scenes = corvel::testscene::scenes("Lab");
    }
    corvel::ScriptRunner runner(std::move(scenes), options);
    corvel::addDriveToCommand(runner);
    std::ostringstream output;
    const int exitCode = runner.runFile(script, output);
    std::cout << output.str();

    bool ok = true;
    if (exitCode != expectedExit) {
        std::cout << "--- exit code " << exitCode << ", expected " << expectedExit << '\n';
        ok = false;
    }
    const std::string golden = script.substr(0, script.rfind(".cbs")) + ".out";
    bool hasGolden = false;
    const std::string expected = readFile(golden, hasGolden);
    if (hasGolden && expected != output.str()) {
        std::cout << "--- the output differs from " << golden << ", which holds:\n" << expected;
        ok = false;
    }
    return ok ? 0 : 1;
}
