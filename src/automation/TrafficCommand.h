#pragma once

namespace corvel {

class Engine;
class ScriptRunner;

// traffic off|on|DENSITY: how full the city is for the rest of the run (CityLife's density: off
// is 0, on is 1, each level's own traffic, DENSITY any number of at least 0 scaling it).
void addTrafficCommand(ScriptRunner& runner);

// A scripted run starts in the empty city, so a script that never asks for traffic drives the
// streets it always drove.
void startEmptyCity(Engine& engine);

}  // namespace corvel
