/*
 * Builds the conditions that expect and until evaluate. Each factory takes the words of a check,
 * the form's own word first, validates them once and returns a closure that reads the current
 * state of the game at every call, so until can call one condition frame after frame. A badly
 * written check raises ScriptError while the condition is being built; a state that merely does
 * not match comes back as a CheckResult with the subject, the expected text and the text found.
 * The closures hold a reference to the ScriptContext, which must outlive them.
 */
#include <algorithm>
#include <cmath>

#include "automation/BuiltinCommands.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "automation/ValueText.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"

namespace corvel {

namespace {

// Numbers compare within this much, so a float field of 0.1 equals the script's 0.1.
constexpr double kTolerance = 0.0001 + 1e-9;

// The bound is absolute, not scaled to the size of the numbers: 5 matches 5.00005 but not 5.001. A
// NaN on either side compares false, so it matches nothing.
bool near(double a, double b) {
    return std::fabs(a - b) <= kTolerance;
}

// The count includes the form's own word, so a form with one operand asks for 2.
void requireWords(std::span<const ScriptWord> words, std::size_t count, const char* usage) {
    if (words.size() != count) throw ScriptError(std::string("expected ") + usage);
}

// Only exactly one takes the singular, so 0 gives "0 lines".
std::string lineCount(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " line" : " lines");
}

// The check forms that look at one path: the path is resolved every time the check runs.
Condition objectShown(ScriptContext& context, std::span<const ScriptWord> words, bool shown) {
    requireWords(words, 2, shown ? "visible PATH" : "hidden PATH");
    const ScriptWord path = words[1];
    return [&context, path, shown] {
        const PathTarget target = context.paths().resolve(path);
        const char* want = shown ? "visible" : "hidden";
        // An absent object fails both forms. Hidden asks for an object that exists and is
        // inactive, so a path that leads nowhere does not pass as hidden.
        if (!target.present()) return CheckResult{false, path.raw, want, target.absence};
        const GameObject* object = PathResolver::objectOf(target.value);
        // The wrong kind of target can only be noticed here, when the path is resolved, so a check
        // that was built without complaint may still raise when it runs.
        if (!object) throw ScriptError(path.raw + " is not a scene object");
        const bool visible = object->activeInHierarchy();
        // Comparing the two flags serves both forms: for hidden, shown is false, so an inactive
        // object gives false == false and the check holds.
        return CheckResult{visible == shown, path.raw, want, visible ? "visible" : "hidden"};
    };
}

// Reads the button's own interactable flag and does not ask whether its object is active. An
// absent button fails both forms, while a target that is not a button raises ScriptError.
Condition buttonInteractable(ScriptContext& context, std::span<const ScriptWord> words,
                             bool interactable) {
    requireWords(words, 2, interactable ? "interactable PATH" : "notinteractable PATH");
    const ScriptWord path = words[1];
    return [&context, path, interactable] {
        const PathTarget target = context.paths().resolve(path);
        const char* want = interactable ? "interactable" : "not interactable";
        if (!target.present()) return CheckResult{false, path.raw, want, target.absence};
        const Button* button = PathResolver::componentOf<Button>(target.value);
        if (!button) throw ScriptError(path.raw + " is not a button");
        return CheckResult{button->interactable == interactable, path.raw, want,
                           button->interactable ? "interactable" : "not interactable"};
    };
}

// The match is exact, with no trimming, case folding or numeric tolerance: a number printed as 3
// does not match "3.0". Use the value form where the tolerance is wanted.
Condition textEquals(ScriptContext& context, std::span<const ScriptWord> words) {
    requireWords(words, 3, "text PATH \"TEXT\"");
    const ScriptWord path = words[1];
    const std::string want = words[2].text;
    return [&context, path, want] {
        const PathTarget target = context.paths().resolve(path);
        if (!target.present())
            return CheckResult{false, path.raw, quotedText(want), target.absence};
        // A text compares as itself (a named object as the text of its label or input field);
        // anything else as the runner prints it (a number, a position).
        const std::optional<std::string> shown = context.paths().textOf(target.value);
        // The test is whether textOf returned anything, not whether the text is empty, so an empty
        // string from it is compared as it is and does not fall back to the printed reading.
        const std::string text = shown ? *shown : valueText(context.paths().reading(target.value));
        return CheckResult{text == want, path.raw, quotedText(want), quotedText(text)};
    };
}

// Takes one flag, one number or three numbers, and fills either flag or numbers, never both. The
// kind of the reading has to agree with what was written: 1 does not match a Bool that is true,
// and three numbers match only a Vector.
Condition valueEquals(ScriptContext& context, std::span<const ScriptWord> words) {
    if (words.size() != 3 && words.size() != 5)
        throw ScriptError(
            "expected value PATH VALUE (a number or true/false), or value PATH X Y Z");
    const ScriptWord path = words[1];
    std::optional<bool> flag;
    std::vector<double> numbers;
    std::string want;
    for (std::size_t i = 2; i < words.size(); ++i) {
        const ScriptWord& word = words[i];
        // true and false count as flags only in the form with one value; among X Y Z they are
        // tried as numbers like any other word.
        if (words.size() == 3 && (word.isKeyword("true") || word.isKeyword("false"))) {
            flag = word.isKeyword("true");
        } else if (const std::optional<double> number = word.number()) {
            numbers.push_back(*number);
        } else {
            throw ScriptError(std::string("expected ") + kPlainNumber + " or true/false, not " +
                              word.raw);
        }
        // Rebuilds the expected text for the report. Values start at index 2, so that one gets no
        // space before it and the words 1, 2, 3 become "1 2 3".
        want += (i > 2 ? " " : "") + word.text;
    }
    return [&context, path, flag, numbers, want] {
        const PathTarget target = context.paths().resolve(path);
        if (!target.present()) return CheckResult{false, path.raw, want, target.absence};
        const Value reading = context.paths().reading(target.value);
        bool holds = false;
        if (flag) {
            holds = reading.kind == Value::Kind::Bool && reading.flag == *flag;
        } else if (numbers.size() == 1) {
            if (reading.kind == Value::Kind::Int)
                holds = near(static_cast<double>(reading.integer), numbers[0]);
            if (reading.kind == Value::Kind::Float) holds = near(reading.number, numbers[0]);
        } else if (reading.kind == Value::Kind::Vector) {
            // The three indexes are in range here: without a flag, the three-word form leaves
            // exactly one number, handled above, and the five-word form leaves three. Each axis
            // has the tolerance to itself.
            holds = near(reading.vector.x, numbers[0]) && near(reading.vector.y, numbers[1]) &&
                    near(reading.vector.z, numbers[2]);
        }
        return CheckResult{holds, path.raw, want, valueText(reading)};
    };
}

// above PATH N / below PATH N: the number is more than N / less than N, for what only has a
// bound (a speed once the bus is under way, the fuel left after a drive).
Condition numberBeyond(ScriptContext& context, std::span<const ScriptWord> words) {
    // One factory serves both words, so the form itself decides the direction of the comparison.
    const bool above = words[0].isKeyword("above");
    requireWords(words, 3, above ? "above PATH NUMBER" : "below PATH NUMBER");
    const ScriptWord path = words[1];
    const std::optional<double> bound = words[2].number();
    if (!bound)
        throw ScriptError(std::string("expected ") + kPlainNumber + ", not " + words[2].raw);
    const std::string want = std::string(above ? "above " : "below ") + words[2].text;
    return [&context, path, bound = *bound, above, want] {
        const PathTarget target = context.paths().resolve(path);
        if (!target.present()) return CheckResult{false, path.raw, want, target.absence};
        const Value reading = context.paths().reading(target.value);
        bool holds = false;
        if (reading.kind == Value::Kind::Int || reading.kind == Value::Kind::Float) {
            const double number = reading.kind == Value::Kind::Int
                                      ? static_cast<double>(reading.integer)
                                      : reading.number;
            // The comparison is strict and has no tolerance: above 5 fails at exactly 5. A reading
            // that is not a number skips this, leaves holds false and is shown as what was found.
            holds = above ? number > bound : number < bound;
        }
        return CheckResult{holds, path.raw, want, valueText(reading)};
    };
}

Condition storeHolds(ScriptContext& context, std::span<const ScriptWord> words) {
    requireWords(words, 3, "store KEY VALUE, or store KEY missing");
    const std::string key = words[1].text;
    const ScriptWord want = words[2];
    const bool missing = want.isKeyword("missing");
    return [&context, key, want, missing] {
        const std::optional<Store::StoredValue> value = context.engine().store().get(key);
        const std::string subject = "store " + key;
        const std::string found = value ? storedValueText(*value) : "missing";
        if (missing) return CheckResult{!value, subject, "missing", found};
        bool holds = false;
        if (value) {
            const std::optional<double> number = want.number();
            // get_if gives null for a type that is not held, so at most one of these three lines
            // sets holds. If the wanted word is not a number, number is empty and a stored number
            // cannot match.
            if (const int* i = std::get_if<int>(&*value)) holds = number && near(*i, *number);
            if (const float* f = std::get_if<float>(&*value)) holds = number && near(*f, *number);
            if (const std::string* s = std::get_if<std::string>(&*value)) holds = *s == want.text;
        }
        // The wanted value is shown in quotes where it is compared as text or cannot be read as a
        // number; a number wanted of a numeric or absent key is shown bare.
        const bool textual = value && std::holds_alternative<std::string>(*value);
        return CheckResult{holds, subject,
                           textual || !want.number() ? quotedText(want.text) : want.text, found};
    };
}

// The log checks count the lines exactly equal to the text since the last mark.
Condition logLines(ScriptContext& context, std::span<const ScriptWord> words) {
    // One factory for three forms. logcount fills want and compares exactly; log and nolog leave
    // it empty and differ by present. A logcount of 0 holds in the same cases as nolog.
    const ScriptWord& form = words[0];
    const bool counted = form.isKeyword("logcount");
    requireWords(words, counted ? 3 : 2,
                 counted ? "logcount \"TEXT\" N" : "log \"TEXT\" or nolog \"TEXT\"");
    const std::string text = words[1].text;
    std::optional<long long> want;
    if (counted) {
        want = words[2].integer();
        // A negative count has to be refused before the closure casts it to size_t, where -1 would
        // turn into a huge number.
        if (!want || *want < 0)
            throw ScriptError(std::string("expected logcount \"TEXT\" N with N ") +
                              kPlainWholeNumber + " of at least 0, not " + words[2].raw);
    }
    const bool present = form.isKeyword("log");
    return [&context, text, want, present] {
        // Counted afresh at each call, so lines logged while until runs frames are seen.
        const std::size_t n = context.logCountSinceMark(text);
        const std::string subject = "log " + quotedText(text);
        if (want) {
            return CheckResult{n == static_cast<std::size_t>(*want), subject,
                               lineCount(static_cast<std::size_t>(*want)) + " since the mark",
                               lineCount(n)};
        }
        if (present) return CheckResult{n > 0, subject, "a line since the mark", lineCount(n)};
        return CheckResult{n == 0, subject, "no line since the mark", lineCount(n)};
    };
}

}  // namespace

