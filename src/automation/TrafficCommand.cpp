/*
 * Registers a script command that sets CityLife's density, and offers a separate call that sets it
 * to zero. The command checks its argument in full before it touches the service, so a refused
 * line throws and leaves the density as it was. Both write the same field, so the later call wins.
 */
#include "automation/TrafficCommand.h"

#include <cmath>

#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "city/CityLife.h"
#include "platform/core/Engine.h"

namespace corvel {

namespace {

constexpr const char* kUsage = "traffic off|on|DENSITY";
// A density far beyond any level's own: the pool of cars caps what is drawn anyway.
constexpr double kLargestDensity = 100.0;

}  // namespace

void addTrafficCommand(ScriptRunner& runner) {
    runner.addCommand("traffic", [](ScriptContext& context, const ScriptLine& line) {
        if (line.arguments().size() != 1) throw ScriptError(std::string("expected ") + kUsage);
        const ScriptWord& word = line.words[1];
        double density = 0.0;
        if (word.isKeyword("off")) {
            density = 0.0;
        } else if (word.isKeyword("on")) {
            density = 1.0;
        } else {
            // Both ends of the range are allowed: 0 and 100 pass, -1 and 100.5 throw. A quoted "2"
            // is refused too, though its text is a number.
            const std::optional<double> number = word.startsQuoted ? std::nullopt : word.number();
            if (!number || !std::isfinite(*number) || *number < 0.0 || *number > kLargestDensity)
                throw ScriptError(std::string("expected ") + kUsage + " with DENSITY " +
                                  kPlainNumber + " from 0 to 100, not " + word.raw);
            density = *number;
        }
        context.engine().service<CityLife>().density = static_cast<float>(density);
    });
}

void startEmptyCity(Engine& engine) {
    engine.service<CityLife>().density = 0.0f;
}

}  // namespace corvel
