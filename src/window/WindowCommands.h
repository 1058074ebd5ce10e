#pragma once

namespace corvel {
class ScriptRunner;
struct RunOptions;
}  // namespace corvel

namespace corvel::window {

class WindowFrontEnd;

// Makes a scripted run draw every frame in the window (corvelbus run --window): after each
// frame the window handles its events (so queued mouse clicks land) and draws the scene.
void renderEveryFrame(RunOptions& options, WindowFrontEnd& frontEnd);

// The commands that need the picture:
//   screenshot FILE      writes the current frame as a PNG file
//   mouse click PATH     presses and releases the left mouse button at the centre of the widget
//                        at PATH, through the window's own events, and runs one frame
//   finger down|move ID X Y | ID PATH | ID control NAME [DEGREES]
//                        an SDL finger event: finger ID down or moving at X Y (fractions of the
//                        canvas), at the centre of the widget at PATH, or on an on-screen control
//                        (wheel, at DEGREES round its rim from the top when given; throttle,
//                        brake, left, right); then one frame
//   finger up ID         the finger lifts where it was last put; then one frame
//   pad press BUTTON     a game controller's button pressed and released (SDL's names: a, b, x,
//                        y, back, start, leftshoulder, rightshoulder, dpup, ...); then one frame
//   pad axis AXIS VALUE  a stick or trigger (leftx, lefttrigger, righttrigger, ...) moved to
//                        VALUE: -1 .. 1 for a stick, 0 (at rest) .. 1 for a trigger; then one frame
// and the check on the picture (after expect or until):
//   pixels PATH|X Y W H colour R G B [within D]   the region's mean colour (0-255 a channel,
//                                                 within D, default 24); the region is a widget's
//                                                 rect or X Y W H in fractions of the canvas
//   pixels PATH|X Y W H differ FILE above SHARE   more than SHARE (0-1) of the region's pixels
//                                                 differ from the screenshot FILE
// Without a window (frontEnd null) they are script errors that say --window is needed.
void addWindowCommands(ScriptRunner& runner, WindowFrontEnd* frontEnd);

}  // namespace corvel::window
