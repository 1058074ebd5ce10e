/*
 * Carries steering sensitivity from the sliders to the store and from the store to the vehicle
 * settings. start() fills the sliders and then runs update() once, so the sensitivity applies
 * before the first frame. Each update() first stores moved sliders, then applies the value of the
 * scheme in use, so a move takes effect in the same pass.
 */
#include "level/SteeringSensitivity.h"

#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/PlayerSettings.h"

using namespace corvel;

void SteeringSensitivity::reflect(ClassBuilder<SteeringSensitivity>& c) {
    c.field("sliders", &SteeringSensitivity::sliders);
    c.property("applied", [](const SteeringSensitivity&) {
        return VehicleSettings::current().steerSensitivity();
    });
}

void SteeringSensitivity::start() {
    for (std::size_t i = 0; i < sliders.size() && i < shownValues_.size(); ++i) {
        const float stored = PlayerSettings::steerSensitivity(static_cast<int>(i));
        if (Slider* slider = sliders[i].get()) {
            slider->minValue = VehicleSettings::kMinSteerSensitivity;
            slider->maxValue = VehicleSettings::kMaxSteerSensitivity;
            slider->setValue(stored);
            // Read back from the slider because its limits may have changed the number. Recording
            // what it shows keeps update() from taking that correction for a player's move and
            // storing it.
            shownValues_[i] = slider->value();
        }
    }
    update();
}

void SteeringSensitivity::update() {
    for (std::size_t i = 0; i < sliders.size() && i < shownValues_.size(); ++i) {
        const Slider* slider = sliders[i].get();
        if (!slider || slider->value() == shownValues_[i]) continue;
        shownValues_[i] = slider->value();
        PlayerSettings::setSteerSensitivity(static_cast<int>(i), slider->value());
    }
    VehicleSettings& settings = VehicleSettings::current();
    // A mode no scheme picks (the joystick) steers as made.
    const std::optional<int> scheme = controlSchemeOfMode(settings.mode());
    // Read from the store again only when the scheme's key changed; another store or scheme
    // takes a new watch, which tells of a change at its first question.
    const Store& store = Engine::require().store();
    if (&store != readStore_ || scheme != readScheme_) {
        readStore_ = &store;
        readScheme_ = scheme;
        readKey_ = scheme ? PlayerSettings::steerSensitivityKey(*scheme) : std::string();
        readWatch_ = {};
    }
    // Without a scheme the store is not asked at all, and the neutral factor 1 replaces whatever
    // an earlier scheme left in readValue_.
    if (!scheme)
        readValue_ = 1.0f;
    else if (store.changedSince(readKey_, readWatch_))
        readValue_ = PlayerSettings::steerSensitivity(*scheme);
    settings.setSteerSensitivity(readValue_);
}
