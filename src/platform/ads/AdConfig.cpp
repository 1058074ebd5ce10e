/*
 * Builds an AdConfig from JSON text and refuses whatever it does not recognise instead of passing
 * over it. Control runs from fromFile, which only collects the bytes, to fromText, which parses
 * them, checks the top-level keys and then takes the entries one by one through the small helpers
 * above it. A check that does not hold ends in fail, which throws, so a caller gets either a
 * complete config or none at all.
 */
#include "platform/ads/AdConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/GameError.h"
#include "platform/core/JsonText.h"

namespace corvel {

namespace {

using Json = nlohmann::json;

// Raises the error of one entry of the file.
[[noreturn]] void fail(const std::string& source, const std::string& entry,
                       const std::string& what) {
    // One line, whatever the file's keys hold.
    throw GameError(
        oneLineText(source + ": " + (entry.empty() ? std::string() : entry + ": ") + what));
}

// The type is tested first because get<double> on a non-number throws the library's own exception,
// which would name neither the source nor the entry.
double seconds(const Json& value, const std::string& source, const std::string& entry) {
    if (!value.is_number()) fail(source, entry, "expected a number of seconds");
    const double s = value.get<double>();
    // Written as !(s >= 0.0) so that a NaN, which compares false with everything, is refused too.
    // Both ends are allowed: 0 and 3600 pass, 3600.5 does not.
    if (!(s >= 0.0) || s > 3600.0) fail(source, entry, "expected seconds from 0 to 3600");
    return s;
}

// Returns a reference into the parsed document, so the document must outlive the result. The
// parent only serves the error text: "durationSeconds" with the key "rewarded" gives
// "durationSeconds.rewarded". A key whose value is null counts as present and is left to the
// caller's type check.
const Json& required(const Json& object, const char* key, const std::string& source,
                     const std::string& parent) {
    const auto it = object.find(key);
    const std::string entry = parent.empty() ? key : parent + "." + key;
    if (it == object.end()) fail(source, entry, "missing");
    return *it;
}

void readReady(const Json& ready, AdConfig& config, const std::string& source) {
    if (!ready.is_object()) fail(source, "ready", "expected an object of kinds");
    for (const auto& [kindName, networks] : ready.items()) {
        const std::string kindEntry = "ready." + kindName;
        const std::optional<AdKind> kind = adKindFromName(kindName);
        if (!kind)
            fail(source, kindEntry,
                 "unknown ad kind (expected " + kAdKindNames.list(", ", " or ") + ")");
        if (!networks.is_object()) fail(source, kindEntry, "expected an object of networks");
        for (const auto& [networkName, on] : networks.items()) {
            const std::string entry = kindEntry + "." + networkName;
            const std::optional<AdNetwork> network = adNetworkFromName(networkName);
            if (!network)
                fail(source, entry,
                     "unknown network (expected " + kAdNetworkNames.list(", ", " or ") + ")");
            if (!on.is_boolean()) fail(source, entry, "expected true or false");
            config.setReady(*kind, *network, on.get<bool>());
        }
    }
}

}  // namespace

// The enum values are the indices, kind first and then network, so the enumerators must stay
// numbered from 0 without gaps: Rewarded on AdMob is ready[1][2].
bool AdConfig::isReady(AdKind kind, AdNetwork network) const {
    return at(at(ready, static_cast<long long>(kind)), static_cast<long long>(network));
}

void AdConfig::setReady(AdKind kind, AdNetwork network, bool on) {
    at(at(ready, static_cast<long long>(kind)), static_cast<long long>(network)) = on;
}

AdConfig AdConfig::fromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path.string(), "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return fromText(text.str(), path.string());
}

AdConfig AdConfig::fromText(std::string_view text, const std::string& source) {
    // Without exceptions: a syntax error or a number too large for any type (1e400) leaves a
    // discarded value, described then with its place in the text.
    const Json root = Json::parse(text, nullptr, false);
    // Tested before the object check, since a discarded value is not an object either and a syntax
    // error would then be reported as a wrong top-level type.
    if (root.is_discarded()) fail(source, "", "not valid JSON at " + jsonTextFailure(text));
    if (!root.is_object()) fail(source, "", "expected an object at the top");
    // Because unknown keys are refused, a misspelt optional key such as "reloadSecond" raises an
    // error instead of quietly leaving reloads off.
    for (const auto& [key, value] : root.items()) {
        (void)value;
        if (key != "ready" && key != "durationSeconds" && key != "rewardedEnding" &&
            key != "reloadSeconds")
            fail(source, key, "unknown entry");
    }

    AdConfig config;
    readReady(required(root, "ready", source, ""), config, source);

    const Json& durations = required(root, "durationSeconds", source, "");
    if (!durations.is_object()) fail(source, "durationSeconds", "expected an object of kinds");
    for (const auto& [key, value] : durations.items()) {
        (void)value;
        if (key != "interstitial" && key != "rewarded")
            fail(source, "durationSeconds." + key,
                 "unknown entry (expected interstitial or rewarded)");
    }
    config.interstitialSeconds =
        seconds(required(durations, "interstitial", source, "durationSeconds"), source,
                "durationSeconds.interstitial");
    config.rewardedSeconds = seconds(required(durations, "rewarded", source, "durationSeconds"),
                                     source, "durationSeconds.rewarded");

    const Json& ending = required(root, "rewardedEnding", source, "");
    // Comparing a JSON value of another type with a string gives false, so a number or null here
    // reaches the error below without a type check of its own.
    if (ending == "watched") {
        config.rewardedEnding = Ending::Watched;
    } else if (ending == "skipped") {
        config.rewardedEnding = Ending::Skipped;
    } else {
        fail(source, "rewardedEnding", "expected \"watched\" or \"skipped\"");
    }

    // Looked up with find because this entry may be missing. Missing and null both leave the
    // optional empty, while 0 is a real value: the next ad is then ready as soon as the last one
    // leaves the screen.
    const auto reload = root.find("reloadSeconds");
    if (reload != root.end() && !reload->is_null())
        config.reloadSeconds = seconds(*reload, source, "reloadSeconds");
    return config;
}

}  // namespace corvel
