#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui/Widget.h"

namespace corvel {

// A picture on screen: a named sprite, tinted.
class Image : public Widget {
    CORVEL_COMPONENT(Image)

  public:
    Image() = default;
    explicit Image(std::string spriteName) : sprite(std::move(spriteName)) {}
    static void reflect(ClassBuilder<Image>& c) { c.field("sprite", &Image::sprite); }

    std::string sprite;
    Vector3 color{1.0f};
};

}  // namespace corvel
