#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

class TimeLineScript;

// Lets a player skip a cutscene seen before: the level's opening or the arrival. The first
// viewing of each stays whole; once one has run to its end it is remembered in the store, and
// from then on a tap, a click, Space or Enter ends it at once, with everything that its end
// brings as if it had run its time: the opening's hand-over to the driver, the arrival's fare
// and level-complete panel.
class CutsceneSkip : public corvel::Component {
    CORVEL_COMPONENT(CutsceneSkip)

  public:
    static void reflect(corvel::ClassBuilder<CutsceneSkip>& c);

    // The store key of the cutscenes seen to their end: bit k for opening cutscene k, and
    // kArrivalBit for the arrival.
    static constexpr const char* kSeenKey = "cutscenesSeen";
    static constexpr int kArrivalBit = 5;

    // "Tap to skip", shown while the cutscene playing can be skipped.
    corvel::Ref<corvel::GameObject> skipHint;

    static bool seen(int bit);

    void start() override;
    void update() override;

  private:
    bool skipPressed() const;
    static void markSeen(int bit);

    std::vector<corvel::Ref<TimeLineScript>> arrivals_;
    bool opening_ = false;   // the opening was playing last frame
    bool arriving_ = false;  // an arrival was playing last frame
};
