#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvel {

// The ad networks the mediation service reaches: its default interstitial network, Audience
// Network and AdMob.
enum class AdNetwork { Default, AudienceNetwork, AdMob };

// Every network, in the order of the enum (for tables and loops).
inline constexpr std::array<AdNetwork, 3> kAdNetworks{AdNetwork::Default,
                                                      AdNetwork::AudienceNetwork, AdNetwork::AdMob};

// The network's name in data files and scripts: "default", "AudienceNetwork", "AdMob".
constexpr std::string_view adNetworkName(AdNetwork network) {
    switch (network) {
        case AdNetwork::Default:
            return "default";
        case AdNetwork::AudienceNetwork:
            return "AudienceNetwork";
        case AdNetwork::AdMob:
            return "AdMob";
    }
    return "?";
}

// The network of that name (exact, case-sensitive), or nothing.
constexpr std::optional<AdNetwork> adNetworkFromName(std::string_view name) {
    for (AdNetwork network : kAdNetworks)
        if (adNetworkName(network) == name) return network;
    return std::nullopt;
}

}  // namespace corvel
