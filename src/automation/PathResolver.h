#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/PathTarget.h"
#include "automation/ScriptWord.h"
#include "automation/ValueAdapters.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace corvel {

class Engine;

// Resolves the paths of a script against the loaded scenes:
//   Class.field, Class.field[INDEX], Class.field[INDEX].field2   a field of the first live
//                                                                instance; Class#N for the N-th
//   Class, Class#N                      the object that carries the component
//   "Name"                              the first object of that name in scene order
//   ... .name .tag .activeSelf .position  on anything that names an object
//   engine.NAME                         a value of the engine (ValueAdapters)
// Static fields are read without an instance; a component reached through a field can be
// followed by the fields of its own class. Names that do not exist (a class, a field, an engine
// value) and malformed paths raise a ScriptError; a path that is well named but has nothing
// behind it now resolves to an absent target.
class PathResolver {
  public:
    PathResolver(Engine& engine, const ValueAdapters& adapters)
        : engine_(engine), adapters_(adapters) {}

    // What the path names now.
    PathTarget resolve(const ScriptWord& path) const;
    // What a target is compared with: an object's active-in-hierarchy flag, a component read
    // through its class's reader (or its object's flag when it has none), other values as they
    // are; lists item by item.
    Value reading(const Value& target) const;

    // The text a target shows: a text value, a component read as a text (a label, an input
    // field), or on a named object the first such component; nothing when it shows no text.
    std::optional<std::string> textOf(const Value& target) const;

    // The scene object a target names: the object itself, or the object carrying a component.
    static GameObject* objectOf(const Value& target);
    // The component of type T a target names: the component itself, or the first T on a named
    // object.
    template <class T>
    static T* componentOf(const Value& target) {
        if (target.kind == Value::Kind::Component) return dynamic_cast<T*>(target.component);
        if (target.kind == Value::Kind::Object) return target.object->getComponent<T>();
        return nullptr;
    }
    // The registered component class of that name; a ScriptError when there is none.
    static const ClassInfo& componentClass(std::string_view name);

  private:
    PathTarget resolveObjectPath(const ScriptWord& path) const;
    PathTarget resolveClassPath(const ScriptWord& path) const;

    Engine& engine_;
    const ValueAdapters& adapters_;
};

}  // namespace corvel
