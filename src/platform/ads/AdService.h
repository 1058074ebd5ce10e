#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdConfig.h"
#include "platform/ads/AdKind.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSubscription.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace corvel {

class Component;

// The ad-mediation service of a run: a stand-in for the networks the game asks for ads. Each
// network reports per kind whether it has an ad loaded; showing one uses it up, and the network
// loads its next one after the configured delay. A shown interstitial or rewarded ad is a
// full-screen overlay that the front end draws; a banner is a strip at a recorded position and
// size. The end of a rewarded ad (watched or skipped) reaches the listeners as an event, always
// from frameUpdate on the main thread, never from inside the show call.
//
// Rewarded ads end in one of two ways. Manual mode (the default, used by tests and scripted
// runs): the ad stays on screen until completeShownRewarded() or skipShownRewarded() (the
// script's "ads complete" / "ads skip"), and an interstitial leaves the screen at the end of the
// frame it was shown in, since nobody is there to sit through it. Timed mode (the window game):
// each ad ends by itself after its duration in unscaled time, which runs on while the game's time
// scale is 0; a rewarded ad then ends as the config says.
//
// Readiness does not depend on the placement: every placement of a network shares its loaded ad.
// The placement is carried through to the events and the history.
class AdService : public Service {
  public:
    // How shown ads end (see above).
    enum class EndMode { Manual, Timed };
    // Where a banner sits on screen.
    enum class BannerPosition { Top, Bottom };
    // A banner's size in density-independent pixels.
    struct BannerSize {
        int width = 320;
        int height = 50;
        friend bool operator==(const BannerSize&, const BannerSize&) = default;
    };
    // The networks' standard banner: 320 x 50.
    static constexpr BannerSize kStandardBanner{320, 50};
    // The placement every request of the game uses.
    static constexpr const char* kDefaultPlacement = "DefaultPlacement";

    // The full-screen ad on screen, for the front end to draw.
    struct Overlay {
        AdKind kind = AdKind::Interstitial;
        AdNetwork network = AdNetwork::Default;
        std::string placement;
        double durationSeconds = 0.0;
        // Unscaled seconds until it would end by itself in timed mode (0 once run out).
        double secondsLeft = 0.0;
    };
    // The banner on screen.
    struct Banner {
        AdNetwork network = AdNetwork::Default;
        std::string placement;
        BannerPosition position = BannerPosition::Top;
        BannerSize size = kStandardBanner;
    };
    // What happened to an ad, as recorded in the history.
    enum class Action {
        Show,       // a show request; accepted says whether the ad went on screen
        Hide,       // a banner hide request; accepted says whether a banner was hidden
        Closed,     // an interstitial left the screen
        Completed,  // a rewarded ad was watched to the end
        Skipped,    // a rewarded ad was skipped
    };
    // One line of the history.
    struct Record {
        Action action = Action::Show;
        AdKind kind = AdKind::Interstitial;
        AdNetwork network = AdNetwork::Default;
        std::string placement;
        bool accepted = true;
        friend bool operator==(const Record&, const Record&) = default;
    };
    // A listener of the rewarded-completed or rewarded-skipped event.
    using Listener = std::function<void(AdNetwork network, const std::string& placement)>;

    explicit AdService(Engine& engine);
    ~AdService() override;

    // --- configuration ---
    // Reads the config file (data/ads.json) and applies it: readiness, durations, ending, reload
    // delay; pending reloads are dropped. A missing or malformed file raises a GameError naming
    // the file and the entry, and leaves the service as it was.
    void loadConfig(const std::filesystem::path& path);
    // Applies a config already read.
    void applyConfig(const AdConfig& config);
    const AdConfig& config() const { return config_; }
    EndMode endMode() const { return endMode_; }
    void setEndMode(EndMode mode) { endMode_ = mode; }

    // --- readiness ---
    // Whether the network has an ad of the kind loaded.
    bool isReady(AdKind kind, AdNetwork network) const;
    // Makes the network report an ad of the kind loaded or not (the script's "ads ready");
    // cancels a reload of that kind that was under way.
    void setReady(AdKind kind, AdNetwork network, bool ready);

