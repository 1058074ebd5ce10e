#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace corvel {

// The kinds of ad a network serves: a full-screen interstitial, a full-screen rewarded ad that
// the player may watch to the end or skip, and a banner strip.
enum class AdKind { Interstitial, Rewarded, Banner };

// Every kind, in the order of the enum.
inline constexpr std::array<AdKind, 3> kAdKinds{AdKind::Interstitial, AdKind::Rewarded,
                                                AdKind::Banner};

// The kind's name in data files and scripts: "interstitial", "rewarded", "banner".
constexpr std::string_view adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
        case AdKind::Banner:
            return "banner";
    }
    return "?";
}

// The kind of that name (exact, case-sensitive), or nothing.
constexpr std::optional<AdKind> adKindFromName(std::string_view name) {
    for (AdKind kind : kAdKinds)
        if (adKindName(kind) == name) return kind;
    return std::nullopt;
}

}  // namespace corvel
