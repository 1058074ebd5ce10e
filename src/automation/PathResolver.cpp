/*
 * Turns the text of a script path into the value it names at this moment. A path that starts with
 * a quoted name goes to resolveObjectPath, any other to resolveClassPath, which reads a head
 * (engine, Class or Class#N) and then follows .field and [INDEX] steps one by one. One PathCursor
 * is passed along by reference through these helpers, so each continues where the last one
 * stopped. Mistakes in the path throw a ScriptError, while a value missing from the running game
 * comes back as an absent PathTarget with its reason. reading and textOf then turn a resolved
 * value into what a script compares or sees.
 */
#include "automation/PathResolver.h"

#include <cctype>
#include <exception>

#include "automation/ScriptError.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"

namespace corvel {

namespace {

// Reads a path left to right.
class PathCursor {
  public:
    explicit PathCursor(const std::string& text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    bool peek(char c) const { return !atEnd() && text_[pos_] == c; }
    // Moves on only when the character matches, so a caller can try one form of step and then
    // another at the same place.
    bool eat(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    // A name: a letter or '_' followed by letters, digits and '_'; empty when there is none.
    std::string identifier() {
        const std::size_t start = pos_;
        // A digit cannot start a name: at "9a" the result is empty and the position has not moved.
        // The casts to unsigned char are needed because the character tests are undefined for
        // negative values.
        if (atEnd() ||
            !(std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            return {};
        while (!atEnd() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // A whole number of at most nine digits; -1 when there is none.
    long long count() {
        const std::size_t start = pos_;
        long long value = 0;
        // Stopping after nine digits keeps the value far from overflow. A tenth digit is then seen
        // by the next test and refused: "1234567890" gives -1 instead of a shortened number.
        // Leading zeros are accepted, so "007" reads as 7.
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_])) &&
               pos_ - start < 9)
            value = value * 10 + (text_[pos_++] - '0');
        if (pos_ == start || (!atEnd() && std::isdigit(static_cast<unsigned char>(text_[pos_]))))
            return -1;
        return value;
    }
    // The path read so far, for messages.
    std::string consumed() const { return text_.substr(0, pos_); }

  private:
    // A reference, not a copy: the text must outlive the cursor. resolveClassPath passes the text
    // of its own path argument, which lasts for the whole call.
    const std::string& text_;
    std::size_t pos_ = 0;
};

[[noreturn]] void malformed(const ScriptWord& path, const std::string& detail) {
    throw ScriptError("malformed path " + path.raw + ": " + detail);
}

[[noreturn]] void unknown(const ScriptWord& path, const std::string& detail) {
    throw ScriptError("unknown path " + path.raw + ": " + detail);
}

bool isObjectProperty(std::string_view name) {
    return name == "name" || name == "tag" || name == "activeSelf" || name == "position";
}

// The name must already have passed isObjectProperty, because a name that matches none of the
// tests falls through to the position.
Value objectProperty(const GameObject& object, std::string_view name) {
    if (name == "name") return Value::ofString(object.name());
    if (name == "tag") return Value::ofString(object.tag());
    if (name == "activeSelf") return Value::ofBool(object.activeSelf());
    return Value::ofVector(object.transform().position());
}

const char* kindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Bool:
            return "a flag";
        case Value::Kind::Int:
        case Value::Kind::Float:
            return "a number";
        case Value::Kind::String:
            return "a text";
        case Value::Kind::Vector:
            return "a position";
        case Value::Kind::List:
            return "a list";
        case Value::Kind::Object:
            return "a scene object";
        case Value::Kind::Component:
            return "a component";
        case Value::Kind::None:
            break;
    }
    return "nothing";
}

// Reads a field through its getter; a getter that fails inside game code leaves the target
// absent with the failure as the reason.
PathTarget readField(const ClassInfo::Field& field, const Component* instance) {
    // A null instance is what firstField passes for a static field. Only exceptions derived from
    // std::exception become an absence; others pass through to the caller.
    try {
        return {field.get(instance), {}};
    } catch (const std::exception& failure) {
        return {Value::none(), failure.what()};
    }
}

}  // namespace

const ClassInfo& PathResolver::componentClass(std::string_view name) {
    const ClassInfo* info = ClassRegistry::instance().find(name);
    if (!info) throw ScriptError("unknown component class " + std::string(name));
    return *info;
}

PathTarget PathResolver::resolve(const ScriptWord& path) const {
    return path.startsQuoted ? resolveObjectPath(path) : resolveClassPath(path);
}

PathTarget PathResolver::resolveObjectPath(const ScriptWord& path) const {
    // quotedLength divides the text into name and remainder. For "Bus Stop".position it is 8,
    // which gives the name Bus Stop and the rest .position.
    const std::string name = path.text.substr(0, path.quotedLength);
    const std::string rest = path.text.substr(path.quotedLength);
    std::string property;
    if (!rest.empty()) {
        // The property is checked before the object is looked up, so a misspelt one is a script
        // error even while no such object exists.
        if (rest.front() != '.' || !isObjectProperty(rest.substr(1)))
            malformed(path,
                      "an object can be followed only by .name, .tag, .activeSelf or .position");
        property = rest.substr(1);
    }
    // The absence message shows the name as the script wrote it, quotes included, by cutting the
    // length of the rest off the raw word: "Stop".tag has 10 characters and a rest of 4, which
    // leaves the 6 of "Stop".
    GameObject* object = engine_.findObject(name);
    if (!object)
        return {Value::none(),
                "no object named " + path.raw.substr(0, path.raw.size() - rest.size())};
    if (property.empty()) return {Value::ofObject(object), {}};
    return {objectProperty(*object, property), {}};
}

namespace {

// engine.NAME: a value the engine answers through its reader.
PathTarget enginePath(const ScriptWord& path, PathCursor& cursor, const ValueAdapters& adapters,
                      Engine& engine) {
    if (!cursor.eat('.')) malformed(path, "name a value of the engine, as engine.timeScale");
    const std::string name = cursor.identifier();
    // An engine value is a single name with no further steps, so engine.timeScale.x is malformed,
    // not an attempt to look inside a number.
    if (name.empty() || !cursor.atEnd())
        malformed(path, "name a value of the engine, as engine.timeScale");
    const ValueAdapters::EngineReader* reader = adapters.enginePath(name);
    if (!reader) unknown(path, "the engine has no value named " + name);
    return {(*reader)(engine), {}};
}

// Class or Class#N: the N-th live instance of a class, in scene order.
struct InstanceName {
    const ClassInfo* info = nullptr;
    std::string className;
    long long number = 0;
    std::string text;  // as the path wrote it, for messages
};

// Instances are numbered from 0, and a plain class name keeps the default 0, the first one. With
// three live, #2 is the last and #3 is absent, with "(3 live)" added to the reason. When none is
// live, the reason names just the class.
PathTarget liveInstance(const Engine& engine, const InstanceName& name) {
    const std::vector<Component*> live = engine.liveComponents(*name.info);
    if (name.number < static_cast<long long>(live.size()))
        return {Value::ofComponent(live[static_cast<std::size_t>(name.number)]), {}};
    if (live.empty()) return {Value::none(), "no live " + name.className};
    return {Value::none(), "no live " + name.text + " (" + std::to_string(live.size()) + " live)"};
}

// Class.first: a static field, a field of the instance, or a property of its object.
PathTarget firstField(const ScriptWord& path, const Engine& engine, const InstanceName& name,
                      const std::string& first) {
    // The class's own fields are tried first, so a field called name or tag hides the object
    // property of that name. A static field is read before any instance is sought and therefore
    // works when none is live.
    if (const ClassInfo::Field* field = name.info->findField(first)) {
        if (field->isStatic) return readField(*field, nullptr);
        PathTarget target = liveInstance(engine, name);
        return target.present() ? readField(*field, target.value.component) : target;
    }
    if (isObjectProperty(first)) {
        PathTarget target = liveInstance(engine, name);
        if (!target.present()) return target;
        return {objectProperty(target.value.component->gameObject(), first), {}};
    }
    unknown(path, "class " + name.className + " has no field named " + first);
}

// [INDEX] after before, on a list target.
PathTarget indexStep(const ScriptWord& path, PathCursor& cursor, const PathTarget& target,
                     const std::string& before) {
    // followSteps has already consumed the opening bracket. The form of the index is checked
    // before the kind of the value, so a bad index is reported as malformed whatever it is applied
    // to.
    const long long index = cursor.count();
    if (index < 0 || !cursor.eat(']')) malformed(path, "an index is a whole number in [ ]");
    if (target.value.kind != Value::Kind::List)
        unknown(path, before + " is " + kindName(target.value.kind) + ", not a list");
    const std::size_t size = target.value.items.size();
    // The last valid index is one less than the size: on a list of 3 items, 2 is read and 3 is
    // absent. A short list is a state of the game, so this does not throw.
    if (index >= static_cast<long long>(size))
        return {Value::none(), "index " + std::to_string(index) + " is outside " + before + " (" +
                                   std::to_string(size) + " items)"};
    return {target.value.items[static_cast<std::size_t>(index)], {}};
}

// .name after before: a field of a component (or a property of its object), or a property of a
// scene object.
PathTarget fieldStep(const ScriptWord& path, const PathTarget& target, const std::string& before,
                     const std::string& name) {
    switch (target.value.kind) {
        case Value::Kind::Component: {
            Component* component = target.value.component;
            // The lookup uses the class of the component found, not the class the path began with.
            // As in firstField, a field comes before an object property of the same name.
            if (const ClassInfo::Field* field = component->classInfo().findField(name))
                return readField(*field, component);
            if (isObjectProperty(name)) return {objectProperty(component->gameObject(), name), {}};
            unknown(path, before + " is a " + component->classInfo().name() +
                              ", which has no field named " + name);
        }
        case Value::Kind::Object:
            if (!isObjectProperty(name))
                unknown(path, before +
                                  " is a scene object: it has only .name, .tag, .activeSelf "
                                  "and .position");
            return {objectProperty(*target.value.object, name), {}};
        default:
            unknown(path, before + " is " + kindName(target.value.kind) + ", which has no fields");
    }
}

// The rest of a path whose value is absent must still be well formed, so a typo is not hidden
// by an absent value.
void requireWellFormedRest(const ScriptWord& path, PathCursor& cursor) {
    // Only the form of the remaining steps can be checked here, since without a value there is no
    // class to look their names up in. After an empty reference, .panel[x] still throws, but a
    // misspelt field name goes unnoticed.
    while (!cursor.atEnd()) {
        if (cursor.eat('[')) {
            if (cursor.count() < 0 || !cursor.eat(']'))
                malformed(path, "an index is a whole number in [ ]");
        } else if (!cursor.eat('.') || cursor.identifier().empty()) {
            malformed(path, "expected .field or [INDEX] after " + cursor.consumed());
        }
    }
}

// Follows the [INDEX] and .field steps from target to the end of the path.
PathTarget followSteps(const ScriptWord& path, PathCursor& cursor, PathTarget target) {
    while (true) {
        // Absence is tested before the end of the path, so an empty reference in the last step
        // gets its reason too. A reason that is already set, such as a getter's failure, is kept.
        // Otherwise the text consumed so far names the step that came out empty: with an empty
        // panel, GameManager.panel.name stops at "GameManager.panel is empty".
        if (!target.present()) {
            if (target.absence.empty()) target.absence = cursor.consumed() + " is empty";
            requireWellFormedRest(path, cursor);
            return target;
        }
        if (cursor.atEnd()) return target;
        // Taken before the next step is consumed, so messages name the value that the step was
        // applied to.
        const std::string before = cursor.consumed();
        if (cursor.eat('[')) {
            target = indexStep(path, cursor, target, before);
            continue;
        }
        if (!cursor.eat('.')) malformed(path, "expected .field or [INDEX] after " + before);
        const std::string name = cursor.identifier();
        if (name.empty()) malformed(path, "expected a field name after " + before + ".");
        target = fieldStep(path, target, before, name);
    }
}

}  // namespace

PathTarget PathResolver::resolveClassPath(const ScriptWord& path) const {
    PathCursor cursor(path.text);
    const std::string head = cursor.identifier();
    if (head.empty())
        malformed(path, "a path starts with a class name, engine or a quoted object name");
    // The word engine is tested before the class registry, so a component class of that name could
    // not be reached by a path.
    if (head == "engine") return enginePath(path, cursor, adapters_, engine_);

    InstanceName name;
    // The registry is searched directly, not through componentClass, so that the error can quote
    // the whole path.
    name.info = ClassRegistry::instance().find(head);
    if (!name.info) unknown(path, "no component class named " + head);
    name.className = head;
    if (cursor.eat('#')) {
        name.number = cursor.count();
        if (name.number < 0) malformed(path, "# is followed by the instance number, from 0");
    }
    // Saved before the dot is consumed, so messages show Class or Class#N exactly as written.
    name.text = cursor.consumed();

    // Class alone names the object that carries the instance.
    if (cursor.atEnd()) {
        // The value becomes the object and not the component, so reading it gives the active flag
        // instead of what the class's reader would return.
        PathTarget target = liveInstance(engine_, name);
        if (target.present()) target.value = Value::ofObject(&target.value.component->gameObject());
        return target;
    }
    if (!cursor.eat('.')) malformed(path, "expected . after " + name.text);
    const std::string first = cursor.identifier();
    if (first.empty()) malformed(path, "expected a field name after " + name.text + ".");
    return followSteps(path, cursor, firstField(path, engine_, name, first));
}

// Lists are read by recursion, so nested lists are converted at every depth and an empty list
// stays empty. Numbers, texts, flags, positions and an absent value come back unchanged.
Value PathResolver::reading(const Value& target) const {
    switch (target.kind) {
        case Value::Kind::Object:
            return Value::ofBool(target.object->activeInHierarchy());
        case Value::Kind::Component: {
            const Component& component = *target.component;
            if (const ValueAdapters::ComponentReader* reader =
                    adapters_.componentReader(component.classInfo()))
                return (*reader)(component);
            return Value::ofBool(component.gameObject().activeInHierarchy());
        }
        case Value::Kind::List: {
            std::vector<Value> items;
            items.reserve(target.items.size());
            for (const Value& item : target.items) items.push_back(reading(item));
            return Value::ofList(std::move(items));
        }
        default:
            return target;
    }
}

std::optional<std::string> PathResolver::textOf(const Value& target) const {
    if (target.kind == Value::Kind::Object) {
        // Components are tried in their order on the object, passing over dead ones and those
        // without a reader. One whose reader gives something other than a text does not end the
        // search. The recursive call receives a component, so it takes the branch below and goes
        // no deeper.
        for (const auto& component : target.object->components()) {
            if (component->alive() && adapters_.componentReader(component->classInfo()))
                if (auto text = textOf(Value::ofComponent(component.get()))) return text;
        }
        return std::nullopt;
    }
    // A component without a reader is read as a flag here and so shows no text. The text can be
    // moved out because value is a local copy.
    Value value = reading(target);
    if (value.kind != Value::Kind::String) return std::nullopt;
    return std::move(value.text);
}

// Null means that the target is neither an object nor a component; commands that need an object,
// such as drive to, test for it and reject the path.
GameObject* PathResolver::objectOf(const Value& target) {
    if (target.kind == Value::Kind::Object) return target.object;
    if (target.kind == Value::Kind::Component) return &target.component->gameObject();
    return nullptr;
}

}  // namespace corvel
