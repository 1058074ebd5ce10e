/*
 * Carries out the built-in commands of a script: each handler takes the context and one parsed
 * line, checks the arguments, then drives the engine, a widget or the preference store. Two kinds
 * of trouble are kept apart: a wrongly written line raises ScriptError, while a step that finds
 * nothing to act on, or a scene that does not get going, is reported through context.fail with the
 * line's number. Of the handlers, load, frames, wait and until call runFrames; the others act
 * between frames. expect and until evaluate the same conditions and pass the result to
 * context.record.
 */
#include "automation/BuiltinCommands.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "automation/ValueText.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"

namespace corvel {

namespace {

// Raises a ScriptError naming the command's form when the line has too few or too many words.
void requireArguments(const ScriptLine& line, std::size_t least, std::size_t most,
                      const char* usage) {
    // arguments() leaves out the command word, so the first argument is line.words[1]. Both bounds
    // are inclusive: call passes 1 and 2 to make its second argument optional.
    const std::size_t count = line.arguments().size();
    if (count < least || count > most) throw ScriptError(std::string("expected ") + usage);
}

// Zero is accepted: an until with timeout 0 still tests its condition once.
double secondsArgument(const ScriptWord& word, const char* usage) {
    const std::optional<double> seconds = word.number();
    if (!seconds || *seconds < 0.0)
        throw ScriptError(std::string("expected ") + usage + " with SECONDS " + kPlainNumber +
                          " of at least 0, not " + word.raw);
    return *seconds;
}

// Runs frames until the scene just requested has run its first whole frame: its shown components
// have woken and started and one frame update has run.
void loadScene(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 1, 1, "load SCENE");
    const std::string& name = line.words[1].text;
    Engine& engine = context.engine();
    // Checked before the request, so an unknown name raises without asking the engine for a load.
    if (!engine.hasScene(name)) throw ScriptError("no scene named " + name);
    engine.loadScene(name);
    // Bounds the wait at 60 seconds' worth of frames plus two, so a scene that never gets going
    // fails the step instead of holding up the script for good.
    const std::uint64_t limit = context.framesFor(60.0) + 2;
    for (std::uint64_t i = 0; i < limit; ++i) {
        context.runFrames(1);
        // Both halves are needed: the frame count alone does not say which scene it belongs to, so
        // a load that is still pending is ruled out first.
        if (!engine.loadPending() && engine.sceneFrames() >= 1) return;
    }
    context.fail(line.number, "load " + name + ": the scene never finished a whole frame in 60 s");
}

// Tests the condition before running a frame, so one that already holds costs no game time, then
// again after each frame. With a limit of 3 frames it is tested at most 4 times. Without a timeout
// the limit is 60 seconds of frames.
void until(ScriptContext& context, const ScriptLine& line) {
    std::span<const ScriptWord> words = line.arguments();
    double timeout = 60.0;
    // The option is recognised by its place, the last word but one, and is cut off so that the
    // condition gets only its own words: from visible PATH timeout 5, visible PATH remains.
    if (words.size() >= 2 && words[words.size() - 2].isKeyword("timeout")) {
        timeout = secondsArgument(words.back(), "until CONDITION timeout SECONDS");
        words = words.first(words.size() - 2);
    }
    // Built once and called repeatedly, so a wrongly written condition raises before the first
    // frame runs.
    const Condition condition = context.condition(words);
    const std::uint64_t limit = context.framesFor(timeout);
    CheckResult result = condition();
    for (std::uint64_t i = 0; !result.holds && i < limit; ++i) {
        context.runFrames(1);
        result = condition();
    }
    // Only a failed result has the time limit added to its expected text.
    if (!result.holds) result.expected += " within " + floatText(timeout) + " s";
    context.record(line.number, result);
}

// The argument of a call, typed as the script wrote it.
Arg callArgument(const ScriptWord& word) {
    // The whole number is tried first because a double could hold it too: 3 is passed as a whole
    // number, 3.5 as a double, and a word that is neither as text.
    if (const std::optional<long long> whole = word.integer()) return *whole;
    if (const std::optional<double> number = word.number()) return *number;
    return word.text;
}

// Splits a target such as Door#1.Open into the class Door, the index 1 and the operation Open;
// without a # the first live component is used. Class, operation and argument count are checked
// before a live component is looked for, so a mistake in the line raises even when none is live.
void call(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 1, 2, "call Class.operation [ARG]");
    const ScriptWord& target = line.words[1];
    // The last dot marks off the operation. A dot at either end would leave one of the names empty
    // and is refused, as is a target that starts with a quote.
    const std::size_t dot = target.text.rfind('.');
    if (target.startsQuoted || dot == std::string::npos || dot == 0 ||
        dot + 1 == target.text.size())
        throw ScriptError("expected call Class.operation [ARG], not " + target.raw);
    const std::string instance = target.text.substr(0, dot);
    const std::string operation = target.text.substr(dot + 1);
    std::string className = instance;
    std::size_t number = 0;
    if (const std::size_t hash = instance.find('#'); hash != std::string::npos) {
        className = instance.substr(0, hash);
        // Wrapping the part after the # in a word reuses the script's own parsing of whole
        // numbers, so Door#x is refused by the same rules as other arguments.
        ScriptWord index;
        index.text = instance.substr(hash + 1);
        const std::optional<long long> n = index.integer();
        if (!n || *n < 0)
            throw ScriptError("expected Class#N with N a whole number from 0, not " + instance);
        number = static_cast<std::size_t>(*n);
    }
    const ClassInfo& info = PathResolver::componentClass(className);
    const ClassInfo::Operation* op = info.findOperation(operation);
    if (!op)
        throw ScriptError("unknown operation " + target.raw + ": class " + className +
                          " has no operation named " + operation);
    const bool routine = static_cast<bool>(op->routine);
    // A routine counts as taking no argument whatever its arity says, since startCoroutine is
    // given only the operation's name.
    const int arity = routine ? 0 : op->arity;
    const bool hasArgument = line.arguments().size() == 2;
    if (arity == 0 && hasArgument) throw ScriptError(target.raw + " takes no argument");
    if (arity == 1 && !hasArgument) throw ScriptError(target.raw + " takes one argument");

