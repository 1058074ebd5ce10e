#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/NameTable.h"

namespace corvel {

// The ad networks the mediation service reaches: its default interstitial network, Audience
// Network and AdMob.
enum class AdNetwork { Default, AudienceNetwork, AdMob };

// The networks' names in data files and scripts, in the order of the enum.
inline constexpr NameTable<AdNetwork, 3> kAdNetworkNames{{{
    {AdNetwork::Default, "default"},
    {AdNetwork::AudienceNetwork, "AudienceNetwork"},
    {AdNetwork::AdMob, "AdMob"},
}}};

// Every network, in the order of the enum (for tables and loops).
inline constexpr std::array<AdNetwork, 3> kAdNetworks = kAdNetworkNames.values();

constexpr std::string_view adNetworkName(AdNetwork network) {
    return kAdNetworkNames.nameOf(network);
}
constexpr std::optional<AdNetwork> adNetworkFromName(std::string_view name) {
    return kAdNetworkNames.find(name);
}

}  // namespace corvel
