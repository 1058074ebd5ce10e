#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace corvel {

class Engine;

// How one scripted run is set up (the options of corvelbus run).
struct RunOptions {
    // The preference store file; without one the run uses a fresh temporary store, deleted
    // afterwards, so a script never touches the player's save.
    std::optional<std::filesystem::path> storePath;
    // The game data folder.
    std::filesystem::path dataDir = defaultDataDir();
    // The length of one frame, in seconds of real time.
    double frameLength = 1.0 / 60.0;
    // The seed of the game's random numbers.
    std::uint32_t seed = 1;
    // Print only failures, errors, requested output and the summary, not the log.
    bool quiet = false;
    // Called after every frame the script runs (the window front end draws it there).
    std::function<void(Engine&)> afterFrame;

    // The installed game data folder.
    static std::filesystem::path defaultDataDir();
};

}  // namespace corvel
