#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace corvel {

// A line of text on screen.
class TextLabel : public Widget {
    CORVEL_COMPONENT(TextLabel)

  public:
    // A caption lets presses through to what lies under it.
    TextLabel() { raycastTarget = false; }
    explicit TextLabel(std::string initial) : text(std::move(initial)) { raycastTarget = false; }
    static void reflect(ClassBuilder<TextLabel>& c) { c.field("text", &TextLabel::text); }

    std::string text;
    float fontSize = 24.0f;
    bool centred = false;  // across its rect, as a title is; otherwise from its left edge
    // Kept on one line, cut with "..." where it would run out of its rect (a player's name);
    // otherwise a long text wraps.
    bool oneLine = false;
};

}  // namespace corvel
