#include "scenes/GameData.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "progress/GameRules.h"

#include "platform/core/JsonText.h"
#include "platform/core/NumberText.h"
#include "platform/web/StorePageOpener.h"

namespace corvel {

namespace {

using Json = nlohmann::json;

// The largest distance from the world's origin a place may lie, in metres: far beyond the
// shipped roads (within about a kilometre), and close enough for a float to keep centimetres.
constexpr double kWorldLimit = 100000.0;
// The largest size of a bus or of an accessory's part, and the farthest a door or a part lies from
// its bus or its anchor, in metres (the longest shipped bus is 13.5 m).
constexpr double kLargestPart = 50.0;
// The farthest a category's anchor lies, in fractions of the bus (the shipped ones are within 1).
constexpr double kLargestAnchor = 10.0;

std::string quoted(const char* key) {
    return std::string("\"") + key + "\"";
}

// Reads one data file; problems inside it are reported against its path as the game read it
// (the data folder given, then the file: --data mine gives "mine/levels.json"). Every value is
// read through the checks below, so a value of the wrong type, a number outside its type or its
// sensible range, or a missing entry is a DataError naming the file and the entry, never the
// JSON library's own exception.
class Reader {
  public:
    Reader(const std::filesystem::path& dir, const std::string& file)
        : file_((dir / file).string()) {
        const std::filesystem::path path = dir / file;
        std::error_code error;
        std::ifstream in(path, std::ios::binary);
        if (!std::filesystem::is_regular_file(path, error) || !in)
            fail("", "the file is missing or unreadable");
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) fail("", "the file is missing or unreadable");
        const std::string contents = text.str();
        // Without exceptions: a failed parse (a syntax error, or a number too large for any
        // type, such as 1e400) leaves a discarded value, and the failure is then described with
        // its place in the file.
        root_ = Json::parse(contents, nullptr, false);
        if (root_.is_discarded()) {
            const std::string failure = jsonTextFailure(contents);
            fail("", "not valid JSON" + (failure.empty() ? "" : " at " + failure));
        }
        if (!root_.is_object()) fail("", "the file must hold an object ({ ... })");
    }

    const Json& root() const { return root_; }

    [[noreturn]] void fail(const std::string& entry, const std::string& what) const {
        throw DataError(file_ + (entry.empty() ? "" : ": " + entry) + ": " + what);
    }

