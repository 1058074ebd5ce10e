#pragma once

#include <string>
#include <string_view>

namespace corvel {

// Why a data file's text cannot be read as JSON, and where: "line 3, column 14: the number
// 1e400 is too large for a number". Empty when the text parses. The loaders call it once their
// own parse has failed, so that every message names the place in the file, also for a number
// out of range, which the JSON library reports without one.
std::string jsonTextFailure(std::string_view text);

}  // namespace corvel
