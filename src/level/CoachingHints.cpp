#include "level/CoachingHints.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "level/ControlKeys.h"
#include "level/GameManager.h"
#include "level/ObjectiveGuide.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleController.h"
#include "progress/PlayerSettings.h"

using namespace corvel;

namespace {

// Below this the bus counts as standing (km/h).
constexpr float kStandingKmh = 1.0f;
// Pressed this far, the accelerator counts as pressed.
constexpr float kPressed = 0.1f;

bool shown(const Ref<GameObject>& object) {
    const GameObject* o = object.get();
    return o && o->activeInHierarchy();
}

}  // namespace

void CoachingHints::reflect(ClassBuilder<CoachingHints>& c) {
    c.field("hintPanel", &CoachingHints::hintPanel)
        .field("hintText", &CoachingHints::hintText)
        .field("hintsOn", &CoachingHints::hintsOn)
        .field("hintsOff", &CoachingHints::hintsOff)
        .field("stallSeconds", &CoachingHints::stallSeconds);
    c.property("showing", [](const CoachingHints& h) { return h.showing(); });
    c.op("toggleHints", &CoachingHints::toggleHints);
}

CoachingHints::HintWords CoachingHints::wordsFor(Cause cause) {
    switch (cause) {
        case Cause::NoFuel:
            return {"Out of fuel: choose the litres and press ", "P", nullptr,
                    ", or Watch ad for a free fill"};
        case Cause::EngineOff:
            return {"Press ", "E", nullptr, " to switch the engine on"};
        case Cause::DoorsOpen:
            return {"The doors are open: press ", "O", nullptr, " to close them and drive on"};
        case Cause::Neutral:
            return {"No gear is in: press ", "G", nullptr, " to drive forward"};
        case Cause::Reverse:
            return {"You are in reverse: press ", "G", nullptr, " to drive forward"};
        case Cause::AtStopDoorsShut:
            return {"Passengers are waiting: press ", "O", nullptr, " to let them on"};
        case Cause::StopOnLeft:
            return {"The next stop is on the left: pull up beside it and press ", "O", nullptr, ""};
        case Cause::TimeShort:
            return {"Time is short: hold ", "W", "GAS", " and follow the route on the map"};
    }
    return {"", "", nullptr, ""};
}

std::string CoachingHints::hintFor(Cause cause) const {
    const HintWords words = wordsFor(cause);
    std::string control = words.control ? words.control : "";
    if (!words.control) {
        // The button the key presses now: the first of its buttons that is shown and enabled.
        for (const ControlKey& k : controlKeys()) {
            if (std::string_view(k.key) != words.key) continue;
            auto usable = [](const Button* b) {
                return b && b->interactable && b->isActiveAndEnabled();
            };
            for (const std::string& name : k.buttons) {
                if (name.empty() || name.back() != '*') {
                    // A button of its own name: found by it.
                    const GameObject* o = engine().findObject(name);
                    if (const Button* b = o ? o->getComponent<Button>() : nullptr; usable(b))
                        control = b->label;
                } else {
                    // A kind of button (the stops' own door buttons): the first one shown.
                    for (Component* c : engine().liveComponents(classInfoOf<Button>())) {
                        const auto* b = static_cast<const Button*>(c);
                        if (usable(b) && controlNameMatches(name, b->gameObject().name())) {
                            control = b->label;
                            break;
                        }
                    }
                }
                if (!control.empty()) break;
            }
        }
        if (control.empty()) return {};
    }
    return std::string(words.before) + control + " (key " + words.key + ")" + words.after;
}

void CoachingHints::start() {
    if (GameObject* panel = hintPanel.get()) panel->setActive(false);
    showToggle();
}

