/*
 * Readies a game in two steps: construction settles the store path and creates the engine, then
 * open() opens the store and registers the scenes.
 */
#include "run/GameRun.h"

#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace corvel {

// scratch_ tests options_, already initialised by declaration order, because the parameter has
// been moved from by then.
GameRun::GameRun(SceneSet game, RunOptions options)
    : game_(std::move(game)),
      options_(std::move(options)),
      scratch_(options_.storePath ? std::nullopt : TemporaryFolder::create("corvelbus-run-")) {
    if (options_.storePath) {
        storePath_ = *options_.storePath;
    } else if (scratch_) {
        storePath_ = scratch_->path() / "store.db";
    }
    engine_ = std::make_unique<Engine>(options_.seed);
}

GameRun::~GameRun() {
    // The store closes with the engine, before its temporary folder is deleted.
    engine_.reset();
}

void GameRun::open() {
    if (hasStore()) engine_->store().open(storePath_);
    if (game_.registerScenes) game_.registerScenes(*engine_, options_);
    startScene_ = game_.startScene;
    // Clearing the name makes requestStart() return false instead of loading an unregistered
    // scene.
    if (game_.startSceneOptional && !engine_->hasScene(startScene_)) startScene_.clear();
}

bool GameRun::requestStart() {
    if (startScene_.empty()) return false;
    engine_->loadScene(startScene_);
    return true;
}

}  // namespace corvel