// Opposite forms share a factory in one of two ways: a lambda fixes the flag (visible, hidden), or
// the same function is registered under several words and reads its form from words[0] (above,
// below, log, nolog, logcount). A word of the second kind must be spelled here as the function
// tests it.
void addBuiltinChecks(ScriptRunner& runner) {
    runner.addCondition(
        "scene", [](ScriptContext& context, std::span<const ScriptWord> words) -> Condition {
            requireWords(words, 2, "scene NAME");
            const std::string want = words[1].text;
            return [&context, want] {
                const std::string& active = context.engine().activeSceneName();
                return CheckResult{active == want, "scene", quotedText(want), quotedText(active)};
            };
        });
    runner.addCondition(
        "count", [](ScriptContext& context, std::span<const ScriptWord> words) -> Condition {
            requireWords(words, 3, "count CLASS N");
            // The class is looked up once and the closure keeps a reference to its ClassInfo; the
            // live components are counted anew at each call.
            const ClassInfo& info = PathResolver::componentClass(words[1].text);
            const std::optional<long long> want = words[2].integer();
            if (!want || *want < 0)
                throw ScriptError(std::string("expected count CLASS N with N ") +
                                  kPlainWholeNumber + " of at least 0, not " + words[2].raw);
            return [&context, &info, want] {
                const std::size_t live = context.engine().liveComponents(info).size();
                return CheckResult{live == static_cast<std::size_t>(*want), "count " + info.name(),
                                   intText(*want), intText(static_cast<long long>(live))};
            };
        });
    runner.addCondition("visible", [](ScriptContext& c, std::span<const ScriptWord> w) {
        return objectShown(c, w, true);
    });
    runner.addCondition("hidden", [](ScriptContext& c, std::span<const ScriptWord> w) {
        return objectShown(c, w, false);
    });
    runner.addCondition("text", textEquals);
    runner.addCondition("value", valueEquals);
    runner.addCondition("interactable", [](ScriptContext& c, std::span<const ScriptWord> w) {
        return buttonInteractable(c, w, true);
    });
    runner.addCondition("notinteractable", [](ScriptContext& c, std::span<const ScriptWord> w) {
        return buttonInteractable(c, w, false);
    });
    runner.addCondition("above", numberBeyond);
    runner.addCondition("below", numberBeyond);
    runner.addCondition("store", storeHolds);
    runner.addCondition("log", logLines);
    runner.addCondition("nolog", logLines);
    runner.addCondition("logcount", logLines);
}

}  // namespace corvel
