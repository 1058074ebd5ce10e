#pragma once

#include "scenes/SceneKit.h"

namespace corvel {

// The sound handler (music and effect sources) and the ad facade that every scene of the game
// holds: the first scene loaded keeps its pair for the whole run, later copies remove themselves.
void buildGameServices(SceneKit& kit);

}  // namespace corvel
