#pragma once

namespace corvel {

class ScriptRunner;

// The "drive to PATH [timeout SECONDS]" form of the drive command: the autopilot drives the bus in
// play along the roads to the object at PATH and stops there (inside its trigger volume, or up
// against it when it is a solid box), running frames until it is there; a FAIL line, counted as a
// failed check, when it gives up or the timeout (default 120 s of unscaled time) passes first.
void addDriveToCommand(ScriptRunner& runner);

}  // namespace corvel
