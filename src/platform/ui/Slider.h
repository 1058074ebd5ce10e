#pragma once

#include <algorithm>

#include "platform/ui/Widget.h"

namespace corvel {

// A gauge or a handle between a minimum and a maximum.
class Slider : public Widget {
    CORVEL_COMPONENT(Slider)

  public:
    static void reflect(ClassBuilder<Slider>& c) {
        c.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue);
        c.property("value", [](const Slider& s) { return s.value(); });
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    // A setting the player drags by its knob; otherwise a gauge that the game fills.
    bool handle = false;

    float value() const { return value_; }
    // Sets the value, kept between the minimum and the maximum.
    void setValue(float v) {
        value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    }
    void setMaxValue(float v) {
        maxValue = v;
        setValue(value_);
    }

  private:
    float value_ = 0.0f;
};

}  // namespace corvel
