#pragma once

namespace corvel {

class ScriptRunner;

// The commands of the automation script: scenes and time, interaction, the preference store,
// expect, until, mark and print (the bus and the ads are in PlatformCommands.h).
void addBuiltinCommands(ScriptRunner& runner);
// The check forms of expect and until.
void addBuiltinChecks(ScriptRunner& runner);

}  // namespace corvel
