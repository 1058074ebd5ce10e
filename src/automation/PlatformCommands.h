#pragma once

#include <string>

namespace corvel {

class ScriptRunner;
class ScriptContext;
class VehicleController;
struct ScriptLine;

// The line as the script wrote it, for FAIL lines.
std::string lineText(const ScriptLine& line);
// The bus the player drives in this run's engine, or nullptr when none is in play (no level
// loaded, or the buses still hidden behind the opening cutscene).
VehicleController* busInPlay(ScriptContext& context);

// The commands that act on the engine's platform pieces rather than on a scene: driving and
// placing the bus in play (drive throttle ..., teleport) and the ad-mediation stand-in (ads
// ready, ads complete, ads skip). "drive" picks its form by its first argument; "drive to" is
// not available until the autopilot registers it with runner.addCommandForm("drive", "to", ...).
void addPlatformCommands(ScriptRunner& runner);

}  // namespace corvel
