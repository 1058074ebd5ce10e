#pragma once

#include <string>
#include <string_view>
#include <vector>

// The keys a keyboard player presses for the level's on-screen buttons. The window binds them;
// the hints and the user manual name them, so a text never names a key that does something else.
struct ControlKey {
    const char* key;          // as the help overlay, the hints and the README name it
    const char* description;  // what it does
    // The buttons it presses: the first of them that is shown and can be pressed.
    std::vector<std::string> buttons;
};

// Every key that presses a button of the game.
const std::vector<ControlKey>& controlKeys();

// The key that presses the named button, or nullptr when no key does.
const ControlKey* keyForButton(const std::string& button);

// Whether a button's name is one a key's list names: the name itself, or, for an entry ending
// in '*', any name that starts with what comes before it (the stops' own door buttons).
bool controlNameMatches(std::string_view entry, std::string_view name);
