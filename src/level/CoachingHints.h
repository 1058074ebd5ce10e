#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/store/Store.h"
#include "platform/ui/TextLabel.h"

class ObjectiveGuide;
namespace corvel {
class RoadNavigator;
class VehicleController;
}  // namespace corvel

// Short hints for a new player who is stuck: the bus will not move (engine off, doors open, in
// reverse or neutral, the tank empty), the bus stands at a stop with its doors shut, the next
// stop is on the left side of the road, or the countdown is short and the end point far along the
// roads. Each hint names a control on screen and the key that presses it (a hint whose control
// is not shown waits until it is), is given once per cause per level (the left-side stop once per
// stop), never shows over a panel, and the player can switch them all off.
class CoachingHints : public corvel::Component {
    CORVEL_COMPONENT(CoachingHints)

  public:
    static void reflect(corvel::ClassBuilder<CoachingHints>& c);

    // Why the player is stuck; the first that holds is the one hinted.
    enum class Cause {
        NoFuel,
        EngineOff,
        DoorsOpen,
        Neutral,
        Reverse,
        AtStopDoorsShut,
        StopOnLeft,
        TimeShort
    };
    static constexpr std::size_t kCauseCount = 8;

    // The strip the hint shows in, and its text.
    corvel::Ref<corvel::GameObject> hintPanel;
    corvel::Ref<corvel::TextLabel> hintText;
    // The look of the settings toggle: exactly one shows.
    corvel::Ref<corvel::GameObject> hintsOn;
    corvel::Ref<corvel::GameObject> hintsOff;

    // How long a cause must hold before its hint shows, in seconds of game time.
    float stallSeconds = 3.0f;    // standing with the engine off
    float pressSeconds = 1.5f;    // pressing the accelerator in vain
    float reverseSeconds = 3.0f;  // accelerating backwards
    float stopSeconds = 2.5f;     // standing at a stop with the doors shut
    // The countdown is short below this many seconds; the end point is far when the bus would
    // need more than this speed (m/s, along the roads) to reach it in time.
    float shortTimeSeconds = 60.0f;
    float farSpeed = 12.0f;
    // A stop on the left is announced this far ahead along the route (metres).
    float announceMetres = 90.0f;
    // A hint for the time or a stop ahead stays this long; the others stay until their cause is
    // gone.
    float timeHintSeconds = 6.0f;

    // What a hint says: the words before the control, the key that presses it, and the words
    // after. The control is the on-screen button the key presses (the first of its buttons that
    // is shown), or, for a key that presses no button, the control named here.
    struct HintWords {
        const char* before;
        const char* key;
        const char* control;  // nullptr: the key's button, as it is captioned on screen
        const char* after;
    };
    static HintWords wordsFor(Cause cause);
    // The text hinted for a cause now, with the control on screen; empty while none is shown.
    std::string hintFor(Cause cause) const;

    void start() override;
    void update() override;

    // The settings toggle: switches the hints off or on, stored at once.
    void toggleHints();

    // The cause hinted now, if any.
    bool showing() const { return showing_ >= 0; }
    Cause shownCause() const { return static_cast<Cause>(showing_); }
    // Whether a cause's hint was given in this level.
    bool given(Cause cause) const { return given_[static_cast<std::size_t>(cause)]; }

  private:
    bool playerDriving(bool pumpPanelAllowed) const;
    // The stored switch of the hints, read from the store again only after its key changed.
    bool switchedOn() const;
    mutable bool switchOn_ = true;
    mutable const corvel::Store* switchStore_ = nullptr;
    mutable corvel::Store::KeyWatch switchWatch_;
    bool outOfFuel() const;
    // What the causes ask of the bus, read once a frame for all of them.
    struct BusFacts {
        const corvel::VehicleController* bus = nullptr;
        bool standing = false;
        bool pressing = false;
        bool hasFuel = false;
    };
    BusFacts busFacts() const;
    bool holds(Cause cause, const BusFacts& bus) const;
    // Shows a cause's hint; false when none of its controls is on screen.
    bool show(Cause cause);
    bool atAnnouncedStop() const;
    void hide();
    void showToggle();

    float secondsLeft() const;
    // The scene's guide and navigator, found once and kept: searching every object for them each
    // frame cost more than the rest of the hints together.
    const ObjectiveGuide* guide() const;
    const corvel::RoadNavigator* navigator() const;

    std::array<float, kCauseCount> heldFor_{};
    mutable corvel::Ref<ObjectiveGuide> guide_;
    mutable corvel::Ref<corvel::RoadNavigator> navigator_;
    // The left-side stop last announced; each stop is announced once.
    corvel::Ref<corvel::GameObject> announced_;
    std::array<bool, kCauseCount> given_{};
    int showing_ = -1;
    float shownFor_ = 0.0f;
};
