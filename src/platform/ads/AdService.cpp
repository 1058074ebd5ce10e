/*
 * Simulates ad networks: requests are answered at once from a readiness table, and time passes
 * only through frameUpdate. A full-screen show clears its readiness cell and fills shown_; the
 * ad's end goes through leaveScreen, which empties shown_, records the ending and, if a reload
 * delay is configured, sees to the next ad. Rewarded endings are also queued in pending_, which
 * frameUpdate empties towards the listeners. Each listener entry shares a flag with its
 * subscription handle, so dropping the handle silences the entry at once, and the entry itself is
 * swept out later.
 */
#include "platform/ads/AdService.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/GameObject.h"

namespace corvel {

namespace {

// A timed ad ends once its time has run, give or take rounding of the summed frame lengths.
constexpr double kTimeSlack = 1e-9;

// Gives a reference that is const when the grid is const, so one helper serves reading and
// writing, for the readiness flags and the reload timers alike.
template <class Grid>
auto& cell(Grid& grid, AdKind kind, AdNetwork network) {
    return at(at(grid, static_cast<long long>(kind)), static_cast<long long>(network));
}

}  // namespace

// The flag goes first: a dropped handle ends the entry whatever its owner does. hasOwner is needed
// because a null owner alone could mean either that none was given, which keeps the entry live, or
// that it is gone, which ends it.
bool AdService::Entry::live() const {
    if (!*subscribed) return false;
    if (!hasOwner) return true;
    const Component* target = owner.get();
    return target && !target->gameObject().destroyRequested();
}

AdService::AdService(Engine& engine) : Service(engine) {}

AdService::~AdService() = default;

// ---------------------------------------------------------------- configuration

void AdService::loadConfig(const std::filesystem::path& path) {
    applyConfig(AdConfig::fromFile(path));
}

// Overwrites earlier setReady changes. An ad already on screen stays there with the duration it
// was shown with, but its reload delay and timed ending are read from config_ when it ends, so the
// new values apply to it.
void AdService::applyConfig(const AdConfig& config) {
    config_ = config;
    ready_ = config.ready;
    reloads_ = {};
}

// ---------------------------------------------------------------- readiness

bool AdService::isReady(AdKind kind, AdNetwork network) const {
    return cell(ready_, kind, network);
}

void AdService::setReady(AdKind kind, AdNetwork network, bool ready) {
    cell(ready_, kind, network) = ready;
    // A countdown left running would later set the cell to true and undo a setReady to false.
    cell(reloads_, kind, network).reset();
}

// ---------------------------------------------------------------- full-screen ads

bool AdService::showInterstitial(AdNetwork network, const std::string& placement) {
    return showFullScreen(AdKind::Interstitial, network, placement);
}

bool AdService::showRewarded(AdNetwork network, const std::string& placement) {
    return showFullScreen(AdKind::Rewarded, network, placement);
}

bool AdService::showFullScreen(AdKind kind, AdNetwork network, const std::string& placement) {
    // A network shows nothing it has not loaded, and never over another full-screen ad.
    const bool accepted = isReady(kind, network) && !shown_;
    // Refused requests are recorded too, with accepted false.
    history_.push_back({Action::Show, kind, network, placement, accepted});
    if (!accepted) return false;

    cell(ready_, kind, network) = false;
    const double duration =
        kind == AdKind::Rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
    shown_ =
        Shown{Overlay{kind, network, placement, duration, duration}, 0.0, engine().frameCount()};
    return true;
}

std::optional<AdService::Overlay> AdService::currentOverlay() const {
    if (!shown_) return std::nullopt;
    return shown_->overlay;
}

bool AdService::completeShownRewarded() {
    return endRewarded(true);
}

bool AdService::skipShownRewarded() {
    return endRewarded(false);
}

// Works in both end modes. An interstitial on screen also gives false, since only frameUpdate
// closes those.
bool AdService::endRewarded(bool watched) {
    if (!shown_ || shown_->overlay.kind != AdKind::Rewarded) return false;
    // The listeners hear of it at the next frameUpdate, on the main thread.
    pending_.push_back({watched, shown_->overlay.network, shown_->overlay.placement});
    // Comes after the event is queued, because it empties shown_, from which the event takes its
    // network and placement.
    leaveScreen(watched ? Action::Completed : Action::Skipped);
    return true;
}

// Reads shown_ unchecked, so callers must make sure that an ad is on screen.
void AdService::leaveScreen(Action how) {
    const Overlay overlay = shown_->overlay;
    shown_.reset();
    history_.push_back({how, overlay.kind, overlay.network, overlay.placement, true});
    // The network starts loading its next ad once the last one has left the screen.
    if (!config_.reloadSeconds) return;
    // With no delay the cell is ready before this call returns, so another show can succeed in the
    // same frame. A positive delay is left to frameUpdate to count down.
    if (*config_.reloadSeconds <= 0.0) {
        cell(ready_, overlay.kind, overlay.network) = true;
    } else {
        cell(reloads_, overlay.kind, overlay.network) = *config_.reloadSeconds;
    }
}

// ---------------------------------------------------------------- banner

bool AdService::showBanner(AdNetwork network, BannerPosition position, BannerSize size,
                           const std::string& placement) {
    const bool accepted = isReady(AdKind::Banner, network);
    history_.push_back({Action::Show, AdKind::Banner, network, placement, accepted});
    // A refused request leaves the banner already on screen in place.
    if (accepted) banner_ = Banner{network, placement, position, size};
    return accepted;
}

bool AdService::hideBanner(AdNetwork network, const std::string& placement) {
    const bool accepted = banner_ && banner_->network == network && banner_->placement == placement;
    history_.push_back({Action::Hide, AdKind::Banner, network, placement, accepted});
    if (accepted) banner_.reset();
    return accepted;
}

// ---------------------------------------------------------------- events

AdSubscription AdService::onRewardedCompleted(Listener listener, Component* owner,
                                              std::string operation) {
    return subscribe(completedListeners_, std::move(listener), owner, std::move(operation));
}

AdSubscription AdService::onRewardedSkipped(Listener listener, Component* owner,
                                            std::string operation) {
    return subscribe(skippedListeners_, std::move(listener), owner, std::move(operation));
}

AdSubscription AdService::subscribe(std::vector<Entry>& list, Listener listener, Component* owner,
                                    std::string operation) {
    if (!listener) throw GameError("an ad event listener needs a function");
    // Sweeping here keeps the list from growing when components subscribe and unsubscribe
    // repeatedly while no event arrives.
    prune(list);
    auto subscribed = std::make_shared<bool>(true);
    list.push_back(Entry{std::move(listener), Ref<Component>(owner), owner != nullptr,
                         std::move(operation), subscribed});
    // The handle holds the flag weakly, the entry holds it strongly. A caller that lets the
    // returned handle go switches its listener off immediately.
    return AdSubscription(subscribed);
}

std::size_t AdService::completedListeners() const {
    return countLive(completedListeners_);
}

std::size_t AdService::skippedListeners() const {
    return countLive(skippedListeners_);
}

std::size_t AdService::countLive(const std::vector<Entry>& list) {
    std::size_t n = 0;
    for (const Entry& e : list) n += e.live() ? 1 : 0;
    return n;
}

void AdService::prune(std::vector<Entry>& list) {
    std::erase_if(list, [](const Entry& e) { return !e.live(); });
}

void AdService::deliver(const Event& event) {
    std::vector<Entry>& list = event.completed ? completedListeners_ : skippedListeners_;
    // A listener may subscribe or unsubscribe others while it runs: walk a copy, and check each
    // entry again just before its call.
    const std::vector<Entry> snapshot = list;
    // The copies share their flags with the originals, so an unsubscription made during the walk
    // is noticed. A listener added meanwhile is not in the copy and first hears the next event.
    for (const Entry& entry : snapshot) {
        if (!entry.live()) continue;
        engine().guarded(entry.owner.get(), entry.operation,
                         [&] { entry.listener(event.network, event.placement); });
    }
    prune(list);
}

// ---------------------------------------------------------------- frames

void AdService::frameUpdate(double unscaledDelta) {
    // Reloads are counted before ads are ended, so a reload started by an ad ending below keeps
    // its full delay until the next update. With a delay of 5 and updates of 0.5, the ad is ready
    // on the tenth.
    for (AdKind kind : kAdKinds) {
        for (AdNetwork network : kAdNetworks) {
            std::optional<double>& left = cell(reloads_, kind, network);
            if (!left) continue;
            *left -= unscaledDelta;
            if (*left <= kTimeSlack) {
                left.reset();
                cell(ready_, kind, network) = true;
            }
        }
    }

    if (shown_) {
        // An ad shown during this frame starts counting with the next one.
        if (shown_->shownFrame != engine().frameCount()) shown_->elapsed += unscaledDelta;
        // Refers into shown_, so it must not be used once leaveScreen or endRewarded below has
        // run.
        Overlay& overlay = shown_->overlay;
        // The last frame usually overshoots: for a duration of 3, an elapsed time of 2.99 plus a
        // frame of 0.02 makes 3.01, which shows as 0 left and counts as time up. A duration of 0
        // is up at the first update.
        overlay.secondsLeft = std::max(0.0, overlay.durationSeconds - shown_->elapsed);
        const bool timeUp = shown_->elapsed + kTimeSlack >= overlay.durationSeconds;
        if (overlay.kind == AdKind::Interstitial) {
            if (endMode_ == EndMode::Manual || timeUp) leaveScreen(Action::Closed);
        } else if (endMode_ == EndMode::Timed && timeUp) {
            endRewarded(config_.rewardedEnding == AdConfig::Ending::Watched);
        }
    }

    // Events raised while delivering wait for the next frame.
    std::vector<Event> events;
    // Swapped after the ad step, so a rewarded ad that has just run out is delivered in this same
    // update. The loop walks a local list, which a listener ending another ad cannot grow
    // underneath it.
    events.swap(pending_);
    for (const Event& event : events) deliver(event);
}

}  // namespace corvel
