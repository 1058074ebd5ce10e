#pragma once

#include <string_view>
#include <vector>

#include "automation/ScriptWord.h"

namespace corvel {

// Splits a script line into words: words are separated by spaces, a word with spaces or '#' is
// written in double quotes with \" and \\ as escapes, and '#' at the start of a word begins a
// comment that runs to the end of the line. A '#' inside a word stays (Class#1.field).
class ScriptLexer {
  public:
    // The words of one line; none for a blank or comment-only line. A malformed line (an
    // unterminated quote, an unknown escape, a quote inside a word) raises a ScriptError.
    static std::vector<ScriptWord> split(std::string_view line);
};

}  // namespace corvel
