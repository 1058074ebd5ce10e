#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/GameError.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

namespace corvel {

class Component;
class GameObject;
class Transform;

// What the engine knows of one component class: its name, the operations that buttons, delayed
// calls and scripts can call by name, its inspectable fields, and how to copy an instance.
class ClassInfo {
  public:
    struct Operation {
        int arity = 0;                                     // 0 or 1 argument
        std::function<void(Component&, const Arg&)> call;  // empty for routines
        std::function<Routine(Component&)> routine;        // set for timed routines
    };
    // Where a handle sits within a field: kNotHere, kWholeField, or an index into a list.
    static constexpr long long kNotHere = -2;
    static constexpr long long kWholeField = -1;
    struct Field {
        bool isStatic = false;
        std::function<Value(const Component*)> get;  // static fields ignore the pointer
        // Set for handle fields (a Ref or a list of them): finds the handle at an address.
        std::function<long long(const Component*, const void*)> locate;
        // Puts a scene object into the field, as a scene builder wires it: the object itself,
        // its transform or the component of the field's type on it, or one more entry of a
        // list of those. Returns false when the object carries no such component. Empty for
        // fields that hold no scene reference.
        std::function<bool(Component&, GameObject&)> wire;
    };

    explicit ClassInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const Operation* findOperation(std::string_view op) const;
    const Field* findField(std::string_view field) const;
    std::vector<std::string> fieldNames() const;
    std::unique_ptr<Component> clone(const Component& source) const;
    // "Class.field" or "Class.field[i]" of the handle field that holds the address `where`, in the
    // given instance (its member fields) or the class (its static fields, owner null); empty when
    // none holds it.
    std::string nameOfHandle(const Component* owner, const void* where) const;

    void addOperation(std::string op, Operation operation);
    void addField(std::string field, Field entry);
    void setClone(std::function<std::unique_ptr<Component>(const Component&)> cloner);

  private:
    std::string name_;
    std::map<std::string, Operation, std::less<>> operations_;
    std::map<std::string, Field, std::less<>> fields_;
    std::function<std::unique_ptr<Component>(const Component&)> clone_;
};

// Every component class the process has registered, by name.
class ClassRegistry {
  public:
    static ClassRegistry& instance();
    ClassInfo& create(const std::string& name);
    const ClassInfo* find(std::string_view name) const;
    // "Class.field" of the static handle field at `where`, empty when no class has one there.
    std::string nameOfStaticHandle(const void* where) const;

  private:
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

// Turning field types into inspectable values.
namespace detail {

inline Value toValue(bool v) {
    return Value::ofBool(v);
}
inline Value toValue(int v) {
    return Value::ofInt(v);
}
inline Value toValue(long long v) {
    return Value::ofInt(v);
}
inline Value toValue(float v) {
    return Value::ofFloat(v);
}
inline Value toValue(double v) {
    return Value::ofFloat(v);
}
inline Value toValue(const std::string& v) {
    return Value::ofString(v);
}
inline Value toValue(const Vector3& v) {
    return Value::ofVector(v);
}
Value toValue(GameObject* v);
Value toValue(Transform* v);
Value toValue(Component* v);
inline Value toValue(const Ref<GameObject>& v) {
    return toValue(v.get());
}
Value toValue(const Ref<Transform>& v);
template <class C>
requires std::is_base_of_v<Component, C> Value toValue(const Ref<C>& v) {
    return toValue(static_cast<Component*>(v.get()));
}
template <class C>
requires std::is_base_of_v<Component, C> Value toValue(C* v) {
    return toValue(static_cast<Component*>(v));
}
template <class E>
Value toValue(const std::vector<E>& list) {
    std::vector<Value> items;
    items.reserve(list.size());
    for (const auto& e : list) items.push_back(toValue(e));
    return Value::ofList(std::move(items));
}

// Finding a handle by its address inside a field; kNotHere for fields that hold no handles.
template <class F>
long long locateHandle(const F&, const void*) {
    return ClassInfo::kNotHere;
}
template <class E>
long long locateHandle(const Ref<E>& handle, const void* where) {
    return static_cast<const void*>(&handle) == where ? ClassInfo::kWholeField
                                                      : ClassInfo::kNotHere;
}
template <class E>
long long locateHandle(const std::vector<Ref<E>>& list, const void* where) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (static_cast<const void*>(&list[i]) == where) return static_cast<long long>(i);
    return ClassInfo::kNotHere;
}
template <class F>
inline constexpr bool isHandleField = false;
template <class E>
inline constexpr bool isHandleField<Ref<E>> = true;
template <class E>
inline constexpr bool isHandleField<std::vector<Ref<E>>> = true;

// Wiring a scene object into a reference field (see ClassInfo::Field::wire).
std::vector<Component*> componentsOf(GameObject& object);
Transform* transformOf(GameObject& object);

template <class C>
bool wireInto(Ref<C>& slot, GameObject& object) {
    if constexpr (std::is_same_v<C, GameObject>) {
        slot = &object;
        return true;
    } else if constexpr (std::is_same_v<C, Transform>) {
        slot = transformOf(object);
        return true;
    } else {
        for (Component* c : componentsOf(object))
            if (C* match = dynamic_cast<C*>(c)) {
                slot = match;
                return true;
            }
        return false;
    }
}
template <class E>
bool wireInto(std::vector<E>& list, GameObject& object) {
    E entry;
    if (!wireInto(entry, object)) return false;
    list.push_back(std::move(entry));
    return true;
}

// Reading a script argument as the type an operation takes.
template <class P>
std::remove_cvref_t<P> fromArg(const Arg& arg) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<T, std::string>) {
        if (auto s = std::get_if<std::string>(&arg)) return *s;
        if (auto i = std::get_if<long long>(&arg)) return std::to_string(*i);
        if (auto d = std::get_if<double>(&arg)) return std::to_string(*d);
        throw GameError("the operation takes a text argument");
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto i = std::get_if<long long>(&arg)) return *i != 0;
        if (auto s = std::get_if<std::string>(&arg)) {
            if (*s == "true") return true;
            if (*s == "false") return false;
        }
        throw GameError("the operation takes a flag argument");
    } else if constexpr (std::is_integral_v<T>) {
        if (auto i = std::get_if<long long>(&arg)) return static_cast<T>(*i);
        throw GameError("the operation takes a whole-number argument");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto i = std::get_if<long long>(&arg)) return static_cast<T>(*i);
        if (auto d = std::get_if<double>(&arg)) return static_cast<T>(*d);
        throw GameError("the operation takes a number argument");
    } else {
        static_assert(sizeof(T) == 0, "operations by name take int, float, bool or text");
    }
}

}  // namespace detail

