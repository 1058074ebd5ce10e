/*
 * Carries out one scripted drive from start to finish inside a single command. driveTo checks the
 * words of the line, resolves the path to a scene object and finds the bus, then puts an Autopilot
 * on an object of its own and runs frames one at a time until the pilot stops driving or the frame
 * limit is spent. The pilot's last state becomes one CheckResult, recorded under the line's
 * number. A malformed line throws a ScriptError, while a target or bus that is absent now fails
 * the step before an autopilot is created.
 */
#include "automation/DriveToCommand.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "automation/PlatformCommands.h"
#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/physics/Collider.h"
#include "platform/roads/Autopilot.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

namespace {

constexpr const char* kUsage = "drive to PATH [timeout SECONDS]";
constexpr double kDefaultTimeout = 120.0;

// The target's own volume, among the colliders that take part in the physics now: a trigger to
// stop inside, else a solid one to run into; nullptr for a plain point.
Collider* volumeOf(const GameObject& target) {
    // Holds the first solid in component order; the scan goes on past it because a trigger later
    // in the list still wins.
    Collider* solid = nullptr;
    for (const auto& component : target.components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || !collider->registered()) continue;
        if (collider->isTrigger) return collider;
        if (!solid) solid = collider;
    }
    return solid;
}

std::string whereText(const VehicleController& bus) {
    const Vector3 p = bus.transform().position();
    char text[96];
    std::snprintf(text, sizeof text, "the bus at %.1f %.1f at %.1f km/h", static_cast<double>(p.x),
                  static_cast<double>(p.z), static_cast<double>(bus.speedKmh()));
    return text;
}

void driveTo(ScriptContext& context, const ScriptLine& line) {
    const std::span<const ScriptWord> words = line.arguments();  // "to" PATH [timeout SECONDS]
    // "to" counts as an argument, so a valid line has two words, or four with a timeout; the sizes
    // are tested first so that the indexing stays in range.
    if ((words.size() != 2 && words.size() != 4) || !words[0].isKeyword("to") ||
        (words.size() == 4 && !words[2].isKeyword("timeout")))
        throw ScriptError(std::string("expected ") + kUsage);
    double timeout = kDefaultTimeout;
    if (words.size() == 4) {
        const std::optional<double> seconds = words[3].number();
        if (!seconds || *seconds < 0.0)
            throw ScriptError(std::string("expected ") + kUsage + " with SECONDS " + kPlainNumber +
                              " of at least 0, not " + words[3].raw);
        timeout = *seconds;
    }
    const ScriptWord& path = words[1];
    const PathTarget target = context.paths().resolve(path);
    if (!target.present()) {
        context.fail(line.number, lineText(line) + ": " + target.absence);
        return;
    }
    // A path to a component counts as the object that carries it; a path that ends in a number or
    // a text gives null here and is a script error.
    GameObject* place = PathResolver::objectOf(target.value);
    if (!place) throw ScriptError(path.raw + " is not a scene object");
    VehicleController* bus = busInPlay(context);
    if (!bus) {
        context.fail(line.number, lineText(line) + ": no bus in play");
        return;
    }

    Engine& engine = context.engine();
    GameObject* driver = engine.createObject("Autopilot");
    Autopilot* pilot = driver->addComponent<Autopilot>();
    Collider* volume = volumeOf(*place);
    pilot->drive(*bus, place->transform().position(), volume);
    // Running frames can remove the pilot together with its scene, so from here on it is reached
    // only through this Ref, which is tested before each use.
    const Ref<Autopilot> watched(pilot);
    const std::uint64_t limit = context.framesFor(timeout);
    for (std::uint64_t i = 0;
         i < limit && watched && watched->status() == Autopilot::Status::Driving; ++i)
        context.runFrames(1);

    CheckResult result;
    result.subject = lineText(line);
    result.expected = std::string(!volume             ? "the bus stopped at it"
                                  : volume->isTrigger ? "the bus stopped inside it"
                                                      : "the bus up against it") +
                      " within " + floatText(timeout) + " s";
    if (Autopilot* p = watched.get()) {
        // Still driving means the frame limit ended the loop, not the pilot. It has to give up
        // before arrived() and failure() are read below. The distance is rounded to whole metres,
        // so 41.6 is reported as 42.
        if (p->status() == Autopilot::Status::Driving)
            p->abandon("not there after " + floatText(timeout) + " s, " +
                       floatText(std::round(p->remaining())) + " m to go");
        result.holds = p->arrived();
        result.found = p->arrived() ? "it there" : p->failure();
    } else {
        result.found = "the autopilot was removed with its scene";
    }
    if (!result.holds) {
        // The bus is looked up again, since the one found at the start may have gone during the
        // frames.
        if (const VehicleController* now = busInPlay(context))
            result.found += "; " + whereText(*now);
        if (engine.timeScale() <= 0.0) result.found += "; the game is paused (time scale 0)";
    }
    if (Autopilot* p = watched.get()) engine.destroy(&p->gameObject());
    context.record(line.number, result);
}

}  // namespace

void addDriveToCommand(ScriptRunner& runner) {
    runner.addCommandForm("drive", "to", driveTo);
}

}  // namespace corvel
