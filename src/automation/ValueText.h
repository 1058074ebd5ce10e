#pragma once

#include <string>

#include "platform/core/Value.h"
#include "platform/store/Store.h"

namespace corvel {

// A text in double quotes, with \" and \\ escaped, as the runner prints texts.
std::string quotedText(const std::string& text);
// A value as the runner prints it: true/false, integers plain, numbers with at most seven
// significant digits, texts quoted, positions as three numbers, lists in brackets, "none" for an
// absent value. Objects and components print as their object's active-in-hierarchy flag.
std::string valueText(const Value& value);
// A preference-store value as the runner prints it: its type, a space, and the value ("int 5",
// "float 24.4", "string \"Ann\"").
std::string storedValueText(const Store::StoredValue& value);

}  // namespace corvel
