#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "window/audio/ClipSynth.h"

namespace corvel {

// The synthesised clips of a run, by name. Made in the background, they keep the start of the
// game off the synthesiser's time: every clip's name and length are known at once, its samples
// once its turn has come (the menu's sounds first). A mixer reads a clip only after it is
// ready(); a voice started earlier waits for it, so no sound asked for is lost.
class ClipBank {
  public:
    struct Entry {
        std::string name;
        double seconds = 0.0;
        // Filled once, before ready turns true; read only after it is.
        SynthClip clip;
        std::atomic<bool> ready{false};
    };

    // Clips already made (a mixer's tests, or a set of one's own).
    explicit ClipBank(std::map<std::string, SynthClip> clips);
    // Starts making every clip of ClipSynth::recipes() on a thread of its own, in their order
    // (where no thread can be started, makes them before returning).
    static std::unique_ptr<ClipBank> makeInBackground();
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;
    // Stops after the clip being made and waits for it, so the thread never outlives the bank.
    ~ClipBank();

    // The clip of that name, made or not; nullptr for a clip the synthesiser does not make.
    const Entry* find(std::string_view name) const;
    const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }
    // Blocks until every clip is made.
    void waitUntilMade() const;

  private:
    ClipBank() = default;
    void makeAll();

    // Stable addresses: voices hold their entry while the bank fills it.
    std::vector<std::unique_ptr<Entry>> entries_;
    mutable std::mutex mutex_;
    mutable std::condition_variable made_;
    bool allMade_ = false;
    std::atomic<bool> stop_{false};
    std::thread maker_;
};

}  // namespace corvel
