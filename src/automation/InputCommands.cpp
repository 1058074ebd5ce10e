#include "automation/InputCommands.h"

#include <optional>

#include "automation/PlatformCommands.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Widget.h"

namespace corvel {

namespace {

// The finger a script touches with.
constexpr int kFinger = 0;

Input& inputOf(ScriptContext& context) {
    return context.engine().service<Input>();
}

float numberArgument(const ScriptWord& word, const char* usage) {
    const std::optional<double> value = word.number();
    if (!value) throw ScriptError(std::string("expected ") + usage + ", not " + word.raw);
    return static_cast<float>(*value);
}

// The movement DX DY of a "move" form (DY up) as a canvas movement (y down).
CanvasPoint movementArgument(const ScriptLine& line, const char* usage) {
    const std::span<const ScriptWord> words = line.arguments();
    if (words.size() != 3) throw ScriptError(std::string("expected ") + usage);
    return {numberArgument(words[1], usage), -numberArgument(words[2], usage)};
}

// What a press at the PATH of a "down" form lands on: the object when it is shown, nothing when
// it is hidden (a player cannot press it); std::nullopt (after a failed step) when the path
// names nothing now. The pointer goes to the middle of the object's widget, if it has one.
std::optional<GameObject*> pressTarget(ScriptContext& context, const ScriptLine& line,
                                       const char* usage, CanvasPoint& at) {
    if (line.arguments().size() != 2) throw ScriptError(std::string("expected ") + usage);
    const ScriptWord& path = line.words[2];
    const PathTarget target = context.paths().resolve(path);
    if (!target.present()) {
        context.fail(line.number, lineText(line) + ": " + target.absence);
        return std::nullopt;
    }
    GameObject* object = PathResolver::objectOf(target.value);
    if (!object) throw ScriptError(path.raw + " is not a scene object");
    if (const Widget* widget = object->getComponent<Widget>()) at = widget->canvasRect().centre();
    return object->activeInHierarchy() ? object : nullptr;
}

void requireBare(const ScriptLine& line, const char* usage) {
    if (line.arguments().size() != 1) throw ScriptError(std::string("expected ") + usage);
}

void pointerDown(ScriptContext& context, const ScriptLine& line) {
    Input& input = inputOf(context);
    CanvasPoint at = input.pointerPosition();
    const std::optional<GameObject*> target = pressTarget(context, line, "pointer down PATH", at);
    if (!target) return;
    input.placePointer(at);
    input.pressPointer(*target);
}

void pointerUp(ScriptContext& context, const ScriptLine& line) {
    requireBare(line, "pointer up");
    inputOf(context).releasePointer();
}

void pointerMove(ScriptContext& context, const ScriptLine& line) {
    inputOf(context).movePointer(movementArgument(line, "pointer move DX DY"));
}

void touchDown(ScriptContext& context, const ScriptLine& line) {
    Input& input = inputOf(context);
    CanvasPoint at = input.pointerPosition();
    const std::optional<GameObject*> target = pressTarget(context, line, "touch down PATH", at);
    if (!target) return;
    input.touchDown(kFinger, at, *target);
}

void touchMove(ScriptContext& context, const ScriptLine& line) {
    inputOf(context).touchMove(kFinger, movementArgument(line, "touch move DX DY"));
}

void touchUp(ScriptContext& context, const ScriptLine& line) {
    requireBare(line, "touch up");
    inputOf(context).touchUp(kFinger);
}

void scroll(ScriptContext& context, const ScriptLine& line) {
    if (line.arguments().size() != 1) throw ScriptError("expected scroll AMOUNT");
    inputOf(context).scroll(numberArgument(line.words[1], "scroll AMOUNT"));
}

}  // namespace

void addInputCommands(ScriptRunner& runner) {
    runner.addCommandForm("pointer", "down", pointerDown);
    runner.addCommandForm("pointer", "up", pointerUp);
    runner.addCommandForm("pointer", "move", pointerMove);
    runner.addCommandForm("touch", "down", touchDown);
    runner.addCommandForm("touch", "move", touchMove);
    runner.addCommandForm("touch", "up", touchUp);
    runner.addCommand("scroll", scroll);
}

}  // namespace corvel
