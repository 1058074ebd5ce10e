#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/core/NameTable.h"

namespace corvel {

// The kinds of ad a network serves: a full-screen interstitial, a full-screen rewarded ad that
// the player may watch to the end or skip, and a banner strip.
enum class AdKind { Interstitial, Rewarded, Banner };

// The kinds' names in data files and scripts, in the order of the enum.
inline constexpr NameTable<AdKind, 3> kAdKindNames{{{
    {AdKind::Interstitial, "interstitial"},
    {AdKind::Rewarded, "rewarded"},
    {AdKind::Banner, "banner"},
}}};

// Every kind, in the order of the enum.
inline constexpr std::array<AdKind, 3> kAdKinds = kAdKindNames.values();

constexpr std::string_view adKindName(AdKind kind) {
    return kAdKindNames.nameOf(kind);
}
constexpr std::optional<AdKind> adKindFromName(std::string_view name) {
    return kAdKindNames.find(name);
}

}  // namespace corvel
