#pragma once

#include <filesystem>

#include "run/GameSceneSet.h"

namespace corvel {
class Engine;
}  // namespace corvel

namespace corvel::window {

// Plays the game in the page's canvas: the window front end on SDL2 for Emscripten with a WebGL 2
// context, one engine frame and one picture per browser frame (emscripten_set_main_loop, which
// hands control back to the browser between frames). The store lives at storePath. Returns once
// the loop is set up; the game then runs for as long as the page is open. False with a line on
// the console when the canvas cannot show the game.
bool playInBrowser(GameContent content, const std::filesystem::path& storePath);

// Times the page's frames while the bus drives level 1 (on a fresh store, the opening cutscene
// run without drawing, the bus at 70 % throttle): after 20 frames that compile the shaders and
// dress the world, each of frames browser frames is timed (the engine's frame, the world and the
// panels drawn and finished), as the desktop's window benchmark times its frames, and so is the
// time between the browser's frames. The figures go to the console as one line,
// "corvel bench: frames N, median X ms, p99 Y ms, engine median E ms, between frames B ms,
// canvas WxH, Z km/h". False with a line on the console when the game cannot start.
bool benchInBrowser(GameContent content, int frames);

// The engine of the game the page plays; null until playInBrowser has started it.
Engine* pageEngine();

}  // namespace corvel::window
