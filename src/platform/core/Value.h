#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"

namespace corvel {

class GameObject;
class Component;

// An argument passed to an operation by name: none, a whole number, a number or a text.
using Arg = std::variant<std::monostate, long long, double, std::string>;

// What an inspectable field reads as, for tools and tests: a flag, a number, a text, a vector,
// a scene object, a component or a list of these.
struct Value {
    enum class Kind { None, Bool, Int, Float, String, Vector, Object, Component, List };

    Kind kind = Kind::None;
    bool flag = false;
    long long integer = 0;
    double number = 0.0;
    std::string text;
    Vector3 vector{0.0f};
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::vector<Value> items;

    static Value none() { return {}; }
    static Value ofBool(bool v) {
        Value r;
        r.kind = Kind::Bool;
        r.flag = v;
        return r;
    }
    static Value ofInt(long long v) {
        Value r;
        r.kind = Kind::Int;
        r.integer = v;
        return r;
    }
    static Value ofFloat(double v) {
        Value r;
        r.kind = Kind::Float;
        r.number = v;
        return r;
    }
    static Value ofString(std::string v) {
        Value r;
        r.kind = Kind::String;
        r.text = std::move(v);
        return r;
    }
    static Value ofVector(const Vector3& v) {
        Value r;
        r.kind = Kind::Vector;
        r.vector = v;
        return r;
    }
    static Value ofObject(GameObject* v) {
        Value r;
        r.kind = v ? Kind::Object : Kind::None;
        r.object = v;
        return r;
    }
    static Value ofComponent(Component* v) {
        Value r;
        r.kind = v ? Kind::Component : Kind::None;
        r.component = v;
        return r;
    }
    static Value ofList(std::vector<Value> v) {
        Value r;
        r.kind = Kind::List;
        r.items = std::move(v);
        return r;
    }
};

}  // namespace corvel