    // A member of the object that entry names; the object must be one and hold it.
    const Json& member(const Json& object, const char* key, const std::string& entry) const {
        if (!object.is_object()) fail(entry, "must be an object ({ ... })");
        const auto found = object.find(key);
        if (found == object.end()) fail(entry, std::string("missing \"") + key + "\"");
        return *found;
    }
    const Json& array(const Json& object, const char* key, const std::string& entry) const {
        const Json& value = member(object, key, entry);
        if (!value.is_array()) fail(entry, quoted(key) + " must be a list");
        return value;
    }
    int integer(const Json& object, const char* key, const std::string& entry, int low,
                int high) const {
        return wholeNumber(member(object, key, entry), entry, quoted(key), low, high);
    }
    // A whole number from low to high. The library keeps a number without a sign as unsigned
    // and one beyond 64 bits as a float, so each is compared as what it is, never converted
    // first (a huge unsigned value would wrap round to a negative one).
    int wholeNumber(const Json& value, const std::string& entry, const std::string& name, int low,
                    int high, const std::string& rangeNote = "") const {
        const std::string outside = name + " must be from " + std::to_string(low) + " to " +
                                    std::to_string(high) + rangeNote;
        if (value.is_number_unsigned()) {
            const std::uint64_t v = value.get<std::uint64_t>();
            if (high < 0 || v > static_cast<std::uint64_t>(high) ||
                (low > 0 && v < static_cast<std::uint64_t>(low)))
                fail(entry, outside);
            return static_cast<int>(v);
        }
        if (value.is_number_integer()) {
            const std::int64_t v = value.get<std::int64_t>();
            if (v < low || v > high) fail(entry, outside);
            return static_cast<int>(v);
        }
        // 1e3 or 99999999999999999999: a float without a fraction is a whole number out of
        // range unless it fits (the shipped data writes whole numbers without a point).
        if (value.is_number_float()) {
            const double v = value.get<double>();
            if (std::isfinite(v) && v == std::floor(v)) {
                if (v < low || v > high) fail(entry, outside);
                return static_cast<int>(v);
            }
        }
        fail(entry, name + " must be a whole number");
    }
    float number(const Json& object, const char* key, const std::string& entry, double low,
                 double high) const {
        return realNumber(member(object, key, entry), entry, quoted(key), low, high);
    }
    // A number from low to high (both within a float's range, so the float it becomes holds it).
    float realNumber(const Json& value, const std::string& entry, const std::string& name,
                     double low, double high) const {
        if (!value.is_number()) fail(entry, name + " must be a number");
        const double v = value.get<double>();
        if (!(v >= low && v <= high))
            fail(entry, name + " must be from " + floatText(low) + " to " + floatText(high));
        return static_cast<float>(v);
    }
    std::string text(const Json& object, const char* key, const std::string& entry) const {
        const Json& value = member(object, key, entry);
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            fail(entry, quoted(key) + " must be a text");
        return value.get<std::string>();
    }
    // true or false, false when the entry is left out.
    bool flag(const Json& object, const char* key, const std::string& entry) const {
        if (!object.is_object()) fail(entry, "must be an object ({ ... })");
        const auto found = object.find(key);
        if (found == object.end()) return false;
        if (!found->is_boolean()) fail(entry, quoted(key) + " must be true or false");
        return found->get<bool>();
    }
    // A row of 1 to 4 buttons' amounts (the pump panel has room for four in a row): distinct whole
    // numbers, each from low to high and none of them 0.
    std::vector<int> amounts(const Json& object, const char* key, const std::string& entry, int low,
                             int high) const {
        const Json& list = array(object, key, entry);
        if (list.empty() || list.size() > 4) fail(entry, quoted(key) + " must hold 1 to 4 amounts");
        std::vector<int> values;
        for (const Json& value : list) {
            if (!value.is_number() ||
                (value.is_number_float() && value.get<double>() != std::floor(value.get<double>())))
                fail(entry, quoted(key) + " must hold whole numbers");
            const std::string name = quoted(key) + " amounts";
            const int v = wholeNumber(value, entry, name, low, high, ", not 0");
            if (v == 0) {
                fail(entry, name + " must be from " + std::to_string(low) + " to " +
                                std::to_string(high) + ", not 0");
            }
            for (int seen : values)
                if (seen == v) fail(entry, quoted(key) + " lists " + std::to_string(v) + " twice");
            values.push_back(v);
        }
        return values;
    }
    // A point: [x, z] on the ground or [x, y, z], each within limit of the origin.
    Vector3 point(const Json& value, const std::string& entry, const char* key,
                  double limit = kWorldLimit) const {
        if (!value.is_array() || (value.size() != 2 && value.size() != 3))
            fail(entry, quoted(key) + " must be [x, z] or [x, y, z]");
        const std::vector<float> c = components(value, entry, key, -limit, limit);
        if (c.size() == 2) return {c[0], 0.0f, c[1]};
        return {c[0], c[1], c[2]};
    }
    // Three numbers, each from low to high: an offset, a size or a colour.
    Vector3 triple(const Json& object, const char* key, const std::string& entry, double low,
                   double high) const {
        const Json& value = member(object, key, entry);
        if (!value.is_array() || value.size() != 3) fail(entry, quoted(key) + " must be [x, y, z]");
        const std::vector<float> c = components(value, entry, key, low, high);
        return {c[0], c[1], c[2]};
    }
    Placement placement(const Json& object, const char* key, const std::string& entry) const {
        const Json& value = member(object, key, entry);
        const std::string inner = entry + " " + key;
        return {point(member(value, "position", inner), inner, "position"),
                number(value, "yaw", inner, -360.0, 360.0)};
    }