    Engine& engine = context.engine();
    const std::vector<Component*> live = engine.liveComponents(info);
    // Indexes start at 0: with two live components, #0 and #1 can be called and #2 fails the step.
    // Too few components is a state of the game, not a mistake in the line, so it does not raise.
    if (number >= live.size()) {
        context.fail(line.number, "call " + target.raw + ": no live " + instance);
        return;
    }
    Component& receiver = *live[number];
    const Arg argument = hasArgument ? callArgument(line.words[2]) : Arg{};
    engine.guarded(&receiver, operation, [&] {
        if (routine) {
            receiver.startCoroutine(operation);
        } else {
            op->call(receiver, argument);
        }
    });
}

// The component of type T at the path of word; nullptr (after a failed step) when nothing is
// there now; a ScriptError when what is there is something else.
template <class T>
T* widgetAt(ScriptContext& context, const ScriptLine& line, const ScriptWord& word,
            const char* kind) {
    // The path is resolved when the step runs. Callers must test the result for nullptr, but need
    // not report it, since the failure has been recorded here.
    const PathTarget target = context.paths().resolve(word);
    if (!target.present()) {
        context.fail(line.number, line.words[0].text + " " + word.raw + ": " + target.absence);
        return nullptr;
    }
    T* widget = PathResolver::componentOf<T>(target.value);
    if (!widget) throw ScriptError(word.raw + " is not " + kind);
    return widget;
}

void click(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 1, 1, "click PATH");
    if (Button* button = widgetAt<Button>(context, line, line.words[1], "a button"))
        button->click();
}

void type(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 2, 2, "type PATH \"TEXT\"");
    if (InputField* field = widgetAt<InputField>(context, line, line.words[1], "an input field"))
        field->type(line.words[2].text);
}

// Moves a slider to VALUE as a drag of its handle would, kept within its bounds; a slider the
// player cannot see stays where it is.
void slide(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 2, 2, "slide PATH VALUE");
    // The number is checked before the slider is looked up, so a bad VALUE raises even when the
    // slider is absent.
    const std::optional<double> value = line.words[2].number();
    if (!value) throw ScriptError("expected slide PATH VALUE, not " + line.words[2].raw);
    Slider* slider = widgetAt<Slider>(context, line, line.words[1], "a slider");
    // Passing over an inactive or disabled slider does not fail the step; a script that depends on
    // the move should check the value afterwards.
    if (slider && slider->isActiveAndEnabled()) slider->setValue(static_cast<float>(*value));
}

