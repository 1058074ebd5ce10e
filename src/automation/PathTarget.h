#pragma once

#include <string>

#include "platform/core/Value.h"

namespace corvel {

// What a script path named at one moment: a scene object, a component, a number, flag, text or
// position, or nothing, with the reason why (no live instance, an empty reference, an index
// outside its list). Absence is a state of the game, not a mistake of the script.
struct PathTarget {
    Value value;
    // Why value is absent: "no live GameManager", "GameManager.panel is empty", ...
    std::string absence;

    bool present() const { return value.kind != Value::Kind::None; }
};

}  // namespace corvel