  private:
    std::vector<float> components(const Json& list, const std::string& entry, const char* key,
                                  double low, double high) const {
        std::vector<float> values;
        for (const Json& c : list) {
            if (!c.is_number()) fail(entry, quoted(key) + " must hold numbers");
            const double v = c.get<double>();
            if (!(v >= low && v <= high)) {
                fail(entry, quoted(key) + " must hold numbers from " + floatText(low) + " to " +
                                floatText(high));
            }
            values.push_back(static_cast<float>(v));
        }
        return values;
    }

    std::string file_;
    Json root_;
};

// The driving models by name; "comment" explains them and is none.
std::map<std::string, DrivingModel> loadDrivingModels(const Reader& r) {
    const Json& models = r.member(r.root(), "drivingModels", "");
    std::map<std::string, DrivingModel> found;
    if (!models.is_object()) r.fail("drivingModels", "must name the driving models");
    for (const auto& [name, m] : models.items()) {
        if (name == "comment") continue;
        const std::string entry = "driving model " + name;
        DrivingModel d;
        d.mass = r.number(m, "mass", entry, 1000.0, 50000.0);
        d.enginePower = r.number(m, "enginePower", entry, 10000.0, 2000000.0);
        d.maxDriveForce = r.number(m, "maxDriveForce", entry, 1000.0, 200000.0);
        d.rollingResistance = r.number(m, "rollingResistance", entry, 0.0, 0.1);
        d.dragFactor = r.number(m, "dragFactor", entry, 0.0, 20.0);
        d.engineBrakeForce = r.number(m, "engineBrakeForce", entry, 0.0, 20000.0);
        d.brakeDeceleration = r.number(m, "brakeDeceleration", entry, 0.5, 15.0);
        d.handbrakeDeceleration = r.number(m, "handbrakeDeceleration", entry, 0.5, 15.0);
        d.maxReverseSpeed = r.number(m, "maxReverseSpeed", entry, 1.0, 60.0);
        d.wheelbase = r.number(m, "wheelbase", entry, 2.0, 15.0);
        d.maxSteerAngle = r.number(m, "maxSteerAngle", entry, 5.0, 60.0);
        d.maxLateralAcceleration = r.number(m, "maxLateralAcceleration", entry, 0.5, 15.0);
        found[name] = d;
    }
    if (found.empty()) r.fail("drivingModels", "must name at least one driving model");
    return found;
}

std::vector<BusData> loadBuses(const std::filesystem::path& dir, FuelBurnData& burn) {
    Reader r(dir, "buses.json");
    // What a running engine burns; a full tank is meant to last about three levels.
    const Json& fuel = r.member(r.root(), "fuelBurn", "");
    burn.idle = r.number(fuel, "idle", "fuelBurn", 0.0, 1.0);
    burn.fullThrottle = r.number(fuel, "fullThrottle", "fuelBurn", 0.0, 1.0);
    if (burn.fullThrottle < burn.idle)
        r.fail("fuelBurn", "\"fullThrottle\" must be at least \"idle\"");
    const std::map<std::string, DrivingModel> models = loadDrivingModels(r);
    const Json& list = r.array(r.root(), "buses", "");
    if (list.size() != 8) r.fail("", "there must be exactly 8 buses");
    std::vector<BusData> buses;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string entry = "bus " + std::to_string(i + 1);
        const Json& b = list[i];
        BusData bus;
        bus.name = r.text(b, "name", entry);
        bus.price = r.integer(b, "price", entry, 0, 1000000);
        bus.Passlimit = r.integer(b, "Passlimit", entry, 1, 100);
        bus.Rent = r.integer(b, "Rent", entry, 0, 10000);
        bus.maxSpeed = r.number(b, "maxSpeed", entry, 10.0, 200.0);
        const std::string model = r.text(b, "driving", entry);
        const auto found = models.find(model);
        if (found == models.end()) r.fail(entry, "unknown driving model " + model);
        bus.driving = found->second;
        bus.size = r.triple(b, "size", entry, 0.0, kLargestPart);
        bus.colour = r.triple(b, "colour", entry, 0.0, 1.0);
        const Json& doors = r.member(b, "doors", entry);
        bus.rightDoor = r.triple(doors, "right", entry + " doors", -kLargestPart, kLargestPart);
        bus.leftDoor = r.triple(doors, "left", entry + " doors", -kLargestPart, kLargestPart);
        if (bus.size.x <= 0.0f || bus.size.y <= 0.0f || bus.size.z <= 0.0f)
            r.fail(entry, "\"size\" must be positive");
        buses.push_back(bus);
    }
    if (buses[0].price != 0)
        r.fail("bus 1", "the first bus is owned from the start and must cost 0");
    return buses;
}

