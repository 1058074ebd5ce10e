#include "automation/PlatformCommands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "automation/ScriptError.h"
#include "automation/ScriptRunner.h"
#include "platform/ads/AdKind.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/vehicle/VehicleController.h"

namespace corvel {

std::string lineText(const ScriptLine& line) {
    std::string text;
    for (const ScriptWord& word : line.words) text += (text.empty() ? "" : " ") + word.raw;
    return text;
}

VehicleController* busInPlay(ScriptContext& context) {
    VehicleController* bus = VehicleController::activePlayer();
    if (bus && &bus->engine() != &context.engine()) return nullptr;
    return bus;
}

namespace {

constexpr const char* kDriveUsage = "drive throttle T brake B steer S for SECONDS";

// The word at index i of the line's arguments read as a number from low to high.
float inputArgument(const ScriptLine& line, std::size_t i, const char* name, double low,
                    double high) {
    const std::optional<double> value = line.arguments()[i].number();
    if (!value || *value < low || *value > high)
        throw ScriptError(std::string("expected ") + kDriveUsage + " with " + name +
                          (low < 0.0 ? " from -1 to 1" : " from 0 to 1") + ", not " +
                          line.arguments()[i].raw);
    return static_cast<float>(*value);
}

// drive throttle T brake B steer S for SECONDS: holds the inputs on the bus in play for that
// long of unscaled time, then lets go of them. The inputs are set again before every frame, on
// whichever bus is in play then, so nothing else in the game wears them off while they are held.
void driveHeld(ScriptContext& context, const ScriptLine& line) {
    const std::span<const ScriptWord> words = line.arguments();
    if (words.size() != 8 || !words[0].isKeyword("throttle") || !words[2].isKeyword("brake") ||
        !words[4].isKeyword("steer") || !words[6].isKeyword("for"))
        throw ScriptError(std::string("expected ") + kDriveUsage);
    const float throttle = inputArgument(line, 1, "T", 0.0, 1.0);
    const float brake = inputArgument(line, 3, "B", 0.0, 1.0);
    const float steer = inputArgument(line, 5, "S", -1.0, 1.0);
    const std::optional<double> seconds = words[7].number();
    if (!seconds || *seconds < 0.0)
        throw ScriptError(std::string("expected ") + kDriveUsage + " with SECONDS " + kPlainNumber +
                          " of at least 0, not " + words[7].raw);

    if (!busInPlay(context)) {
        context.fail(line.number, lineText(line) + ": no bus in play");
        return;
    }
    std::vector<Ref<VehicleController>> driven;
    const std::uint64_t frames = context.framesFor(*seconds);
    for (std::uint64_t i = 0; i < frames; ++i) {
        if (VehicleController* bus = busInPlay(context)) {
            bus->setDriverInput(throttle, brake, steer, false);
            if (std::none_of(driven.begin(), driven.end(),
                             [bus](const Ref<VehicleController>& r) { return r.get() == bus; }))
                driven.emplace_back(bus);
        }
        context.runFrames(1);
    }
    for (const Ref<VehicleController>& bus : driven)
        if (VehicleController* v = bus.get()) v->setDriverInput(0.0f, 0.0f, 0.0f, false);
}

// teleport PATH: the bus in play stands at the position and rotation of the object at PATH, at
// rest.
void teleport(ScriptContext& context, const ScriptLine& line) {
    if (line.arguments().size() != 1) throw ScriptError("expected teleport PATH");
    const ScriptWord& path = line.words[1];
    const PathTarget target = context.paths().resolve(path);
    if (!target.present()) {
        context.fail(line.number, lineText(line) + ": " + target.absence);
        return;
    }
    const GameObject* place = PathResolver::objectOf(target.value);
    if (!place) throw ScriptError(path.raw + " is not a scene object");
    VehicleController* bus = busInPlay(context);
    if (!bus) {
        context.fail(line.number, lineText(line) + ": no bus in play");
        return;
    }
    const Transform& at = place->transform();
    bus->teleport(at.position(), at.rotation());
}

// ads ready KIND NETWORK on|off, ads complete, ads skip.
void ads(ScriptContext& context, const ScriptLine& line) {
    const std::span<const ScriptWord> words = line.arguments();
    constexpr const char* usage =
        "expected ads ready KIND NETWORK on|off, ads complete or ads skip";
    if (words.empty()) throw ScriptError(usage);
    AdService& service = context.engine().service<AdService>();
    const ScriptWord& action = words[0];
    if (action.isKeyword("ready")) {
        if (words.size() != 4) throw ScriptError("expected ads ready KIND NETWORK on|off");
        const std::optional<AdKind> kind =
            words[1].startsQuoted ? std::nullopt : adKindFromName(words[1].text);
        if (!kind)
            throw ScriptError("expected an ad kind (" + kAdKindNames.list(", ") + "), not " +
                              words[1].raw);
        const std::optional<AdNetwork> network =
            words[2].startsQuoted ? std::nullopt : adNetworkFromName(words[2].text);
        if (!network)
            throw ScriptError("expected an ad network (" + kAdNetworkNames.list(", ") + "), not " +
                              words[2].raw);
        const ScriptWord& state = words[3];
        if (!state.isKeyword("on") && !state.isKeyword("off"))
            throw ScriptError("expected ads ready KIND NETWORK on|off, not " + state.raw);
        service.setReady(*kind, *network, state.isKeyword("on"));
        return;
    }
    const bool complete = action.isKeyword("complete");
    if (!complete && !action.isKeyword("skip")) throw ScriptError(usage);
    if (words.size() != 1)
        throw ScriptError(complete ? "expected ads complete" : "expected ads skip");
    const bool ended = complete ? service.completeShownRewarded() : service.skipShownRewarded();
    if (!ended) {
        const std::optional<AdService::Overlay> shown = service.currentOverlay();
        context.fail(line.number, lineText(line) + ": no rewarded ad is shown" +
                                      (shown ? " (an interstitial is)" : ""));
        return;
    }
    // The game hears of the ending from the frame loop: one frame lets it answer, so the next
    // line sees the reward (or its absence).
    context.runFrames(1);
}

}  // namespace

void addPlatformCommands(ScriptRunner& runner) {
    runner.addCommandForm("drive", "throttle", driveHeld);
    // The autopilot replaces this form when it is built in.
    runner.addCommandForm("drive", "to", [](ScriptContext&, const ScriptLine&) {
        throw ScriptError("drive to is not available yet: the autopilot is not built");
    });
    runner.addCommand("teleport", teleport);
    runner.addCommand("ads", ads);
}

}  // namespace corvel
