#pragma once

#include <string>

namespace corvel {

// The signals that ask a running game to end: the terminal closed (SIGHUP), Ctrl-C (SIGINT),
// Ctrl-\ (SIGQUIT), kill and timeout (SIGTERM), a reader of the output gone (SIGPIPE), and the
// other signals whose default is to end the process without a fault (SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGVTALRM, SIGPWR). Once caught, a signal is only noted; the front end sees it between
// frames, ends the run as the player quitting would (so the store is made durable), says so in
// one line and exits with 128 + the signal's number. SIGKILL cannot be caught: the store's
// journal keeps what was saved before it.
class StopSignals {
  public:
    // Catches the stop signals from now on. Calling it again changes nothing.
    static void install();
    // The first stop signal caught since install (or clear), 0 while none came.
    static int received();
    // Forgets a caught signal (for a process that runs several games one after the other).
    static void clear();
    // The signal's name as a user knows it ("SIGTERM"); "signal N" for one without a name here.
    static std::string name(int signal);
    // The exit status of a process that ended because of the signal: 128 + its number.
    static int exitStatus(int signal) { return 128 + signal; }
};

// Thrown out of a scripted run when it cannot go on for a reason outside the script (a stop
// signal, its window closed). Deliberately not a std::exception: the handlers that turn a
// failed line into an error must let it through to the runner.
struct RunInterrupted {
    // What stopped the run, for the line the runner prints ("SIGTERM", "its window was closed").
    std::string reason;
    // The exit status of the run.
    int exitStatus = 1;
};

}  // namespace corvel
