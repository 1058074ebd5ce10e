/*
 * Turns the text of people.json into a PedestrianData that can be used whatever the file holds.
 * Loading reads the whole file and hands it to the parser, which starts from the struct's defaults
 * and overwrites them value by value, so a bad entry costs only itself. Two helpers do the
 * checking, one for head counts and one for ranged decimals, and both append to the same warnings
 * list. Later, countFor picks one count out of the result.
 */
#include "city/PedestrianData.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace corvel {

namespace {

using Json = nlohmann::json;

constexpr int kMostPeople = 500;

// A wrong type and a wrong size are treated differently: text gives the fallback, while a number
// outside the range goes to the nearer limit.
int countAt(const Json& value, int fallback, const std::string& where,
            std::vector<std::string>& warnings) {
    if (!value.is_number()) {
        warnings.push_back("people.json: " + where + " is not a number; using " +
                           std::to_string(fallback));
        return fallback;
    }
    const double n = value.get<double>();
    if (!(n >= 0.0 && n <= kMostPeople)) {
        // With the limit at 500, 800 becomes 500 and -5 becomes 0.
        const int kept = n > kMostPeople ? kMostPeople : 0;
        warnings.push_back("people.json: " + where + " is out of range (0 to " +
                           std::to_string(kMostPeople) + "); using " + std::to_string(kept));
        return kept;
    }
    // The cast drops any fraction, so 12.9 people become 12.
    return static_cast<int>(n);
}

float numberAt(const Json& parent, const char* key, float fallback, float low, float high,
               const std::string& where, std::vector<std::string>& warnings) {
    // An absent key is normal and gives the fallback without a warning.
    if (!parent.is_object() || !parent.contains(key)) return fallback;
    const Json& value = parent[key];
    if (!value.is_number() || !(value.get<double>() >= low && value.get<double>() <= high)) {
        warnings.push_back("people.json: " + where + " must be a number from " +
                           std::to_string(low) + " to " + std::to_string(high) + "; using " +
                           std::to_string(fallback));
        return fallback;
    }
    return static_cast<float>(value.get<double>());
}

}  // namespace

int PedestrianData::countFor(int level, bool practiceMap) const {
    if (practiceMap) return practice;
    // With three levels listed, indices 0 to 2 read the list; 3 or a negative index gets the
    // default count.
    if (level >= 0 && static_cast<std::size_t>(level) < levels.size())
        return levels[static_cast<std::size_t>(level)];
    return defaultCount;
}

PedestrianData parsePedestrianData(const std::string& text) {
    PedestrianData data;
    // The false argument turns off exceptions: malformed text yields a discarded value, which
    // fails the object test below.
    const Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) {
        data.warnings.push_back("people.json: not a JSON object; using the defaults");
        return data;
    }
    if (root.contains("pedestrians")) {
        const Json& p = root["pedestrians"];
        if (!p.is_object()) {
            data.warnings.push_back("people.json: \"pedestrians\" is not an object");
        } else {
            // The default has to be read before the levels, because a bad entry in that list falls
            // back to it.
            if (p.contains("default"))
                data.defaultCount =
                    countAt(p["default"], data.defaultCount, "pedestrians.default", data.warnings);
            if (p.contains("practice"))
                data.practice =
                    countAt(p["practice"], data.practice, "pedestrians.practice", data.warnings);
            if (p.contains("levels")) {
                if (!p["levels"].is_array()) {
                    data.warnings.push_back("people.json: pedestrians.levels is not a list");
                } else {
                    for (std::size_t i = 0; i < p["levels"].size(); ++i)
                        data.levels.push_back(countAt(
                            p["levels"][i], data.defaultCount,
                            "pedestrians.levels[" + std::to_string(i) + "]", data.warnings));
                }
            }
        }
    }
    // root is const, so indexing it with a missing key is not allowed; this empty object stands in
    // and must outlive the reference to it.
    const Json none = Json::object();
    const Json& speed = root.contains("walkSpeed") ? root["walkSpeed"] : none;
    data.minSpeed =
        numberAt(speed, "min", data.minSpeed, 0.3f, 3.0f, "walkSpeed.min", data.warnings);
    data.maxSpeed =
        numberAt(speed, "max", data.maxSpeed, 0.3f, 3.0f, "walkSpeed.max", data.warnings);
    // Setting only min to 2.0 leaves max at 1.6; the swap makes that 1.6 to 2.0.
    if (data.maxSpeed < data.minSpeed) std::swap(data.minSpeed, data.maxSpeed);
    data.liveRadius =
        numberAt(root, "liveRadius", data.liveRadius, 50.0f, 2000.0f, "liveRadius", data.warnings);
    data.sightRange =
        numberAt(root, "sightRange", data.sightRange, 30.0f, 5000.0f, "sightRange", data.warnings);
    // The seed passes through a float, which holds whole numbers exactly up to this limit of ten
    // million.
    data.seed = static_cast<unsigned>(
        numberAt(root, "seed", static_cast<float>(data.seed), 0.0f, 1e7f, "seed", data.warnings));
    return data;
}

PedestrianData loadPedestrianData(const std::filesystem::path& dir) {
    std::ifstream in(dir / "people.json");
    if (!in) return PedestrianData{};
    std::stringstream text;
    text << in.rdbuf();
    return parsePedestrianData(text.str());
}

}  // namespace corvel
