/*
 * Holds the record of each registered component class and answers lookups by name, or backwards
 * from the address of a handle to the field that contains it. The backward search serves error
 * texts: missingReferenceText tries the static fields of all classes first, then the components of
 * the current engine's objects. Records are filled through ClassBuilder when classInfoOf first
 * runs for a class, and the registry owns them from then on.
 */
#include "platform/core/ClassInfo.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace corvel {

const ClassInfo::Operation* ClassInfo::findOperation(std::string_view op) const {
    auto it = operations_.find(op);
    return it == operations_.end() ? nullptr : &it->second;
}

const ClassInfo::Field* ClassInfo::findField(std::string_view field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClassInfo::fieldNames() const {
    std::vector<std::string> names;
    for (const auto& [name, field] : fields_) names.push_back(name);
    return names;
}

std::unique_ptr<Component> ClassInfo::clone(const Component& source) const {
    // The cloner is set only for copy-constructible classes, so for others this throws.
    if (!clone_) throw GameError("components of class " + name_ + " cannot be copied");
    return clone_(source);
}

std::string ClassInfo::nameOfHandle(const Component* owner, const void* where) const {
    for (const auto& [name, field] : fields_) {
        // Computed properties and plain values have no locate. A null owner must skip member
        // fields, because their locate reads through the owner pointer.
        if (!field.locate || field.isStatic != (owner == nullptr)) continue;
        const long long at = field.locate(owner, where);
        if (at == kNotHere) continue;
        std::string found = name_ + "." + name;
        // With class Bus and field doors, index 2 gives "Bus.doors[2]"; a single handle gives just
        // "Bus.doors".
        if (at != kWholeField) {
            // Appended piece by piece: GCC 12 at -O3 takes "[" + text + "]" for an overlapping
            // copy.
            found += '[';
            found += std::to_string(at);
            found += ']';
        }
        return found;
    }
    return {};
}

void ClassInfo::addOperation(std::string op, Operation operation) {
    // Registering a name again replaces the earlier operation.
    operations_[std::move(op)] = std::move(operation);
}

void ClassInfo::addField(std::string field, Field entry) {
    fields_[std::move(field)] = std::move(entry);
}

void ClassInfo::setClone(std::function<std::unique_ptr<Component>(const Component&)> cloner) {
    clone_ = std::move(cloner);
}

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

ClassInfo& ClassRegistry::create(const std::string& name) {
    // Asking twice for a name returns the same record. Records sit behind pointers owned by the
    // map, so references handed out stay valid as more classes are added.
    auto& slot = classes_[name];
    if (!slot) slot = std::make_unique<ClassInfo>(name);
    return *slot;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

std::string ClassRegistry::nameOfStaticHandle(const void* where) const {
    for (const auto& [name, info] : classes_) {
        std::string found = info->nameOfHandle(nullptr, where);
        if (!found.empty()) return found;
    }
    return {};
}

namespace detail {
std::string missingReferenceText(const void* where) {
    std::string field = ClassRegistry::instance().nameOfStaticHandle(where);
    // Without a running engine only static fields can be named, and the general text is used for
    // the rest.
    if (const Engine* engine = Engine::current(); engine && field.empty()) {
        engine->forEachObject([&](const GameObject& object) {
            for (const auto& c : object.components()) {
                // This return leaves only the lambda, so the walk still visits the remaining
                // objects; the check keeps the first name found from being overwritten.
                if (!field.empty()) return;
                field = c->classInfo().nameOfHandle(c.get(), where);
            }
        });
    }
    return field.empty() ? "missing reference (a handle outside every inspectable field)"
                         : "missing reference " + field;
}

// Defined here because the header only forward-declares GameObject, while its wiring templates
// need the component list. The pointers are borrowed; the object keeps ownership.
std::vector<Component*> componentsOf(GameObject& object) {
    std::vector<Component*> found;
    for (const auto& c : object.components()) found.push_back(c.get());
    return found;
}
Transform* transformOf(GameObject& object) {
    return &object.transform();
}
Value toValue(GameObject* v) {
    return Value::ofObject(v);
}
Value toValue(Transform* v) {
    // A transform is shown as the object that carries it, and a null one as a null object.
    return Value::ofObject(v ? &v->gameObject() : nullptr);
}
Value toValue(Component* v) {
    return Value::ofComponent(v);
}
Value toValue(const Ref<Transform>& v) {
    return toValue(v.get());
}
}  // namespace detail

}  // namespace corvel
