/*
 * Turns an optional JSON file into checked traffic settings and answers lookups on them. The
 * loader starts from the struct's defaults and overwrites only the entries it finds, so a partial
 * file is fine. Each bad value goes through one error helper that throws, so a caller gets
 * complete settings or none. The two lookups fall back to a general value instead of failing.
 */
#include "city/TrafficData.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace corvel {

namespace {

using Json = nlohmann::json;

// The most cars the data may ask for, and the largest density or factor.
constexpr double kMostCars = 400.0;
// The range message prints this cast to int, so a fractional limit would be shown cut short.
constexpr double kLargestDensity = 10.0;

class Problem {
  public:
    explicit Problem(std::string file) : file_(std::move(file)) {}
    // Builds messages such as "traffic.json: level 2: must be a number", with the path in front;
    // an empty entry drops the middle part.
    [[noreturn]] void fail(const std::string& entry, const std::string& what) const {
        throw std::runtime_error(file_ + (entry.empty() ? "" : ": " + entry) + ": " + what);
    }
    float density(const Json& value, const std::string& entry) const {
        if (!value.is_number()) fail(entry, "must be a number");
        const double v = value.get<double>();
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!(v >= 0.0 && v <= kLargestDensity))
            fail(entry, "must be from 0 to " + std::to_string(static_cast<int>(kLargestDensity)));
        return static_cast<float>(v);
    }

  private:
    std::string file_;
};

}  // namespace

float TrafficData::levelDensity(int level) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size()) return freeDrive;
    return levels[static_cast<std::size_t>(level)];
}

float TrafficData::districtFactor(const std::string& district) const {
    float all = 1.0f;
    // The "all" factor is only remembered while the search goes on, so a named district wins
    // wherever it stands in the list.
    for (const auto& [name, factor] : districts) {
        if (name == district) return factor;
        if (name == "all") all = factor;
    }
    return all;
}

TrafficData loadTrafficData(const std::filesystem::path& dir) {
    TrafficData data;
    const std::filesystem::path path = dir / "traffic.json";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return data;
    const Problem problem(path.string());
    std::ifstream in(path, std::ios::binary);
    // Some platforms let a directory be opened as a stream, hence the second test.
    if (!in || !std::filesystem::is_regular_file(path, error))
        problem.fail("", "the file is unreadable");
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, a syntax error comes back as a discarded value and can be reported with
    // the path.
    const Json root = Json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) problem.fail("", "not valid JSON");
    if (!root.is_object()) problem.fail("", "the file must hold an object ({ ... })");

    if (const auto cars = root.find("cars"); cars != root.end()) {
        // 40.0 passes as well as 40, but 12.5 does not. The message repeats the limit as text, so
        // change it together with kMostCars.
        if (!cars->is_number() || !std::isfinite(cars->get<double>()) ||
            cars->get<double>() < 0.0 || cars->get<double>() > kMostCars ||
            cars->get<double>() != std::floor(cars->get<double>()))
            problem.fail("\"cars\"", "must be a whole number from 0 to 400");
        data.cars = static_cast<int>(cars->get<double>());
    }
    if (const auto seed = root.find("seed"); seed != root.end()) {
        // Unlike cars, a seed written as 1.0 is refused. The range test must precede the narrowing
        // to 32 bits, which would wrap 4294967296 to 0.
        if (!seed->is_number_integer() || seed->get<std::int64_t>() < 0 ||
            seed->get<std::int64_t>() > 0xffffffffLL)
            problem.fail("\"seed\"", "must be a whole number from 0 to 4294967295");
        data.seed = static_cast<std::uint32_t>(seed->get<std::int64_t>());
    }
    if (const auto levels = root.find("levels"); levels != root.end()) {
        if (!levels->is_array()) problem.fail("\"levels\"", "must be a list of densities");
        for (std::size_t i = 0; i < levels->size(); ++i)
            data.levels.push_back(problem.density((*levels)[i], "level " + std::to_string(i + 1)));
    }
    if (const auto free = root.find("freeDrive"); free != root.end())
        data.freeDrive = problem.density(*free, "\"freeDrive\"");
    if (const auto districts = root.find("districts"); districts != root.end()) {
        if (!districts->is_object())
            problem.fail("\"districts\"", "must be an object of factors by district name");
        for (const auto& [name, factor] : districts->items())
            data.districts.emplace_back(name, problem.density(factor, "district " + name));
    }
    return data;
}

}  // namespace corvel
