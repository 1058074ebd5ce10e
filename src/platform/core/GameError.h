#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvel {

// A violated expectation inside game code: a bad index, a missing reference, an unknown
// operation. The engine catches it at the callback boundary, logs one "error: " line naming the
// component and operation, and the game goes on.
class GameError : public std::runtime_error {
  public:
    explicit GameError(const std::string& what) : std::runtime_error(what) {}
};

// What a caught failure says: a standard exception's message, or, for a throw of anything else
// (a number, a string literal, a type of our own), that it was not a standard exception.
inline std::string describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const char* text) {
        return std::string("non-standard throw of the text \"") + text + "\"";
    } catch (...) {
        return "non-standard throw (not a std::exception)";
    }
}

// Checked list access: stored and passed indices are never trusted.
template <class List>
decltype(auto) at(List& list, long long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw GameError("index " + std::to_string(index) + " is outside a list of " +
                        std::to_string(list.size()));
    }
    return list[static_cast<std::size_t>(index)];
}

// True when index addresses an element of list.
template <class List>
bool inRange(const List& list, long long index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace corvel
