#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/AdKind.h"
#include "platform/ads/AdNetwork.h"

namespace corvel {

// How the ad-mediation stand-in behaves, as data/ads.json describes it: which kinds of ad each
// network has loaded at start, how long a full-screen ad runs (seconds of unscaled time), how a
// rewarded ad that runs its course ends, and how long a network takes to load its next ad.
//
//   { "ready": { "interstitial": { "default": true, "AudienceNetwork": true, "AdMob": false },
//                "rewarded": { ... }, "banner": { ... } },
//     "durationSeconds": { "interstitial": 3, "rewarded": 15 },
//     "rewardedEnding": "watched",          // or "skipped"
//     "reloadSeconds": 5 }                  // or null: a shown ad is never replaced
//
// A network or kind left out of "ready" has nothing loaded.
struct AdConfig {
    // How a rewarded ad ends when it runs its whole length.
    enum class Ending { Watched, Skipped };

    // Readiness at start, by kind, then network.
    std::array<std::array<bool, kAdNetworks.size()>, kAdKinds.size()> ready{};
    // How long an interstitial and a rewarded ad stay on screen.
    double interstitialSeconds = 0.0;
    double rewardedSeconds = 0.0;
    Ending rewardedEnding = Ending::Watched;
    // Delay before a network has a new ad of a kind after its last one left the screen; none
    // means it never loads another by itself.
    std::optional<double> reloadSeconds;

    // Whether the kind is loaded on the network at start.
    bool isReady(AdKind kind, AdNetwork network) const;
    void setReady(AdKind kind, AdNetwork network, bool on);

    // Reads a config file. A missing or malformed file raises a GameError naming the file and
    // the entry that is wrong.
    static AdConfig fromFile(const std::filesystem::path& path);
    // Reads config text; source names it in error messages.
    static AdConfig fromText(std::string_view text, const std::string& source);
};

}  // namespace corvel