// The player has the bus: the hand-over is done, the level is still on, nothing is paused and no
// panel is up. A hint never covers a panel; the pump panel, which opens by itself on an empty
// tank, is the way out of that one, and the hint's strip stands clear above it.
bool CoachingHints::playerDriving(bool pumpPanelAllowed) const {
    const GameManager* level = GameManager::gameInstance.get();
    if (!level || !level->carController.get()) return false;
    if (!shown(level->dashCanvus) || !level->Check || level->GameCompleted || level->IsGameFail)
        return false;
    if (Time::timeScale() <= 0.0) return false;
    for (const Ref<GameObject>* panel :
         {&level->LevelInfoPanel, &level->UserManual, &level->pause_panel, &level->seting_Panel,
          &level->FailPanel, &level->gameComPanel, &level->TPlazaPanel})
        if (shown(*panel)) return false;
    return pumpPanelAllowed || !shown(level->Petrol_pump_Panel);
}

bool CoachingHints::outOfFuel() const {
    const GameManager* level = GameManager::gameInstance.get();
    const VehicleController* bus = level ? level->carController.get() : nullptr;
    return bus && bus->fuelTank <= 0.0f;
}

CoachingHints::BusFacts CoachingHints::busFacts() const {
    const VehicleController& bus = GameManager::gameInstance.require().carController.require();
    return {&bus, std::abs(bus.speedKmh()) < kStandingKmh, bus.throttleInput() > kPressed,
            bus.fuelTank > 0.0f};
}

bool CoachingHints::holds(Cause cause, const BusFacts& facts) const {
    // The bus as busFacts() found it this frame.
    const VehicleController& bus = *facts.bus;
    const bool standing = facts.standing;
    const bool pressing = facts.pressing;
    const bool hasFuel = facts.hasFuel;
    switch (cause) {
        case Cause::NoFuel:
            return !hasFuel;
        case Cause::EngineOff:
            return hasFuel && !bus.engineRunning && standing;
        case Cause::DoorsOpen:
            return Passengers_Board::ReadyToBoard && pressing;
        case Cause::Neutral:
            return bus.engineRunning && bus.NGear && pressing && !Passengers_Board::ReadyToBoard;
        case Cause::Reverse:
            return bus.engineRunning && !bus.NGear && bus.currentGear < 0 && pressing &&
                   !Passengers_Board::ReadyToBoard;
        case Cause::AtStopDoorsShut: {
            if (Passengers_Board::ReadyToBoard || !standing) return false;
            for (Component* c : engine().liveComponents(classInfoOf<Passengers_Board>())) {
                const auto* stop = static_cast<const Passengers_Board*>(c);
                // The stop shows its open-door prompt while the bus stands in its volume.
                if (shown(stop->openDoor) && stop->CurrentPassengers < stop->TotalPassengers)
                    return true;
            }
            return false;
        }
        case Cause::StopOnLeft: {
            const ObjectiveGuide* guide = this->guide();
            const Passengers_Board* stop = guide ? guide->objectiveStop() : nullptr;
            if (!stop || !guide->objectiveOnLeft() || &stop->gameObject() == announced_.get())
                return false;
            // Announced before the bus reaches it; once it stands there, the stop's own prompt
            // and hint take over.
            if (shown(stop->openDoor)) return false;
            const RoadNavigator* navigator = this->navigator();
            return navigator && navigator->routeDistance() < announceMetres;
        }
        case Cause::TimeShort: {
            const float left = secondsLeft();
            if (left >= shortTimeSeconds) return false;
            // Along the roads to the level's end, which the navigator's target is.
            const RoadNavigator* navigator = this->navigator();
            if (!navigator || !navigator->hasTarget()) return false;
            return navigator->roadDistanceTo(navigator->target()) > farSpeed * left;
        }
    }
    return false;
}

const ObjectiveGuide* CoachingHints::guide() const {
    return engine().findKeptObjectOfType(guide_);
}

const RoadNavigator* CoachingHints::navigator() const {
    return engine().findKeptObjectOfType(navigator_);
}

float CoachingHints::secondsLeft() const {
    const GameManager& level = GameManager::gameInstance.require();
    return static_cast<float>(std::max(level.curTime, 0) * 60 + std::max(level.Sec, 0));
}

