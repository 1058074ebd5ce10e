#pragma once

#include <string>

namespace corvel::window {

// Keeps what the graphics stack says while the window and its GL context are made. A driver
// that cannot start (a wrong GALLIUM_DRIVER, a broken GL install) writes raw lines of its own
// to the standard error, and an X error during context creation goes to Xlib's default handler,
// which prints six more lines and ends the program on the spot. While a guard lives, the
// standard error goes to a scratch file and X errors are noted instead: a start that works gets
// the lines written out as they came, a start that fails drops them and says in one line of the
// game's own what failed, with the reason.
class GraphicsStartGuard {
  public:
    GraphicsStartGuard();
    ~GraphicsStartGuard();
    GraphicsStartGuard(const GraphicsStartGuard&) = delete;
    GraphicsStartGuard& operator=(const GraphicsStartGuard&) = delete;

    // Notes X errors from now on, when the window runs on X (call once SDL's video is up).
    void trapXErrors();
    // The X server's words for the first error noted ("BadValue (integer parameter out of range
    // for operation), request 150.3"); empty when none came.
    const std::string& xError() const;
    // Ends the guard: the standard error is restored, with what was written to it meanwhile
    // when the start worked (dropped when it failed), and X errors go where they went before.
    void finish(bool started);

  private:
    int savedError_ = -1;
    int scratch_ = -1;
    bool trapping_ = false;
    void* previousHandler_ = nullptr;
};

}  // namespace corvel::window
