#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "run/GameSceneSet.h"

namespace corvel {
class Engine;
}

namespace corvel::window {

// How corvelbus play starts.
struct PlayOptions {
    // The preference store; the player's own save when absent.
    std::optional<std::filesystem::path> storePath;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
};

// Sets up the services of a game played in a window by a player, not by a script: ads that end
// by themselves, and store pages opened in the desktop's browser.
void preparePlayServices(Engine& engine);

// Plays the game in a window, from the game's start scene (the main menu), until the player
// closes it or the game asks to quit: real frame time in, one engine frame
// and one picture per display refresh. The window and its GL are made before the store is
// opened, so a machine that cannot show the game leaves the save untouched; closing the window,
// or any stop signal (StopSignals), makes the store durable before returning.
// Returns the exit code: 0; 1 with one line on err naming what failed; after a stop signal,
// 128 + its number, with one line on err naming it.
int playInWindow(GameContent content, const PlayOptions& options, std::ostream& err);

}  // namespace corvel::window