    // --- full-screen ads ---
    // Shows an interstitial of the network. False, with nothing shown, when none is loaded or a
    // full-screen ad is already on screen. Showing uses the loaded ad up.
    bool showInterstitial(AdNetwork network = AdNetwork::Default,
                          const std::string& placement = kDefaultPlacement);
    // Shows a rewarded ad of the network, under the same rules; its end comes as an event.
    bool showRewarded(AdNetwork network, const std::string& placement = kDefaultPlacement);
    // The full-screen ad on screen, if any.
    std::optional<Overlay> currentOverlay() const;
    // Ends the rewarded ad on screen as watched to the end; false when none is shown.
    bool completeShownRewarded();
    // Ends the rewarded ad on screen as skipped; false when none is shown.
    bool skipShownRewarded();

    // --- banner ---
    // Shows the network's banner at the position and size, in place of any banner shown. False
    // when the network has no banner loaded. A banner stays loaded while shown and hidden.
    bool showBanner(AdNetwork network, BannerPosition position, BannerSize size = kStandardBanner,
                    const std::string& placement = kDefaultPlacement);
    // Hides the banner of the network and placement; false when that banner is not shown.
    bool hideBanner(AdNetwork network, const std::string& placement = kDefaultPlacement);
    // The banner on screen, if any.
    const std::optional<Banner>& banner() const { return banner_; }

    // --- events ---
    // Subscribes to the rewarded-completed event. With an owner, the listener is skipped once
    // the owner is destroyed or its object marked for destruction (a copy of a single-instance
    // component that removes itself at wake never hears an event), and a failure inside it is
    // logged as "error: Class.operation: ...".
    [[nodiscard]] AdSubscription onRewardedCompleted(Listener listener, Component* owner = nullptr,
                                                     std::string operation = "onRewardedCompleted");
    // Subscribes to the rewarded-skipped event, likewise.
    [[nodiscard]] AdSubscription onRewardedSkipped(Listener listener, Component* owner = nullptr,
                                                   std::string operation = "onRewardedSkipped");
    // Listeners currently registered for each event (dead owners and dropped handles excluded).
    std::size_t completedListeners() const;
    std::size_t skippedListeners() const;

    // --- record ---
    // Every request and ending so far, oldest first, for tests and tools.
    const std::vector<Record>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

    // Counts down reloads and timed ads, then delivers the events that came up.
    void frameUpdate(double unscaledDelta) override;

  private:
    struct Entry {
        Listener listener;
        Ref<Component> owner;
        bool hasOwner = false;
        std::string operation;
        std::shared_ptr<bool> subscribed;
        bool live() const;
    };
    struct Shown {
        Overlay overlay;
        double elapsed = 0.0;
        std::uint64_t shownFrame = 0;
    };
    struct Event {
        bool completed = false;
        AdNetwork network = AdNetwork::Default;
        std::string placement;
    };
    using Table = std::array<std::array<bool, kAdNetworks.size()>, kAdKinds.size()>;
    using Timers =
        std::array<std::array<std::optional<double>, kAdNetworks.size()>, kAdKinds.size()>;

    bool showFullScreen(AdKind kind, AdNetwork network, const std::string& placement);
    bool endRewarded(bool watched);
    void leaveScreen(Action how);
    AdSubscription subscribe(std::vector<Entry>& list, Listener listener, Component* owner,
                             std::string operation);
    void deliver(const Event& event);
    static std::size_t countLive(const std::vector<Entry>& list);
    static void prune(std::vector<Entry>& list);

    AdConfig config_;
    EndMode endMode_ = EndMode::Manual;
    Table ready_{};
    Timers reloads_{};
    std::optional<Shown> shown_;
    std::optional<Banner> banner_;
    std::vector<Event> pending_;
    std::vector<Entry> completedListeners_;
    std::vector<Entry> skippedListeners_;
    std::vector<Record> history_;
};

}  // namespace corvel
