#pragma once

#include <filesystem>

#include "run/GameSceneSet.h"

namespace corvel::window {

// Plays the game in the page's canvas: the window front end on SDL2 for Emscripten with a WebGL 2
// context, one engine frame and one picture per browser frame (emscripten_set_main_loop, which
// hands control back to the browser between frames). The store lives at storePath. Returns once
// the loop is set up; the game then runs for as long as the page is open. False with a line on
// the console when the canvas cannot show the game.
bool playInBrowser(GameContent content, const std::filesystem::path& storePath);

}  // namespace corvel::window
