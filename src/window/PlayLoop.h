#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "automation/GameSceneSet.h"

namespace corvel::window {

// How corvelbus play starts.
struct PlayOptions {
    // The preference store; the player's own save when absent.
    std::optional<std::filesystem::path> storePath;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
};

// Plays the game in a window, from the game's start scene (the main menu), until the player
// closes it or the game asks to quit: real frame time in, one engine frame
// and one picture per display refresh. The window and its GL are made before the store is
// opened, so a machine that cannot show the game leaves the save untouched; closing the window
// (or SIGINT / SIGTERM, which SDL turns into a close) makes the store durable before returning.
// Returns the exit code: 0, or 1 with one line on err naming what failed.
int playInWindow(GameContent content, const PlayOptions& options, std::ostream& err);

}  // namespace corvel::window
