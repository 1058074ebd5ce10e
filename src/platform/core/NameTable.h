#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvel {

// The names of an enum's values in data files and scripts, written once: names for values,
// values for names (exact, case-sensitive), and the list of names for messages.
template <class E, std::size_t N>
struct NameTable {
    std::array<std::pair<E, std::string_view>, N> entries;

    // Every value, in the table's order.
    constexpr std::array<E, N> values() const {
        std::array<E, N> all{};
        for (std::size_t i = 0; i < N; ++i) all[i] = entries[i].first;
        return all;
    }
    constexpr std::string_view nameOf(E value) const {
        for (const auto& [v, name] : entries)
            if (v == value) return name;
        return "?";
    }
    constexpr std::optional<E> find(std::string_view name) const {
        for (const auto& [v, n] : entries)
            if (n == name) return v;
        return std::nullopt;
    }
    // The names for a message: "a, b, c" or, with last given, "a, b or c".
    std::string list(std::string_view separator, std::string_view last = {}) const {
        std::string text;
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) text += (i + 1 == N && !last.empty()) ? last : separator;
            text += entries[i].second;
        }
        return text;
    }
};

}  // namespace corvel
