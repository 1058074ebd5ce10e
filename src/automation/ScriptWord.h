#pragma once

#include <optional>
#include <string>

namespace corvel {

// How a script writes its numbers, for the messages that refuse another spelling (1e3, 0x10, +2).
inline constexpr const char* kPlainNumber = "a plain decimal number (as 2.5 or -3, no exponent)";
inline constexpr const char* kPlainWholeNumber =
    "a plain decimal whole number (as 12 or -3, no exponent)";

// One word of a script line, as the lexer read it.
struct ScriptWord {
    // The word with its quotes removed and its escapes decoded.
    std::string text;
    // The word exactly as written in the script, quotes and escapes included.
    std::string raw;
    // Length of the leading double-quoted part of text; 0 when the word does not start with a
    // quote. A word like "Main Panel".activeSelf has its quoted part followed by plain text.
    std::size_t quotedLength = 0;
    bool startsQuoted = false;

    // True when the whole word was one double-quoted text.
    bool quoted() const { return startsQuoted && quotedLength == text.size(); }
    // True when the word is exactly the plain (unquoted) keyword.
    bool isKeyword(const char* keyword) const { return !startsQuoted && text == keyword; }

    // The word read as a plain decimal number (-3, 2.5), when it is one.
    std::optional<double> number() const;
    // The word read as a plain decimal whole number (-3, 12), when it is one.
    std::optional<long long> integer() const;
};

}  // namespace corvel
