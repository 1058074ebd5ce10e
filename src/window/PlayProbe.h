#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace corvel::window {

// What corvelbus play reports about its own start and memory when CORVELBUS_PLAY_PROBE=N is set
// (N >= 1): one line when the first frame is presented ("play: first frame after 97.1 ms"), and
// after N presented frames one line with the process's memory ("play: 600 frames, resident
// 112340 kB, peak 118220 kB"), after which the game ends as on closing its window. With
// CORVELBUS_PLAY_PROBE_STEPS=1 every step of the start is timed on its own line as well. The
// cold-start benchmark reads these lines; without the variable play prints nothing of it.
class PlayProbe {
  public:
    // Reads the variables; a value that is not a whole number from 1 leaves the probe off.
    PlayProbe();

    bool on() const { return frames_ > 0; }
    // A step of the start is done (printed only with the steps variable).
    void step(std::ostream& err, const std::string& what) const;
    // A frame was presented; true when the game should end now, its count reached.
    bool presented(std::ostream& err);

    // Milliseconds since the process's C++ code began (its static start-up).
    static double sinceStart();
    // The process's resident and peak resident memory in kB, from /proc/self/status (0 where
    // the system does not tell).
    static std::uint64_t residentKb();
    static std::uint64_t peakKb();

  private:
    std::uint64_t frames_ = 0;
    std::uint64_t presented_ = 0;
    bool steps_ = false;
};

}  // namespace corvel::window
