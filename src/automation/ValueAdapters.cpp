/*
 * Keeps two lookup tables of small functions that turn engine state into Values: one keyed by a
 * component's class, the other by a path name. The constructor fills both with the built-in
 * readers, and later registrations go through the same two add methods. A lookup hands back a
 * pointer to the stored function, or null when there is none; the caller runs it, so a value is
 * read at that moment and not when the reader was registered.
 */
#include "automation/ValueAdapters.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/vehicle/VehicleSettings.h"

namespace corvel {

ValueAdapters::ValueAdapters() {
    // The static_cast in these readers is unchecked: each must be registered under the very class
    // it casts to, and be handed only instances of it.
    addComponentReader(classInfoOf<TextLabel>(), [](const Component& c) {
        return Value::ofString(static_cast<const TextLabel&>(c).text);
    });
    addComponentReader(classInfoOf<InputField>(), [](const Component& c) {
        return Value::ofString(static_cast<const InputField&>(c).text);
    });
    addComponentReader(classInfoOf<Button>(), [](const Component& c) {
        return Value::ofBool(static_cast<const Button&>(c).interactable);
    });
    addComponentReader(classInfoOf<Slider>(), [](const Component& c) {
        return Value::ofFloat(static_cast<const Slider&>(c).value());
    });
    // A sound compares as whether it plays, the global pause notwithstanding.
    addComponentReader(classInfoOf<AudioSource>(), [](const Component& c) {
        return Value::ofBool(static_cast<const AudioSource&>(c).isPlaying());
    });

    addEnginePath("timeScale", [](Engine& e) { return Value::ofFloat(e.timeScale()); });
    addEnginePath("gameTime", [](Engine& e) { return Value::ofFloat(e.sceneTime()); });
    // The service is looked up inside the reader, on each read, so building the adapters needs no
    // engine.
    addEnginePath("cursorVisible",
                  [](Engine& e) { return Value::ofBool(e.service<Input>().cursorVisible()); });
    addEnginePath("cursorLocked",
                  [](Engine& e) { return Value::ofBool(e.service<Input>().cursorLocked()); });
    addEnginePath("audioPaused",
                  [](Engine& e) { return Value::ofBool(e.service<AudioSystem>().paused()); });
    addEnginePath("controlMode", [](Engine& e) {
        return Value::ofInt(e.service<VehicleSettings>().mobileControlMode);
    });
}

void ValueAdapters::addComponentReader(const ClassInfo& info, ComponentReader reader) {
    components_[&info] = std::move(reader);
}

void ValueAdapters::addEnginePath(std::string name, EngineReader reader) {
    enginePaths_[std::move(name)] = std::move(reader);
}

const ValueAdapters::ComponentReader* ValueAdapters::componentReader(const ClassInfo& info) const {
    // The key is the ClassInfo's address, so a class derived from a registered one finds nothing
    // here unless it has its own entry.
    auto it = components_.find(&info);
    return it == components_.end() ? nullptr : &it->second;
}

const ValueAdapters::EngineReader* ValueAdapters::enginePath(std::string_view name) const {
    auto it = enginePaths_.find(name);
    // The pointer leads into a map node: adding other names leaves it valid, and registering this
    // name again changes the function it points to.
    return it == enginePaths_.end() ? nullptr : &it->second;
}

}  // namespace corvel
