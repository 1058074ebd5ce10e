/*
 * Turns script values and stored preferences into printable text. Both printers send strings
 * through quotedText and numbers through the shared number formatters, so a text or number looks
 * the same whichever printer wrote it.
 */
#include "automation/ValueText.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"

namespace corvel {

std::string quotedText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // The backslash is escaped as well as the quote, so an inner quote can't be mistaken for
        // the closing one: a"b becomes "a\"b".
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string valueText(const Value& value) {
    switch (value.kind) {
        case Value::Kind::None:
            return "none";
        case Value::Kind::Bool:
            return value.flag ? "true" : "false";
        case Value::Kind::Int:
            return intText(value.integer);
        case Value::Kind::Float:
            return floatText(value.number);
        case Value::Kind::String:
            return quotedText(value.text);
        case Value::Kind::Vector:
            return floatText(value.vector.x) + " " + floatText(value.vector.y) + " " +
                   floatText(value.vector.z);
        case Value::Kind::Object:
            return value.object->activeInHierarchy() ? "true" : "false";
        case Value::Kind::Component:
            return value.component->gameObject().activeInHierarchy() ? "true" : "false";
        case Value::Kind::List: {
            std::string text = "[";
            for (std::size_t i = 0; i < value.items.size(); ++i) {
                if (i > 0) text += ", ";
                // Items go through this same function, so lists nest and texts inside them keep
                // their quotes: 1 and a list of true and "a" print as [1, [true, "a"]].
                text += valueText(value.items[i]);
            }
            return text + "]";
        }
    }
    // Reached only if kind holds something outside the cases above, since each of them returns.
    return "none";
}

std::string storedValueText(const Store::StoredValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "int " + intText(*i);
    if (const float* f = std::get_if<float>(&value)) return "float " + floatText(*f);
    // With int and float ruled out above, the value must be a string; std::get would throw on any
    // other type.
    return "string " + quotedText(std::get<std::string>(value));
}

}  // namespace corvel
