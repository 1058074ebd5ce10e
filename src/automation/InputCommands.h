#pragma once

namespace corvel {

class ScriptRunner;

// The commands that feed the engine's input service as a player's hand would, each for the next
// frame: pointer down PATH / pointer up / pointer move DX DY, touch down PATH / touch move DX DY /
// touch up, and scroll AMOUNT. DX and DY are pixels of the reference canvas, DX to the right and
// DY up (they are the frame's "Mouse X" and "Mouse Y" axes). Pointer events reach the UI element
// at PATH at once; a release on the element that was pressed clicks its button.
void addInputCommands(ScriptRunner& runner);

}  // namespace corvel
