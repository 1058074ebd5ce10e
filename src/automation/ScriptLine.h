#pragma once

#include <span>
#include <vector>

#include "automation/ScriptWord.h"

namespace corvel {

// One command of a script: its line number (from 1) and its words, the command word first.
struct ScriptLine {
    int number = 0;
    std::vector<ScriptWord> words;

    // The words after the command word.
    std::span<const ScriptWord> arguments() const {
        return words.empty() ? std::span<const ScriptWord>()
                             : std::span<const ScriptWord>(words).subspan(1);
    }
};

}  // namespace corvel
