#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "run/RunOptions.h"
#include "run/SceneSet.h"
#include "run/TemporaryFolder.h"

namespace corvel {

class Engine;

// One run of a game, as every front end starts it: an engine, its preference store (the file
// given, or a temporary one that goes with the run), the game's setup (its content, classes,
// scenes and services, registered by its scene set) and the scene it starts in. The script
// runner, corvelbus play, the window, the benchmarks and the tests all start a game this way,
// so none of them copies the start-up.
//
// Made in two steps so that a front end can listen to the engine's log before anything is
// opened: construct, attach to engine().log(), then open().
class GameRun {
  public:
    // A run of game with the store and seed of options (RunOptions::storePath: the file; none: a
    // fresh temporary store, deleted with the run, so a script never touches the player's save).
    GameRun(SceneSet game, RunOptions options = {});
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    Engine& engine() { return *engine_; }
    // Whether the run has a store file to open (a temporary folder could not be made otherwise).
    bool hasStore() const { return !storePath_.empty(); }
    // The store file: the one given, or the temporary one.
    const std::filesystem::path& storePath() const { return storePath_; }

    // Opens the store and registers the game with the engine. Raises what the game's
    // registration raises.
    void open();
    // The scene the game starts in once open; empty: none until a scene is loaded. A scene set
    // whose start is optional starts there only when that scene is registered.
    const std::string& startScene() const { return startScene_; }
    const RunOptions& options() const { return options_; }
    // Requests the start scene's load (it happens at the end of the next frame); false when the
    // game has no start scene.
    bool requestStart();

  private:
    SceneSet game_;
    RunOptions options_;
    // Declared before the engine, so that the store file is closed before its folder goes.
    std::optional<TemporaryFolder> scratch_;
    std::filesystem::path storePath_;
    std::unique_ptr<Engine> engine_;
    std::string startScene_;
};

}  // namespace corvel