// The words start at the action here, so the counts below include it: set needs 4, as in set KEY
// int 5, and dump needs 1. Each action checks its count before it touches the store.
void store(ScriptContext& context, const ScriptLine& line) {
    const std::span<const ScriptWord> words = line.arguments();
    if (words.empty()) throw ScriptError("expected store set|delete|clear|get|dump|flush");
    Store& prefs = context.engine().store();
    const ScriptWord& action = words[0];
    auto printKey = [&](const std::string& key) {
        const std::optional<Store::StoredValue> value = prefs.get(key);
        context.print("store " + key + (value ? " = " + storedValueText(*value) : " missing"));
    };
    if (action.isKeyword("set")) {
        if (words.size() != 4) throw ScriptError("expected store set KEY int|float|string VALUE");
        const std::string& key = words[1].text;
        const ScriptWord& kind = words[2];
        const ScriptWord& value = words[3];
        if (kind.isKeyword("int")) {
            // The script's whole numbers are wider than int, so the range is checked before the
            // cast: 3000000000 is refused rather than stored as a different number.
            const std::optional<long long> whole = value.integer();
            if (!whole || *whole < INT_MIN || *whole > INT_MAX)
                throw ScriptError("store set " + key + " int takes " + kPlainWholeNumber +
                                  " from " + std::to_string(INT_MIN) + " to " +
                                  std::to_string(INT_MAX) + ", not " + value.raw);
            prefs.setInt(key, static_cast<int>(*whole));
        } else if (kind.isKeyword("float")) {
            // A 32-bit float holds magnitudes up to FLT_MAX; a number beyond it is refused, as
            // the int form refuses one beyond its range, rather than stored as infinity.
            const std::optional<double> number = value.number();
            if (!number || std::fabs(*number) > FLT_MAX) {
                // %.0f writes FLT_MAX in full, without an exponent. That is 39 digits, so 64 bytes
                // leave room for them and the terminator.
                char largest[64];
                std::snprintf(largest, sizeof largest, "%.0f", static_cast<double>(FLT_MAX));
                throw ScriptError("store set " + key + " float takes " + kPlainNumber + " from -" +
                                  largest + " to " + largest + " (a 32-bit float), not " +
                                  value.raw);
            }
            prefs.setFloat(key, static_cast<float>(*number));
        } else if (kind.isKeyword("string")) {
            // The word is stored as text whatever it looks like: 5 becomes the string "5", which a
            // store check then compares by its exact text.
            prefs.setString(key, value.text);
        } else {
            throw ScriptError("expected store set KEY int|float|string VALUE, not type " +
                              kind.raw);
        }
    } else if (action.isKeyword("delete")) {
        if (words.size() != 2) throw ScriptError("expected store delete KEY");
        prefs.deleteKey(words[1].text);
    } else if (action.isKeyword("clear")) {
        if (words.size() != 1) throw ScriptError("expected store clear");
        prefs.deleteAll();
    } else if (action.isKeyword("get")) {
        if (words.size() != 2) throw ScriptError("expected store get KEY");
        printKey(words[1].text);
    } else if (action.isKeyword("dump")) {
        if (words.size() != 1) throw ScriptError("expected store dump");
        for (const auto& [key, value] : prefs.entries())
            context.print("store " + key + " = " + storedValueText(value));
    } else if (action.isKeyword("flush")) {
        if (words.size() != 1) throw ScriptError("expected store flush");
        prefs.flush();
    } else {
        throw ScriptError("unknown store command " + action.raw +
                          " (set, delete, clear, get, dump, flush)");
    }
}

// Prints the reading in the form in which a value check reports what it found, so the output can
// guide the writing of such a check. It records no result.
void print(ScriptContext& context, const ScriptLine& line) {
    requireArguments(line, 1, 1, "print PATH");
    const ScriptWord& path = line.words[1];
    const PathTarget target = context.paths().resolve(path);
    context.print(path.raw + " = " + valueText(context.paths().reading(target.value)));
}

}  // namespace

// The names given here are the words that select a handler; the short handlers are written in
// place as lambdas.
void addBuiltinCommands(ScriptRunner& runner) {
    runner.addCommand("load", loadScene);
    runner.addCommand("frames", [](ScriptContext& context, const ScriptLine& line) {
        requireArguments(line, 1, 1, "frames N");
        const std::optional<long long> count = line.words[1].integer();
        // A negative count must be refused before the cast to an unsigned type, where -1 would ask
        // for an enormous number of frames.
        if (!count || *count < 0)
            throw ScriptError(std::string("expected frames N with N ") + kPlainWholeNumber +
                              " of at least 0, not " + line.words[1].raw);
        context.runFrames(static_cast<std::uint64_t>(*count));
    });
    runner.addCommand("wait", [](ScriptContext& context, const ScriptLine& line) {
        requireArguments(line, 1, 1, "wait SECONDS");
        // Seconds become frames through framesFor, as they do for the timeout of until, so both
        // measure time alike.
        context.runFrames(context.framesFor(secondsArgument(line.words[1], "wait SECONDS")));
    });
    runner.addCommand("until", until);
    runner.addCommand("call", call);
    runner.addCommand("click", click);
    runner.addCommand("type", type);
    runner.addCommand("slide", slide);
    runner.addCommand("store", store);
    runner.addCommand("expect", [](ScriptContext& context, const ScriptLine& line) {
        // Builds the condition and calls it at once: a single test with no frame run in between.
        // Use until where the state needs time to come about.
        context.record(line.number, context.condition(line.arguments())());
    });
    runner.addCommand("mark", [](ScriptContext& context, const ScriptLine& line) {
        requireArguments(line, 0, 0, "mark");
        // Moves the point from which the log checks count, so a mark set just before an action
        // keeps earlier lines out of them.
        context.mark();
    });
    runner.addCommand("print", print);
}

}  // namespace corvel
