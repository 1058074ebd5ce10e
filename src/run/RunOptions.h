#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvel {

class Engine;

// How one scripted run is set up (the options of corvelbus run).
struct RunOptions {
    // The preference store file; without one the run uses a fresh temporary store, deleted
    // afterwards, so a script never touches the player's save.
    std::optional<std::filesystem::path> storePath;
    // The game data folder.
    std::filesystem::path dataDir = defaultDataDir();
    // The length of one frame, in seconds of real time, from kShortestFrame to kLongestFrame: a
    // shorter one makes the frame counts of waits explode, a longer one is no game's frame.
    double frameLength = 1.0 / 60.0;
    static constexpr double kShortestFrame = 0.001;
    static constexpr double kLongestFrame = 1.0;
    // When set, a run that would go past this many frames stops with an error (for fuzzing,
    // where a script may ask for hours of game time).
    std::optional<std::uint64_t> frameLimit;
    // The seed of the game's random numbers.
    std::uint32_t seed = 1;
    // Print only failures, errors, requested output and the summary, not the log.
    bool quiet = false;
    // Called after every frame the script runs (the window front end draws it there).
    std::function<void(Engine&)> afterFrame;
    // Called once the whole script has been read, before the game opens (corvelbus run catches
    // the stop signals from there on: until then a Ctrl-C simply ends the program, as nothing
    // needs saving).
    std::function<void()> beforeStart;

    // "" when frameLength is in range, otherwise what is wrong with it.
    static std::string frameLengthProblem(double seconds);

    // The installed game data folder.
    static std::filesystem::path defaultDataDir();
};

}  // namespace corvel
