/*
 * Times the start of the game and counts presented frames, printing to the stream it is given. The
 * constructor reads the environment once; step and presented then stay silent unless it switched
 * them on, and presented tells the main loop when to stop.
 */
#include "window/PlayProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>

namespace corvel::window {

namespace {

using Clock = std::chrono::steady_clock;
// Taken while the program's static objects are made, before main: the start of its own code.
const Clock::time_point processStart = Clock::now();

// The value in kB of a line "NAME:   1234 kB" of /proc/self/status.
std::uint64_t statusKb(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    // The colon check keeps a longer name with the same beginning from matching. strtoull skips
    // the blanks and stops before the unit.
    while (std::getline(status, line))
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtoull(line.c_str() + length + 1, nullptr, 10);
    return 0;
}

}  // namespace

PlayProbe::PlayProbe() {
    if (const char* value = std::getenv("CORVELBUS_PLAY_PROBE")) {
        char* end = nullptr;
        const unsigned long long frames = std::strtoull(value, &end, 10);
        // The whole text must be a number: "12x" is refused, and so is "-5", which strtoull would
        // wrap to a huge count.
        if (end != value && *end == '\0' && value[0] != '-') frames_ = frames;
    }
    const char* steps = std::getenv("CORVELBUS_PLAY_PROBE_STEPS");
    // on() reads frames_, so this must follow the parsing above.
    steps_ = on() && steps && std::strcmp(steps, "1") == 0;
}

double PlayProbe::sinceStart() {
    return std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
}

std::uint64_t PlayProbe::residentKb() {
    return statusKb("VmRSS");
}

std::uint64_t PlayProbe::peakKb() {
    return statusKb("VmHWM");
}

void PlayProbe::step(std::ostream& err, const std::string& what) const {
    if (!steps_) return;
    char line[160];
    // A long step name is cut to fit the buffer; endl flushes, so a reader sees each line as it
    // happens.
    std::snprintf(line, sizeof line, "play: %s after %.1f ms", what.c_str(), sinceStart());
    err << line << std::endl;
}

bool PlayProbe::presented(std::ostream& err) {
    if (!on()) return false;
    ++presented_;
    char line[160];
    if (presented_ == 1) {
        std::snprintf(line, sizeof line, "play: first frame after %.1f ms", sinceStart());
        err << line << std::endl;
    }
    // With a count of 1, the first frame prints both lines in the same call.
    if (presented_ < frames_) return false;
    std::snprintf(line, sizeof line, "play: %llu frames, resident %llu kB, peak %llu kB",
                  static_cast<unsigned long long>(presented_),
                  static_cast<unsigned long long>(residentKb()),
                  static_cast<unsigned long long>(peakKb()));
    err << line << std::endl;
    return true;
}

}  // namespace corvel::window
