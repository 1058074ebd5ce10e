#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace corvel {

class ClassInfo;
class Component;
class Engine;

// What a script compares a path with. A component class with a reader is read through it when a
// path names one of its instances (a text label reads as its text, a button as its interactable
// flag, a slider as its value, an audio source as whether it plays); the engine.* paths are
// readers of the engine (its time, the cursor, the global audio pause, the vehicle controller's
// mobile control mode). Later pieces plug their readers in here.
class ValueAdapters {
  public:
    using ComponentReader = std::function<Value(const Component&)>;
    using EngineReader = std::function<Value(Engine&)>;

    // The widget readers and the engine paths the engine itself answers.
    ValueAdapters();

    // Reads instances of exactly that class through reader (replaces an earlier one).
    void addComponentReader(const ClassInfo& info, ComponentReader reader);
    // Answers the path engine.NAME (replaces an earlier one).
    void addEnginePath(std::string name, EngineReader reader);

    const ComponentReader* componentReader(const ClassInfo& info) const;
    const EngineReader* enginePath(std::string_view name) const;

  private:
    std::map<const ClassInfo*, ComponentReader> components_;
    std::map<std::string, EngineReader, std::less<>> enginePaths_;
};

}  // namespace corvel
