#pragma once

#include <string>

#include "platform/ui/Widget.h"

namespace corvel {

// A text box the player types into.
class InputField : public Widget {
    CORVEL_COMPONENT(InputField)

  public:
    static void reflect(ClassBuilder<InputField>& c) { c.field("text", &InputField::text); }

    std::string text;
    std::size_t characterLimit = 0;  // 0: no limit

    // Sets the text as typing it would, cut at the character limit.
    void type(const std::string& typed) {
        text = (characterLimit > 0 && typed.size() > characterLimit)
                   ? typed.substr(0, characterLimit)
                   : typed;
    }
};

}  // namespace corvel
