#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/store/Store.h"
#include "platform/ui/Slider.h"

// Applies the stored steering sensitivity of the control scheme in use to the vehicle system,
// and keeps the settings' three sensitivity sliders (one per scheme) and the store in step: a
// slider the player moves is stored at once.
class SteeringSensitivity : public corvel::Component {
    CORVEL_COMPONENT(SteeringSensitivity)

  public:
    static void reflect(corvel::ClassBuilder<SteeringSensitivity>& c);

    // The sliders by control scheme 0-2 (steering wheel, tilt, touch buttons); any may be missing.
    std::vector<corvel::Ref<corvel::Slider>> sliders;

    void start() override;
    void update() override;

  private:
    std::array<float, 3> shownValues_{};
    // The sensitivity last read from the store, and the store, the scheme and its key it was read
    // for: the same read gives the same value while none of them changes.
    float readValue_ = 1.0f;
    const corvel::Store* readStore_ = nullptr;
    std::optional<int> readScheme_;
    std::string readKey_;
    corvel::Store::KeyWatch readWatch_;
};