bool CoachingHints::switchedOn() const {
    const Store& store = Engine::require().store();
    if (&store != switchStore_) {
        // Another store: a new watch, which tells of a change at its first question.
        switchWatch_ = {};
        switchStore_ = &store;
    }
    if (store.changedSince(PlayerSettings::kHintsKey, switchWatch_))
        switchOn_ = PlayerSettings::hintsOn();
    return switchOn_;
}

void CoachingHints::update() {
    const bool on = switchedOn();
    const bool noFuelHint = showing() && shownCause() == Cause::NoFuel;
    const bool pumpAllowed = noFuelHint || (!showing() && !given(Cause::NoFuel) && outOfFuel());
    if (!on || !playerDriving(pumpAllowed)) {
        // A panel, a pause or the end of the level takes the hint away; it has been given.
        hide();
        heldFor_.fill(0.0f);
        return;
    }
    const float dt = static_cast<float>(Time::deltaTime());
    if (showing()) {
        shownFor_ += dt;
        const Cause cause = shownCause();
        const bool brief = cause == Cause::TimeShort || cause == Cause::StopOnLeft;
        const bool expired = brief && shownFor_ >= timeHintSeconds;
        // The stop's announcement stays its while, or until the bus stands at the stop.
        const bool gone =
            cause == Cause::StopOnLeft ? atAnnouncedStop() : !holds(cause, busFacts());
        if (expired || gone) hide();
        return;
    }
    const bool pumpPanelUp = shown(GameManager::gameInstance->Petrol_pump_Panel);
    const BusFacts facts = busFacts();
    for (std::size_t i = 0; i < kCauseCount; ++i) {
        const Cause cause = static_cast<Cause>(i);
        if (given_[i] || !holds(cause, facts) || (pumpPanelUp && cause != Cause::NoFuel)) {
            heldFor_[i] = 0.0f;
            continue;
        }
        heldFor_[i] += dt;
        float wait = 0.5f;
        switch (cause) {
            case Cause::EngineOff:
                wait = stallSeconds;
                break;
            case Cause::DoorsOpen:
            case Cause::Neutral:
            case Cause::NoFuel:
                wait = pressSeconds;
                break;
            case Cause::Reverse:
                wait = reverseSeconds;
                break;
            case Cause::AtStopDoorsShut:
                wait = stopSeconds;
                break;
            case Cause::StopOnLeft:
            case Cause::TimeShort:
                break;
        }
        if (heldFor_[i] >= wait && show(cause)) return;
    }
}

bool CoachingHints::show(Cause cause) {
    // A hint names a control on screen; while none of its controls shows, it waits.
    std::string text = hintFor(cause);
    if (text.empty()) return false;
    const std::size_t i = static_cast<std::size_t>(cause);
    if (cause == Cause::StopOnLeft) {
        // Each stop on the left is announced once: the next one may be announced again.
        const ObjectiveGuide* guide = this->guide();
        const Passengers_Board* stop = guide ? guide->objectiveStop() : nullptr;
        announced_ = stop ? &stop->gameObject() : nullptr;
    } else {
        given_[i] = true;
    }
    showing_ = static_cast<int>(i);
    shownFor_ = 0.0f;
    hintText.require().text = std::move(text);
    hintPanel.require().setActive(true);
    return true;
}

bool CoachingHints::atAnnouncedStop() const {
    const GameObject* stop = announced_.get();
    const Passengers_Board* board = stop ? stop->getComponent<Passengers_Board>() : nullptr;
    return !board || shown(board->openDoor);
}

void CoachingHints::hide() {
    if (!showing()) return;
    showing_ = -1;
    if (GameObject* panel = hintPanel.get()) panel->setActive(false);
}

void CoachingHints::toggleHints() {
    PlayerSettings::setHintsOn(!PlayerSettings::hintsOn());
    if (!PlayerSettings::hintsOn()) hide();
    showToggle();
}

void CoachingHints::showToggle() {
    const bool on = PlayerSettings::hintsOn();
    if (GameObject* o = hintsOn.get()) o->setActive(on);
    if (GameObject* o = hintsOff.get()) o->setActive(!on);
}
