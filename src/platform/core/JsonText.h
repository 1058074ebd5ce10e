#pragma once

#include <string>
#include <string_view>

namespace corvel {

// Why a data file's text cannot be read as JSON, and where: "line 3, column 14: the number
// 1e400 is too large for a number". Empty when the text parses. The loaders call it once their
// own parse has failed, so that every message names the place in the file, also for a number
// out of range, which the JSON library reports without one.
std::string jsonTextFailure(std::string_view text);

// The text with its control characters (a newline, a tab, an escape) written as JSON escapes
// ("\n", "\t", "\u001b"), so that a message quoting a data file's names stays one line and
// shows what the file holds.
std::string oneLineText(std::string_view text);

}  // namespace corvel
