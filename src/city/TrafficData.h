#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvel {

// How busy the city's streets are, from data/traffic.json: the cars at full density, each level's
// share of them, the share for free drive (and any level the list does not reach), a factor per
// district ("all" for the whole city) and the seed the traffic's choices start from.
struct TrafficData {
    int cars = 40;
    std::uint32_t seed = 1;
    std::vector<float> levels;
    float freeDrive = 1.0f;
    std::vector<std::pair<std::string, float>> districts;

    // The density of a level by its index (0 the first); freeDrive outside the list.
    float levelDensity(int level) const;
    // The factor of a district; that of "all" (else 1) for one the data does not name.
    float districtFactor(const std::string& district) const;
};

// Reads traffic.json from dir. A missing file gives the defaults (each level's own traffic at
// full density); a file that is there but malformed raises an error naming the file and entry.
// Unknown entries are left alone.
TrafficData loadTrafficData(const std::filesystem::path& dir);

}  // namespace corvel
