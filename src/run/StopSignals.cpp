#include "run/StopSignals.h"

#include <signal.h>

#include <csignal>

namespace corvel {

namespace {

volatile std::sig_atomic_t caught = 0;

// Only notes the first signal: everything else (saving, the message) happens outside the
// handler, where it is safe.
extern "C" void noteStop(int signal) {
    if (caught == 0) caught = signal;
}

struct Named {
    int signal;
    const char* name;
};

constexpr Named kStopSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
    {SIGXCPU, "SIGXCPU"}, {SIGVTALRM, "SIGVTALRM"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
};

}  // namespace

void StopSignals::install() {
    struct sigaction action {};
    action.sa_handler = noteStop;
    // Every other stop signal waits while one is noted. Interrupted system calls resume, so no
    // write of the output or of the store fails half-way because a signal came.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const Named& stop : kStopSignals) sigaction(stop.signal, &action, nullptr);
}

int StopSignals::received() {
    return caught;
}

void StopSignals::clear() {
    caught = 0;
}

std::string StopSignals::name(int signal) {
    for (const Named& stop : kStopSignals)
        if (stop.signal == signal) return stop.name;
    return "signal " + std::to_string(signal);
}

}  // namespace corvel
