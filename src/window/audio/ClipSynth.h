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

// How one clip is made: the name the scenes give their audio sources, its exact length (known
// before it is made, so that the audio system can time it at once) and its maker.
struct ClipRecipe {
    std::string name;
    double seconds = 0.0;
    SynthClip (*make)() = nullptr;
};

// Makes every sound the game plays from oscillators, noise and envelopes, so the game ships no
// sound files. Music comes from a tiny step sequencer and loops seamlessly.
class ClipSynth {
  public:
    static constexpr int kSampleRate = 44100;

    // Every clip by the name the scenes give their audio sources.
    static std::map<std::string, SynthClip> makeAll();
    // The same clips as recipes, the menu's own sounds first and the level's music last: the
    // order in which a start that makes them in the background has them ready.
    static const std::vector<ClipRecipe>& recipes();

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