WorldData loadWorld(const std::filesystem::path& dir) {
    Reader r(dir, "world.json");
    WorldData world;
    const Json& roads = r.member(r.root(), "roads", "");
    world.roadWidth = r.number(roads, "width", "roads", 3.0, 40.0);
    world.laneOffset = r.number(roads, "laneOffset", "roads", 0.0, 20.0);
    const Json& nodes = r.member(roads, "nodes", "roads");
    if (!nodes.is_object() || nodes.empty()) r.fail("roads", "\"nodes\" must name the crossings");
    for (const auto& [name, value] : nodes.items())
        world.nodes[name] = r.point(value, "node " + name, "position");
    for (const Json& s : r.array(roads, "segments", "roads")) {
        // A street is ["from", "to"]; any other road says what it is:
        // { "ends": ["from", "to"], "lanes": 2, "bends": [[x, z], ...] }.
        const bool described = s.is_object();
        const Json& ends = described ? r.member(s, "ends", "roads") : s;
        if (!ends.is_array() || ends.size() != 2 || !ends[0].is_string() || !ends[1].is_string())
            r.fail("roads", described ? "each segment's \"ends\" must be [\"from\", \"to\"]"
                                      : "each segment must be [\"from\", \"to\"]");
        SegmentData seg;
        seg.ends = {ends[0].get<std::string>(), ends[1].get<std::string>()};
        const std::string entry = "segment " + seg.ends[0] + "-" + seg.ends[1];
        for (const std::string& end : seg.ends)
            if (!world.nodes.count(end)) r.fail(entry, "unknown node " + end);
        // A road of no length has no direction to drive or to build along.
        if (world.nodes.at(seg.ends[0]) == world.nodes.at(seg.ends[1]))
            r.fail(entry, "the two ends must be different places");
        if (described) {
            if (s.contains("lanes")) seg.lanes = r.integer(s, "lanes", entry, 1, 4);
            if (s.contains("bends"))
                for (const Json& bend : r.array(s, "bends", entry))
                    seg.bends.push_back(r.point(bend, entry, "bends"));
        }
        world.segments.push_back(seg);
    }
    // The parts of the town, each an area of the ground; the first that holds a place is its
    // district. Optional: a town without them is all one kind.
    if (r.root().contains("districts")) {
        static const std::map<std::string, DistrictKind> kinds = {
            {"centre", DistrictKind::Centre},
            {"residential", DistrictKind::Residential},
            {"industrial", DistrictKind::Industrial},
            {"seafront", DistrictKind::Seafront},
            {"park", DistrictKind::Park},
            {"sea", DistrictKind::Sea}};
        for (const Json& d : r.array(r.root(), "districts", "")) {
            District district;
            district.name = r.text(d, "name", "districts");
            const std::string entry = "district " + district.name;
            const auto kind = kinds.find(r.text(d, "kind", entry));
            if (kind == kinds.end())
                r.fail(entry,
                       "\"kind\" must be centre, residential, industrial, seafront, park or sea");
            district.kind = kind->second;
            const Json& area = r.array(d, "area", entry);
            if (area.size() != 2) r.fail(entry, "\"area\" must be [[x, z], [x, z]]");
            const Vector3 p = r.point(area[0], entry, "area");
            const Vector3 q = r.point(area[1], entry, "area");
            district.low = glm::min(p, q);
            district.high = glm::max(p, q);
            world.districts.push_back(district);
        }
    }
    if (world.segments.empty()) r.fail("roads", "there must be at least one segment");
    std::set<std::string> names;
    const Json& stops = r.array(r.root(), "stops", "");
    for (std::size_t k = 0; k < stops.size(); ++k) {
        const Json& s = stops[k];
        StopData stop;
        stop.name = r.text(s, "name", "stop " + std::to_string(k + 1));
        const std::string entry = "stop " + stop.name;
        if (!names.insert(stop.name).second) r.fail(entry, "the name is used twice");
        stop.position = r.point(r.member(s, "position", entry), entry, "position");
        stop.yaw = r.number(s, "yaw", entry, -360.0, 360.0);
        stop.passengers = r.integer(s, "passengers", entry, 1, 12);
        stop.leftside = r.flag(s, "leftside", entry);
        world.stops.push_back(stop);
    }
    const Json& volume = r.member(r.root(), "stopVolume", "");
    world.stopVolumeLength = r.number(volume, "length", "stopVolume", 5.0, 100.0);
    world.stopVolumeWidth = r.number(volume, "width", "stopVolume", 5.0, 100.0);
    const Json& step = r.member(r.root(), "passengerStep", "");
    world.passengerSpeed = r.number(step, "speed", "passengerStep", 0.0, 1.0);
    world.passengerT = r.number(step, "t", "passengerStep", 0.0, 1.0);
    const Json& pumps = r.array(r.root(), "pumps", "");
    for (std::size_t k = 0; k < pumps.size(); ++k) {
        const Json& p = pumps[k];
        PumpData pump;
        pump.name = r.text(p, "name", "pump " + std::to_string(k + 1));
        const std::string entry = "pump " + pump.name;
        if (!names.insert(pump.name).second) r.fail(entry, "the name is used twice");
        pump.position = r.point(r.member(p, "position", entry), entry, "position");
        pump.yaw = r.number(p, "yaw", entry, -360.0, 360.0);
        world.pumps.push_back(pump);
    }
    if (world.pumps.size() < 2) r.fail("pumps", "there must be at least two fuel pumps");
    // The pump panel's buttons: an order never exceeds the tank.
    const int tank = static_cast<int>(GameRules::kTankLitres);
    const Json& panel = r.member(r.root(), "fuelPanel", "");
    world.fuelPanel.presets = r.amounts(panel, "presets", "fuelPanel", 1, tank);
    world.fuelPanel.steps = r.amounts(panel, "steps", "fuelPanel", -tank, tank);
    const Json& toll = r.member(r.root(), "tollPlaza", "");
    const Json& road = r.array(toll, "road", "tollPlaza");
    if (road.size() != 2 || !road[0].is_string() || !road[1].is_string())
        r.fail("tollPlaza", "\"road\" must be [\"from\", \"to\"]");
    world.tollRoad = {road[0].get<std::string>(), road[1].get<std::string>()};
    for (const std::string& end : world.tollRoad)
        if (!world.nodes.count(end)) r.fail("tollPlaza", "unknown node " + end);
    if (world.nodes.at(world.tollRoad[0]) == world.nodes.at(world.tollRoad[1]))
        r.fail("tollPlaza", "the two ends of \"road\" must be different places");
    world.tollEntryAt = r.number(toll, "entryAt", "tollPlaza", 0.0, kWorldLimit);
    return world;
}

std::vector<LevelData> loadLevels(const std::filesystem::path& dir, const WorldData& world,
                                  std::vector<float>& cutsceneSeconds, float& dayCycleMinutes) {
    Reader r(dir, "levels.json");
    // Five opening cutscenes, each between a few seconds and a minute long.
    const Json& cutscenes = r.array(r.root(), "cutscenes", "");
    if (cutscenes.size() != 5) r.fail("cutscenes", "there must be exactly 5 opening cutscenes");
    for (std::size_t k = 0; k < cutscenes.size(); ++k) {
        const Json& seconds = cutscenes[k];
        if (!seconds.is_number() ||
            !(seconds.get<double>() >= 1.0 && seconds.get<double>() <= 60.0))
            r.fail("cutscene " + std::to_string(k + 1), "the length must be from 1 to 60 seconds");
        cutsceneSeconds.push_back(seconds.get<float>());
    }
    const Json& list = r.array(r.root(), "levels", "");
    if (list.size() != 20) r.fail("", "there must be exactly 20 levels");
    std::vector<LevelData> levels;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string entry = "level " + std::to_string(i + 1);
        const Json& l = list[i];
        LevelData level;
        level.minutes = r.integer(l, "minutes", entry, 1, 60);
        level.minimumPassengers = r.integer(l, "minimumPassengers", entry, 0, 100);
        level.cutscene =
            r.integer(l, "cutscene", entry, 1, static_cast<int>(cutsceneSeconds.size())) - 1;
        level.start = r.placement(l, "start", entry);
        level.destination = r.placement(l, "destination", entry);
        for (const Json& stop : r.array(l, "route", entry)) {
            if (!stop.is_string()) r.fail(entry, "\"route\" must list stop names");
            const std::string name = stop.get<std::string>();
            if (name != "TollPlaza" && !world.findStop(name))
                r.fail(entry, "the route names an unknown stop " + name);
            level.route.push_back(name);
        }
        levels.push_back(level);
    }
    // When each level is played, kept in a list of its own beside the levels: by day, at dusk or
    // at night.
    const Json& times = r.array(r.root(), "timeOfDay", "");
    if (times.size() != levels.size())
        r.fail("timeOfDay", "there must be one time of day for each of the 20 levels");
    for (std::size_t i = 0; i < times.size(); ++i) {
        const Json& time = times[i];
        const std::string name = time.is_string() ? time.get<std::string>() : "";
        if (name != "day" && name != "dusk" && name != "night")
            r.fail("timeOfDay", "level " + std::to_string(i + 1) + " must be day, dusk or night");
        levels[i].timeOfDay = name;
    }
    // A whole day round in free drive: from a few minutes to a day of game time.
    dayCycleMinutes = r.number(r.root(), "dayCycleMinutes", "", 1.0, 1440.0);
    return levels;
}

