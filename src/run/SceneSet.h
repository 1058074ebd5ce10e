#pragma once

#include <functional>
#include <string>

#include "run/RunOptions.h"

namespace corvel {

class Engine;

// The game a run plays (GameRun): the scenes it can load. registerScenes registers every scene with
// the engine, and the component classes those scenes use (classInfoOf<T>()), so that a script can
// name a class before its first instance exists.
struct SceneSet {
    std::function<void(Engine&, const RunOptions&)> registerScenes;
    // The scene the game starts in, loaded before the first command; empty: none until the
    // script loads one.
    std::string startScene;
    // When set, the run starts in startScene only if registerScenes registered it (the game
    // starts in its main menu once there is one).
    bool startSceneOptional = false;
};

}  // namespace corvel
