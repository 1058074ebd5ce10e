#pragma once

#include <string>

#include "scenes/SceneKit.h"

namespace corvel {

// The sound handler (music and effect sources) and the ad facade that every scene of the game
// holds: the first scene loaded keeps its pair for the whole run, later copies remove themselves.
// musicTrack is the clip the music plays in this scene ("music" in the menu, "level-music" in a
// level).
void buildGameServices(SceneKit& kit, const std::string& musicTrack);

}  // namespace corvel
