#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvel {

// How many people walk each level's pavements and how, from people.json. A missing file gives the
// defaults below; a value of the wrong type or out of range is replaced by its default (or
// brought into range) and said in warnings, so a hand-edited file never stops the game.
struct PedestrianData {
    int defaultCount = 60;
    std::vector<int> levels;  // by level index
    int practice = 20;
    float minSpeed = 1.1f;  // metres per second
    float maxSpeed = 1.6f;
    float liveRadius = 240.0f;  // metres round the bus where people walk
    float sightRange = 260.0f;  // metres beyond which a person is too far to be seen appear
    unsigned seed = 4242;
    std::vector<std::string> warnings;

    // People on the pavements of level (0-based); the practice map when practice is set.
    int countFor(int level, bool practiceMap) const;
};

// Reads dir/people.json.
PedestrianData loadPedestrianData(const std::filesystem::path& dir);
// Reads the text of a people.json (for tests and the loader).
PedestrianData parsePedestrianData(const std::string& text);

}  // namespace corvel