// The fluent registration a component class gives in its static reflect() function.
template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // An inspectable member field.
    template <class F>
    ClassBuilder& field(std::string name, F T::*member) {
        ClassInfo::Field entry;
        entry.get = [member](const Component* c) {
            return detail::toValue(static_cast<const T*>(c)->*member);
        };
        if constexpr (detail::isHandleField<F>) {
            entry.locate = [member](const Component* c, const void* where) {
                return detail::locateHandle(static_cast<const T*>(c)->*member, where);
            };
            entry.wire = [member](Component& c, GameObject& object) {
                return detail::wireInto(static_cast<T&>(c).*member, object);
            };
        }
        info_.addField(std::move(name), std::move(entry));
        return *this;
    }
    // An inspectable static field of the class.
    template <class F>
    ClassBuilder& staticField(std::string name, F* variable) {
        ClassInfo::Field entry;
        entry.isStatic = true;
        entry.get = [variable](const Component*) { return detail::toValue(*variable); };
        if constexpr (detail::isHandleField<F>) {
            entry.locate = [variable](const Component*, const void* where) {
                return detail::locateHandle(*variable, where);
            };
        }
        info_.addField(std::move(name), std::move(entry));
        return *this;
    }
    // An inspectable value computed from the instance.
    template <class Getter>
    ClassBuilder& property(std::string name, Getter getter) {
        ClassInfo::Field entry;
        entry.get = [getter](const Component* c) {
            return detail::toValue(getter(*static_cast<const T*>(c)));
        };
        info_.addField(std::move(name), std::move(entry));
        return *this;
    }
    // An operation without argument.
    template <class R>
    ClassBuilder& op(std::string name, R (T::*method)()) {
        if constexpr (std::is_same_v<R, Routine>) {
            ClassInfo::Operation entry;
            entry.routine = [method](Component& c) { return (static_cast<T&>(c).*method)(); };
            info_.addOperation(std::move(name), std::move(entry));
        } else {
            info_.addOperation(
                std::move(name),
                {0, [method](Component& c, const Arg&) { (static_cast<T&>(c).*method)(); }, {}});
        }
        return *this;
    }
    // An operation with one argument.
    template <class R, class P>
    ClassBuilder& op(std::string name, R (T::*method)(P)) {
        info_.addOperation(std::move(name),
                           {1,
                            [method](Component& c, const Arg& arg) {
                                (static_cast<T&>(c).*method)(detail::fromArg<P>(arg));
                            },
                            {}});
        return *this;
    }

  private:
    ClassInfo& info_;
};

template <class T>
concept Reflectable = requires(ClassBuilder<T>& b) {
    T::reflect(b);
};

// The class record of T, registered on first use.
template <class T>
const ClassInfo& classInfoOf() {
    static ClassInfo& info = []() -> ClassInfo& {
        ClassInfo& created = ClassRegistry::instance().create(T::kTypeName);
        if constexpr (std::is_copy_constructible_v<T>) {
            created.setClone([](const Component& source) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(source));
            });
        }
        ClassBuilder<T> builder(created);
        if constexpr (Reflectable<T>) T::reflect(builder);
        return created;
    }();
    return info;
}

}  // namespace corvel

// Declares a component class: its engine name and its class record.
#define CORVEL_COMPONENT(Type)                              \
  public:                                                   \
    static constexpr const char* kTypeName = #Type;         \
    const ::corvel::ClassInfo& classInfo() const override { \
        return ::corvel::classInfoOf<Type>();               \
    }                                                       \
                                                            \
  private:
