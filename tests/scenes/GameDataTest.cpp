/*
 * Loads the shipped JSON tables through loadGameData, then loads damaged copies of them and
 * compares the error texts. A DataCopy gives each case its own temporary folder, replace or write
 * damages one file in it, and loadError loads the folder and turns the thrown DataError into a
 * string without the folder's real path, so the expected texts are the same on any machine. The
 * cases match the shipped files letter by letter, spaces and line breaks included. Reformatting a
 * data file or changing a quoted value therefore means updating the matching case here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "scenes/GameData.h"

using namespace corvel;

namespace {

// The path comes from a macro that the build has to define. Tests only read from this folder;
// changes are made in a DataCopy.
const std::filesystem::path kData = CORVEL_DATA_DIR;

// A copy of the shipped data in a temporary folder, with one file replaced.
class DataCopy {
  public:
    // Each object owns one folder. The counter goes up with each construction, so copies alive at
    // the same time, such as broken and missing in one test, never share a folder within a run.
    DataCopy()
        : dir_(std::filesystem::temp_directory_path() /
               ("corvel-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + std::to_string(counter_++))) {
        // A folder of the same name left by an earlier run has to go first: copy_file throws when
        // its target already exists. Removing a folder that is not there does nothing.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Takes the .json files directly in the data folder; the iterator does not go down into
        // subfolders.
        for (const auto& entry : std::filesystem::directory_iterator(kData))
            if (entry.path().extension() == ".json")
                std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    // Runs also when an ASSERT leaves the test early, so a failed case does not leave its folder
    // behind.
    ~DataCopy() { std::filesystem::remove_all(dir_); }
    // Opening the stream empties the file, so the text becomes its whole content. The stream is a
    // temporary that closes at the end of the statement, so the loader that runs next reads the
    // full text.
    void write(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / file) << text;
    }
    // Changes the first match only, so `from` has to be long enough to hit the entry the message
    // names. This is why many cases quote a neighbouring key: "minutes" together with
    // "minimumPassengers" picks level 2, where "minutes" alone could match an earlier level.
    void replace(const std::string& file, const std::string& from, const std::string& to) {
        std::ifstream in(dir_ / file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto at = text.find(from);
        // An ASSERT returns from this function only, not from the test. When the text is not found
        // the file stays as it was, the caller goes on to load it, and its comparison fails as
        // well; the first failure, which prints `from`, is the one to look at.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        write(file, text);
    }
    const std::filesystem::path& dir() const { return dir_; }

  private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
};

// The load's error, with the folder it read (which every message must start with) written as
// "data/"; "" when it loads.
std::string loadError(const std::filesystem::path& dir) {
    // Only a DataError becomes text. Any other exception passes through and fails the test, so an
    // error of the JSON library that the loader did not translate cannot pass for a proper
    // message.
    try {
        loadGameData(dir);
    } catch (const DataError& e) {
        const std::string message = e.what();
        const std::string folder = dir.string() + "/";
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the folder. If not, the returned text starts with "not naming",
        // which equals none of the expected messages.
        if (message.rfind(folder, 0) != 0) return "not naming " + folder + ": " + message;
        // For a folder /tmp/a, "/tmp/a/buses.json: bus 2: ..." becomes "data/buses.json: bus 2:
        // ...".
        return "data/" + message.substr(folder.size());
    }
    return "";
}

}  // namespace

TEST(GameData, ShippedTablesAreCompleteAndConsistent) {
    const GameData data = loadGameData(kData);
    // The counts are asserted, not just expected, because the code below indexes the buses and
    // would be meaningless on an empty table.
    ASSERT_EQ(data.levels.size(), 20u);
    ASSERT_EQ(data.buses.size(), 8u);
    std::set<std::string> busNames;
    // insert gives false in `second` when the name is already in the set, so a repeated name fails
    // and is printed.
    for (const BusData& bus : data.buses) EXPECT_TRUE(busNames.insert(bus.name).second) << bus.name;
    // Starts at the second bus to compare each one with the bus before it. Equal prices fail too.
    for (std::size_t i = 1; i < data.buses.size(); ++i)
        EXPECT_GT(data.buses[i].price, data.buses[i - 1].price) << "the garage is sorted by price";

    // Every level is winnable with the first bus: its route's stops hold enough passengers for
    // its minimum, within the first bus's capacity, and a route over the toll plaza earns more
    // than the 50 coins taken there plus the 40 taken off the fare.
    const BusData& first = data.buses[0];
    // Adds up who waits along each route, then checks the two conditions for the cheapest bus
    // only; it is the first because of the price order checked above.
    for (std::size_t i = 0; i < data.levels.size(); ++i) {
        const LevelData& level = data.levels[i];
        int waiting = 0;
        bool toll = false;
        for (const std::string& stop : level.route) {
            // The plaza is a route entry but not a stop, so it must be skipped before findStop,
            // whose result is dereferenced. Other names are stops, because the loader refuses a
            // route with an unknown one.
            if (stop == "TollPlaza") {
                toll = true;
                continue;
            }
            waiting += data.world.findStop(stop)->passengers;
        }
        // With 22 waiting and a limit of 16, the bus carries 16; with 10 waiting it carries 10.
        const int carried = std::min(waiting, first.Passlimit);
        EXPECT_GE(carried, level.minimumPassengers) << "level " << i;
        if (toll) {
            // Uses the minimum load, the poorest way to win. At a Rent of 25, four passengers give
            // 100 - 40 = 60, which is above 50, while three give 35 and would fail.
            EXPECT_GT(level.minimumPassengers * first.Rent - 40, 50) << "level " << i;
        }
    }
}

TEST(GameData, BadFilesNameTheFileAndTheEntry) {
    // One edit of one file and the exact message it must cause. An empty `to` deletes the matched
    // text, as in the cases that drop a pump, an avatar or a control scheme.
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // Messages number levels and buses from 1, but accessory categories and their items from 0.
    // Stops, pumps, nodes, segments and districts are named instead. Several bad values sit just
    // outside their range, such as 0 minutes for 1 to 60 or 0 passengers for 1 to 12, so a limit
    // that is off by one shows up. A new case should damage one thing only, since a single message
    // is compared.
    const Case cases[] = {
        {"levels.json", "\"minutes\": 3, \"minimumPassengers\": 3",
         "\"minutes\": 0, \"minimumPassengers\": 3",
         "data/levels.json: level 2: \"minutes\" must be from 1 to 60"},
        {"levels.json", "\"route\": [\"BusStop7\"]", "\"route\": [\"Nowhere\"]",
         "data/levels.json: level 3: the route names an unknown stop Nowhere"},
        {"buses.json", "\"Passlimit\": 16", "\"Passlimit\": \"many\"",
         "data/buses.json: bus 2: \"Passlimit\" must be a whole number"},
        {"world.json", "\"yaw\": 90, \"passengers\": 3 }", "\"yaw\": 90, \"passengers\": 0 }",
         "data/world.json: stop BusStop1: \"passengers\" must be from 1 to 12"},
        {"world.json", "\"name\": \"FuelPumpSouth\"", "\"name\": \"FuelPumpWest\"",
         "data/world.json: pump FuelPumpWest: the name is used twice"},
        {"world.json",
         ",\n    { \"name\": \"FuelPumpSouth\", \"position\": [0, -470], \"yaw\": 180 }", "",
         "data/world.json: pumps: there must be at least two fuel pumps"},
        {"world.json", "[\"n20\", \"n21\"], [\"n21\", \"n22\"]",
         "[\"n20\", \"n99\"], [\"n21\", \"n22\"]",
         "data/world.json: segment n20-n99: unknown node n99"},
        // The roads that say more than their ends, and the districts.
        {"world.json", "{ \"ends\": [\"n21\", \"c1\"], \"lanes\": 2 }",
         "{ \"ends\": [\"n21\", \"c1\"], \"lanes\": 9 }",
         "data/world.json: segment n21-c1: \"lanes\" must be from 1 to 4"},
        {"world.json", "{ \"ends\": [\"c1s\", \"sfS\"], \"bends\": [[760, -380]] }",
         "{ \"ends\": [\"c1s\", \"sfS\"], \"bends\": [760, -380] }",
         "data/world.json: segment c1s-sfS: \"bends\" must be [x, z] or [x, y, z]"},
        {"world.json", "{ \"ends\": [\"c1s\", \"sfS\"], \"bends\": [[760, -380]] }",
         "{ \"ends\": [\"c1s\"], \"bends\": [[760, -380]] }",
         "data/world.json: roads: each segment's \"ends\" must be [\"from\", \"to\"]"},
        {"world.json", "\"kind\": \"seafront\"", "\"kind\": \"moon\"",
         "data/world.json: district Seafront: \"kind\" must be centre, residential, industrial, "
         "seafront, park or sea"},
        {"world.json", "\"area\": [[950, -900], [3000, 3000]]", "\"area\": [[950, -900]]",
         "data/world.json: district Sea: \"area\" must be [[x, z], [x, z]]"},
        // A stop renamed in world.json: the level whose route still names it says so.
        {"world.json", "{ \"name\": \"BusStop7\",", "{ \"name\": \"BusStop7b\",",
         "data/levels.json: level 3: the route names an unknown stop BusStop7"},
        // What the file spells with escapes stays escaped: the message is one line.
        {"world.json", "[\"n20\", \"n21\"], [\"n21\", \"n22\"]",
         "[\"n20\", \"n\\n99\\u001b\"], [\"n21\", \"n22\"]",
         "data/world.json: segment n20-n\\n99\\u001b: unknown node n\\n99\\u001b"},
        {"menu.json", "\"https://play.example.com/store/apps/details?id=com.corvelgames.bus\"",
         "\"https://play.example.com/\\tx\"",
         "data/menu.json: storePages: \"https://play.example.com/\\tx\" is not an http or https "
         "address"},
        // The store pages go to the desktop's opener: only web addresses.
        {"menu.json", "\"https://play.example.com/store/apps/details?id=com.corvelgames.bus\"",
         "\"file:///etc/passwd\"",
         "data/menu.json: storePages: \"file:///etc/passwd\" is not an http or https address"},
        {"menu.json", "\"avatar-mechanic\",", "",
         "data/menu.json: avatars: must hold 6 to 12 entries"},
        {"menu.json", "\"Steering wheel\", ", "",
         "data/menu.json: controlSchemes: must hold 3 entries"},
        // The loading screen draws one of the first three hints: a fourth would never show.
        {"menu.json", "a full bus takes no one else.\",",
         "a full bus takes no one else.\", \"A fourth card nobody sees.\",",
         "data/menu.json: hints: must hold 3 entries"},
        {"accessories.json", "\"name\": \"Smiley\", \"price\": 40",
         "\"name\": \"Smiley\", \"price\": 0",
         "data/accessories.json: category 0 item 1: \"price\" must be from 1 to 1000000"},
        {"accessories.json", "\"name\": \"Bare dashboard\", \"price\": 0",
         "\"name\": \"Bare dashboard\", \"price\": 5",
         "data/accessories.json: category 0 item 0: \"price\" must be from 0 to 0"},
        {"accessories.json", "{\"shape\": \"cylinder\", \"size\": [0.04, 0.06, 0.04]",
         "{\"shape\": \"cone\", \"size\": [0.04, 0.06, 0.04]",
         "data/accessories.json: category 0 item 1: \"shape\" must be box, cylinder or sphere"},
        {"accessories.json", "{ \"name\": \"None\", \"price\": 0, \"parts\": []}",
         "{ \"name\": \"None\", \"price\": 0, \"parts\": [{\"shape\": \"box\", "
         "\"size\": [1, 1, 1], \"at\": [0, 0, 0], \"colour\": [1, 1, 1]}]}",
         "data/accessories.json: category 2 item 0: the stock look of an exclusive category "
         "must have no parts"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's damage cannot cause the next one's message.
        DataCopy copy;
        copy.replace(c.file, c.from, c.to);
        EXPECT_EQ(loadError(copy.dir()), c.message);
    }
    DataCopy broken;
    // Only the start of the message is compared here; the position and the parser's reason are
    // compared in full by the test of wrong types and ranges.
    broken.write("buses.json", "{ \"buses\": [ ");
    EXPECT_EQ(loadError(broken.dir()).rfind("data/buses.json: not valid JSON", 0), 0u)
        << loadError(broken.dir());
    DataCopy missing;
    // The copy is complete apart from this file, so the error can only come from its absence.
    std::filesystem::remove(missing.dir() / "levels.json");
    EXPECT_EQ(loadError(missing.dir()), "data/levels.json: the file is missing or unreadable");
}

TEST(GameData, OpeningCutscenesAndDrivingModelsAreCheckedByEntry) {
    // The shipped levels open with the five cutscenes shared out as the game has always had them.
    const GameData data = loadGameData(kData);
    // These are positions counted from 0, while the file counts cutscenes from 1: level 2 says
    // "cutscene": 3 in levels.json and is loaded as 2, the second entry here. The loop below reads
    // one entry per level, so a new level needs a new entry.
    const int expected[20] = {0, 2, 3, 4, 0, 2, 1, 0, 1, 2, 4, 0, 1, 3, 4, 3, 2, 1, 4, 3};
    ASSERT_EQ(data.cutsceneSeconds.size(), 5u);
    for (std::size_t i = 0; i < data.levels.size(); ++i)
        EXPECT_EQ(data.levels[i].cutscene, expected[i]) << "level " << i + 1;
    // The mass belongs to a driving model that the bus names, so a positive value shows the
    // model's figures reached the bus.
    for (const BusData& bus : data.buses) EXPECT_GT(bus.driving.mass, 0.0f) << bus.name;

    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    // An unknown model is reported under the bus that names it, but a bad mass under the model
    // itself, since that is where the value is written. The cutscene value 6 and the length 0 lie
    // just outside their ranges.
    const Case cases[] = {
        {"levels.json", "\"cutscene\": 3,", "\"cutscene\": 6,",
         "data/levels.json: level 2: \"cutscene\" must be from 1 to 5"},
        {"levels.json", "\"cutscenes\": [10, 14, 8, 18, 20]", "\"cutscenes\": [10, 14, 8, 18]",
         "data/levels.json: cutscenes: there must be exactly 5 opening cutscenes"},
        {"levels.json", "\"cutscenes\": [10, 14,", "\"cutscenes\": [10, 0,",
         "data/levels.json: cutscene 2: the length must be from 1 to 60 seconds"},
        {"buses.json", "\"driving\": \"city\", \"size\": [2.5, 3.1, 11.0]",
         "\"driving\": \"racer\", \"size\": [2.5, 3.1, 11.0]",
         "data/buses.json: bus 2: unknown driving model racer"},
        {"buses.json", "\"mass\": 12000", "\"mass\": 12",
         "data/buses.json: driving model city: \"mass\" must be from 1000 to 50000"},
    };
    for (const Case& c : cases) {
        DataCopy copy;
        copy.replace(c.file, c.from, c.to);
        EXPECT_EQ(loadError(copy.dir()), c.message) << c.to;
    }
}

// Every value is checked for its type and its range before it is used: a number no type holds, a
// huge unsigned value that would wrap round to a negative one, a coordinate beyond a float, or an
// object where a list belongs is reported naming the file and the entry, not in the JSON library's
// words. A case with no "from" writes the whole file.
TEST(GameData, ValuesOfTheWrongTypeOrOutOfRangeNameTheFileAndTheEntry) {
    // `to` is a std::string because one case builds its text at run time: 300 nines and an
    // exponent, which the message must quote cut short.
    struct Case {
        const char* file;
        const char* from;
        std::string to;
        const char* message;
    };
    // Line and column count from 1 and point at the start of the number: in {"modes": [-1e400]}
    // the minus sign is the 12th character. The large values each pass a different limit:
    // 9223372036854775808 is one more than a signed 64-bit integer holds, 99999999999999999999 is
    // beyond an unsigned one, and 1e39 fits a double but not a float. The checks must therefore
    // come before any narrowing.
    const Case cases[] = {
        {"levels.json", "", "{\n  \"cutscenes\": [10, 1e400, 8]\n}",
         "data/levels.json: not valid JSON at line 2, column 21: the number 1e400 is too large "
         "for a number"},
        {"menu.json", "", "{\"modes\": [-1e400]}",
         "data/menu.json: not valid JSON at line 1, column 12: the number -1e400 is too large for "
         "a number"},
        {"menu.json", "", "{\"modes\": [" + std::string(300, '9') + "e400]}",
         "data/menu.json: not valid JSON at line 1, column 12: the number "
         "9999999999999999999999999999999999999999... is too large for a number"},
        {"buses.json", "", "{ \"buses\": [\n",
         "data/buses.json: not valid JSON at line 2, column 1: syntax error while parsing value - "
         "unexpected end of input; expected '[', '{', or a literal"},
        {"menu.json", "", "[]", "data/menu.json: the file must hold an object ({ ... })"},
        // Unsigned 2^64 - 1 was read as -1, a step the panel accepted.
        {"world.json", "\"steps\": [-5, -1, 1, 5]", "\"steps\": [-5, 18446744073709551615, 1, 5]",
         "data/world.json: fuelPanel: \"steps\" amounts must be from -62 to 62, not 0"},
        {"levels.json", "\"cutscene\": 3,", "\"cutscene\": 9223372036854775808,",
         "data/levels.json: level 2: \"cutscene\" must be from 1 to 5"},
        // Beyond 64 bits the library holds a float.
        {"buses.json", "\"price\": 500,", "\"price\": 99999999999999999999,",
         "data/buses.json: bus 2: \"price\" must be from 0 to 1000000"},
        {"buses.json", "\"Rent\": 30, \"maxSpeed\": 64", "\"Rent\": 30.5, \"maxSpeed\": 64",
         "data/buses.json: bus 2: \"Rent\" must be a whole number"},
        // Coordinates a float cannot hold, or far off the map.
        {"world.json", "\"position\": [-200, -407]", "\"position\": [-200, 1e39]",
         "data/world.json: stop BusStop1: \"position\" must hold numbers from -100000 to 100000"},
        {"world.json", "\"n00\": [-400, -400]", "\"n00\": [-400, -3.5e38]",
         "data/world.json: node n00: \"position\" must hold numbers from -100000 to 100000"},
        {"levels.json", "\"start\": { \"position\": [50, -402]",
         "\"start\": { \"position\": [50, 1e300]",
         "data/levels.json: level 2 start: \"position\" must hold numbers from -100000 to 100000"},
        {"buses.json", "\"right\": [1.35, 0.0, 3.2]", "\"right\": [1.35, 0.0, 1e39]",
         "data/buses.json: bus 1 doors: \"right\" must hold numbers from -50 to 50"},
        {"buses.json", "\"colour\": [0.95, 0.78, 0.15]", "\"colour\": [0.95, 7.8, 0.15]",
         "data/buses.json: bus 1: \"colour\" must hold numbers from 0 to 1"},
        {"accessories.json", "\"at\": [0, 0.03, 0]", "\"at\": [0, 1e39, 0]",
         "data/accessories.json: category 0 item 1: \"at\" must hold numbers from -50 to 50"},
        // Values of the wrong type.
        {"world.json", "\"yaw\": 90, \"passengers\": 3 }",
         "\"yaw\": 90, \"passengers\": 3, \"leftside\": \"yes\" }",
         "data/world.json: stop BusStop1: \"leftside\" must be true or false"},
        {"world.json", "\"stopVolume\": { \"length\": 26.0, \"width\": 18.0 }",
         "\"stopVolume\": [26, 18]", "data/world.json: stopVolume: must be an object ({ ... })"},
        {"buses.json", "\"doors\": { \"right\": [1.35, 0.0, 3.2], \"left\": [-1.35, 0.0, 3.2] }",
         "\"doors\": \"front\"", "data/buses.json: bus 1 doors: must be an object ({ ... })"},
        {"accessories.json", "\"anchor\": [-0.5, 0.55, 0.92]", "\"anchor\": {\"x\": -0.5}",
         "data/accessories.json: category 0: \"anchor\" must be [x, y, z]"},
        {"world.json", "{ \"name\": \"BusStop1\",  \"position\"", "{ \"position\"",
         "data/world.json: stop 1: missing \"name\""},
        // Roads of no length, which the road graph and the toll plaza cannot point along.
        {"world.json", "[\"n20\", \"n21\"], [\"n21\", \"n22\"]",
         "[\"n20\", \"n20\"], [\"n21\", \"n22\"]",
         "data/world.json: segment n20-n20: the two ends must be different places"},
        {"world.json", "\"road\": [\"n20\", \"n21\"]", "\"road\": [\"n21\", \"n21\"]",
         "data/world.json: tollPlaza: the two ends of \"road\" must be different places"},
    };
    for (const Case& c : cases) {
        DataCopy copy;
        // Tests for an empty `from`. It cannot go through replace: an empty text is found at
        // position 0, so the new text would be put in front of the old file instead of taking its
        // place.
        if (*c.from)
            copy.replace(c.file, c.from, c.to);
        else
            copy.write(c.file, c.to);
        EXPECT_EQ(loadError(copy.dir()), c.message) << c.to;
    }
    // A folder where a data file belongs is no file.
    DataCopy folder;
    // The file has to be removed before a folder can take its name. The path then still exists, so
    // a loader that only asked whether it exists would not report it.
    std::filesystem::remove(folder.dir() / "menu.json");
    std::filesystem::create_directory(folder.dir() / "menu.json");
    EXPECT_EQ(loadError(folder.dir()), "data/menu.json: the file is missing or unreadable");
}