AccessoryPart::Kind partKind(const Reader& r, const Json& part, const std::string& entry) {
    const std::string kind = r.text(part, "shape", entry);
    if (kind == "box") return AccessoryPart::Kind::Box;
    if (kind == "cylinder") return AccessoryPart::Kind::Cylinder;
    if (kind == "sphere") return AccessoryPart::Kind::Sphere;
    r.fail(entry, "\"shape\" must be box, cylinder or sphere");
}

std::vector<AccessoryCategory> loadAccessories(const std::filesystem::path& dir) {
    Reader r(dir, "accessories.json");
    const Json& list = r.array(r.root(), "categories", "");
    // The shop's tabs and the store's slots know exactly ten item types.
    if (list.size() != 10) r.fail("", "there must be exactly 10 categories");
    std::vector<AccessoryCategory> categories;
    for (std::size_t t = 0; t < list.size(); ++t) {
        const std::string entry = "category " + std::to_string(t);
        const Json& c = list[t];
        AccessoryCategory category;
        category.name = r.text(c, "name", entry);
        category.anchor = r.triple(c, "anchor", entry, -kLargestAnchor, kLargestAnchor);
        category.mirrored = r.flag(c, "mirrored", entry);
        const Json& items = r.array(c, "items", entry);
        if (items.size() < 2 || items.size() > 20) r.fail(entry, "there must be 2 to 20 items");
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string itemEntry = entry + " item " + std::to_string(i);
            AccessoryItem item;
            item.name = r.text(items[i], "name", itemEntry);
            // Item 0 is the stock look every bus owns; the others are for sale.
            item.price =
                r.integer(items[i], "price", itemEntry, i == 0 ? 0 : 1, i == 0 ? 0 : 1000000);
            for (const Json& p : r.array(items[i], "parts", itemEntry)) {
                AccessoryPart part;
                part.kind = partKind(r, p, itemEntry);
                part.size = r.triple(p, "size", itemEntry, 0.0, kLargestPart);
                part.at = r.triple(p, "at", itemEntry, -kLargestPart, kLargestPart);
                part.colour = r.triple(p, "colour", itemEntry, 0.0, 1.0);
                if (part.size.x <= 0.0f || part.size.y <= 0.0f || part.size.z <= 0.0f)
                    r.fail(itemEntry, "\"size\" must be positive");
                item.parts.push_back(part);
            }
            category.items.push_back(std::move(item));
        }
        categories.push_back(std::move(category));
    }
    // In the exclusive pairs the shop hides the partner's whole row, item 0 included, while the
    // fitting shows the partner's item 0: the two agree only when that item 0 is empty.
    for (std::size_t t : {2u, 3u, 6u, 7u})
        if (!categories[t].items[0].parts.empty())
            r.fail("category " + std::to_string(t) + " item 0",
                   "the stock look of an exclusive category must have no parts");
    return categories;
}

}  // namespace

