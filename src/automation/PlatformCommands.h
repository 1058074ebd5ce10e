#pragma once

namespace corvel {

class ScriptRunner;

// The commands that act on the engine's platform pieces rather than on a scene: driving and
// placing the bus in play (drive throttle ..., teleport) and the ad-mediation stand-in (ads
// ready, ads complete, ads skip). "drive" picks its form by its first argument; "drive to" is
// not available until the autopilot registers it with runner.addCommandForm("drive", "to", ...).
void addPlatformCommands(ScriptRunner& runner);

}  // namespace corvel
