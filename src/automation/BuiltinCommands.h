#pragma once

namespace corvel {

class ScriptRunner;

// The commands of the automation script: scenes and time, interaction, the preference store,
// expect, until, mark and print, and the ones whose game features are not built yet.
void addBuiltinCommands(ScriptRunner& runner);
// The check forms of expect and until.
void addBuiltinChecks(ScriptRunner& runner);

}  // namespace corvel
