#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "city/PedestrianData.h"
#include "city/TrafficData.h"
#include "platform/core/JsonText.h"
#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

// A data file that is missing or malformed; the message names the file and the entry.
class DataError : public std::runtime_error {
  public:
    // The message is kept on one line: control characters from the file show as JSON escapes.
    explicit DataError(const std::string& what) : std::runtime_error(oneLineText(what)) {}
};

// A place and a heading (degrees about the vertical, 0 = +z, 90 = +x).
struct Placement {
    Vector3 position{0.0f};
    float yaw = 0.0f;
};

// One level: time allowed, passengers needed, where it starts and ends, and the intended route.
struct LevelData {
    int minutes = 0;
    int minimumPassengers = 0;
    int cutscene = 0;  // the opening cutscene, an index into GameData::cutsceneSeconds
    Placement start;
    Placement destination;
    std::vector<std::string> route;  // stop names, and "TollPlaza" where the route crosses it
    std::string timeOfDay = "day";   // when it is played: "day", "dusk" or "night"
};

// How a bus drives: the vehicle controller's tuning (units as the vehicle controller's fields).
struct DrivingModel {
    float mass = 0.0f;
    float enginePower = 0.0f;
    float maxDriveForce = 0.0f;
    float rollingResistance = 0.0f;
    float dragFactor = 0.0f;
    float engineBrakeForce = 0.0f;
    float brakeDeceleration = 0.0f;
    float handbrakeDeceleration = 0.0f;
    float maxReverseSpeed = 0.0f;
    float wheelbase = 0.0f;
    float maxSteerAngle = 0.0f;
    float maxLateralAcceleration = 0.0f;
};

// One bus of the garage.
struct BusData {
    std::string name;
    int price = 0;
    int Passlimit = 1;
    int Rent = 30;
    float maxSpeed = 60.0f;  // km/h
    DrivingModel driving;
    Vector3 size{2.5f, 3.0f, 10.0f};
    Vector3 colour{1.0f};
    Vector3 rightDoor{0.0f};
    Vector3 leftDoor{0.0f};
};

// A boarding stop beside the road.
struct StopData {
    std::string name;
    Vector3 position{0.0f};
    float yaw = 0.0f;
    int passengers = 0;
    bool leftside = false;
};

// A fuel pump in its bay.
struct PumpData {
    std::string name;
    Vector3 position{0.0f};
    float yaw = 0.0f;
};

// The amounts on the pump panel's buttons, in litres: presets replace the order, steps change it.
struct FuelPanelData {
    std::vector<int> presets;
    std::vector<int> steps;
};

// One road between two nodes: a street unless it says more lanes, straight unless it bends.
struct SegmentData {
    std::array<std::string, 2> ends;
    std::vector<Vector3> bends;
    int lanes = 1;
};

// The road network and what stands beside it.
struct WorldData {
    float roadWidth = 9.0f;
    float laneOffset = 2.0f;
    std::map<std::string, Vector3> nodes;
    std::vector<SegmentData> segments;
    std::vector<District> districts;  // the first that holds a place is its district
    std::vector<StopData> stops;
    float stopVolumeLength = 26.0f;
    float stopVolumeWidth = 18.0f;
    float passengerSpeed = 0.03f;
    float passengerT = 0.08f;
    std::vector<PumpData> pumps;
    std::array<std::string, 2> tollRoad;
    float tollEntryAt = 0.0f;  // metres along the toll road from its first end
    FuelPanelData fuelPanel;

    const StopData* findStop(const std::string& name) const;
};

// Fuel burnt by every bus's running engine, in litres per second, at idle and at full throttle.
struct FuelBurnData {
    float idle = 0.03f;
    float fullThrottle = 0.12f;
};

// The menu's own content: the store pages, the names of the modes and control schemes, the avatar
// pictures and the hint cards of the loading screen.
struct MenuData {
    std::string moreGamesPage;
    std::string rateUsPage;
    std::vector<std::string> modes;  // the first mode, then the three lockable ones
    std::vector<std::string>
        controlSchemes;                // steering wheel, tilt, touch buttons; menu and levels
    std::vector<std::string> avatars;  // sprite names, at least six
    std::vector<std::string> hints;    // three: the loading screen draws one of them
};

// One solid of an accessory's model, placed from its category's anchor on the bus (metres; a
// mirrored category gets a copy on the left side with x turned round).
struct AccessoryPart {
    enum class Kind { Box, Cylinder, Sphere };
    Kind kind = Kind::Box;
    Vector3 size{0.1f};
    Vector3 at{0.0f};
    Vector3 colour{1.0f};
};

// One item of a category: its name in the shop, its price in coins and its model.
struct AccessoryItem {
    std::string name;
    int price = 0;
    std::vector<AccessoryPart> parts;
};

// One accessory category (item type 0-9) and where its items sit on a bus: the anchor is given
// in fractions of the bus (x of its half width, y of its height, z of its half length, +z the
// front), so every bus carries the part in the same place for its size.
struct AccessoryCategory {
    std::string name;
    Vector3 anchor{0.0f};
    bool mirrored = false;
    std::vector<AccessoryItem> items;
};

// Everything the scenes are built from.
struct GameData {
    std::vector<LevelData> levels;
    std::vector<float> cutsceneSeconds;  // the length of each opening cutscene
    float dayCycleMinutes = 24.0f;       // free drive's whole day round, in minutes of game time
    std::vector<BusData> buses;
    FuelBurnData fuelBurn;
    WorldData world;
    MenuData menu;
    std::vector<AccessoryCategory> accessories;  // by item type, 0-9
    PedestrianData people;                       // people.json: the pavements' people
    TrafficData traffic;                         // traffic.json (defaults when it is missing)
};

// Loads and checks levels.json, buses.json, world.json, menu.json and accessories.json from dir;
// raises a DataError naming the file and the entry at the first problem.
GameData loadGameData(const std::filesystem::path& dir);

}  // namespace corvel
