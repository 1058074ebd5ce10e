#pragma once

#include <map>
#include <string>
#include <vector>

namespace corvel {

// One synthesised sound, mono, at ClipSynth::kSampleRate.
struct SynthClip {
    std::vector<float> samples;
    // The running engine: played faster and louder as the bus speeds up and the throttle opens.
    bool followsEngine = false;

    double seconds() const;
};

// Makes every sound the game plays, at start-up, from oscillators, noise and envelopes, so the
// game ships no sound files. Music comes from a tiny step sequencer and loops seamlessly.
class ClipSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // Every clip by the name the scenes give their audio sources.
    static std::map<std::string, SynthClip> makeAll();

    // The clips one by one (the names in makeAll()).
    static SynthClip click();
    static SynthClip horn();
    static SynthClip engineStart();
    static SynthClip engineStop();
    static SynthClip engineRunning();
    static SynthClip doors();
    static SynthClip coins();
    static SynthClip tollBarrier();
    // The menu's short good and bad sounds, and the longer jingles that end a level.
    static SynthClip shortGood();
    static SynthClip shortBad();
    static SynthClip levelComplete();
    static SynthClip levelFailed();
    // Loops for the menu and for a level.
    static SynthClip menuMusic();
    static SynthClip levelMusic();
};

}  // namespace corvel