const StopData* WorldData::findStop(const std::string& name) const {
    for (const StopData& s : stops)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

MenuData loadMenu(const std::filesystem::path& dir) {
    Reader r(dir, "menu.json");
    const Json& root = r.root();
    MenuData menu;
    const Json& pages = r.member(root, "storePages", "");
    menu.moreGamesPage = r.text(pages, "moreGames", "storePages");
    menu.rateUsPage = r.text(pages, "rateUs", "storePages");
    for (const std::string* page : {&menu.moreGamesPage, &menu.rateUsPage})
        if (!StorePageOpener::isWebAddress(*page))
            r.fail("storePages", "\"" + *page + "\" is not an http or https address");
    // A list of texts, with exactly (or at least) the entries the menu's panels have room for.
    auto texts = [&](const char* key, std::size_t low, std::size_t high) {
        std::vector<std::string> values;
        for (const Json& value : r.array(root, key, "")) {
            if (!value.is_string() || value.get_ref<const std::string&>().empty())
                r.fail(key, "every entry must be a text");
            values.push_back(value.get<std::string>());
        }
        if (values.size() < low || values.size() > high)
            r.fail(key, "must hold " + std::to_string(low) +
                            (low == high ? "" : " to " + std::to_string(high)) + " entries");
        return values;
    };
    menu.modes = texts("modes", 4, 4);
    menu.controlSchemes = texts("controlSchemes", 3, 3);
    menu.avatars = texts("avatars", 6, 12);
    // The loading screen draws one of the first three cards; a fourth would never be seen.
    menu.hints = texts("hints", 3, 3);
    return menu;
}

}  // namespace

GameData loadGameData(const std::filesystem::path& dir) {
    GameData data;
    data.buses = loadBuses(dir, data.fuelBurn);
    data.world = loadWorld(dir);
    data.levels = loadLevels(dir, data.world, data.cutsceneSeconds, data.dayCycleMinutes);
    data.menu = loadMenu(dir);
    data.accessories = loadAccessories(dir);
    data.people = loadPedestrianData(dir);
    try {
        data.traffic = loadTrafficData(dir);
    } catch (const std::exception& failure) {
        throw DataError(failure.what());
    }
    return data;
}

}  // namespace corvel
