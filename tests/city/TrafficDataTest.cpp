/*
 * Checks how the traffic settings are read from a folder's traffic.json: the file that ships with
 * the game, a folder with none, a small hand-written one and a row of broken ones. The tests that
 * need their own input make a temporary folder, write the text into it if there is any, and hand
 * the folder to loadTrafficData. What comes back is checked through its lookups, which have to
 * give a usable number for a level or district the file does not list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "city/TrafficData.h"

namespace corvel {
namespace {

// A folder of its own holding one traffic.json (or none).
struct DataFolder {
    std::filesystem::path dir;
    explicit DataFolder(const std::string& name) {
        dir = std::filesystem::temp_directory_path() /
              ("corvel-traffic-" + name + "-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        // A run that was cut short may have left this folder behind, and an old traffic.json in it
        // would spoil the test for a missing file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~DataFolder() {
        // The error code overload does not throw on a file system error, which matters here
        // because an exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    void write(const std::string& text) const {
        std::ofstream(dir / "traffic.json", std::ios::binary) << text;
    }
};

TEST(TrafficData, TheShippedFileReadsAndAMissingOneGivesEachLevelItsOwnTraffic) {
    const TrafficData shipped = loadTrafficData(CORVEL_DATA_DIR);
    EXPECT_GT(shipped.cars, 0);
    EXPECT_EQ(shipped.levels.size(), 20u) << "a density for every level";
    EXPECT_FLOAT_EQ(shipped.districtFactor("all"), 1.0f);

    DataFolder folder("missing");
    const TrafficData none = loadTrafficData(folder.dir);
    EXPECT_EQ(none.cars, 40);
    EXPECT_FLOAT_EQ(none.levelDensity(0), 1.0f);
    EXPECT_FLOAT_EQ(none.levelDensity(-1), 1.0f) << "a level index out of the list";
    EXPECT_FLOAT_EQ(none.districtFactor("centre"), 1.0f);
}

TEST(TrafficData, LevelsBeyondTheListAndUnknownDistrictsTakeTheirDefaults) {
    DataFolder folder("values");
    // Level index 2 is past the two listed densities, so it takes the freeDrive value 0.75. The
    // unknown key "later" must be passed over without an error.
    folder.write(R"({"cars": 12, "seed": 5, "levels": [0.5, 2], "freeDrive": 0.75,
                    "districts": {"all": 0.8, "harbour": 1.5}, "later": true})");
    const TrafficData data = loadTrafficData(folder.dir);
    EXPECT_EQ(data.cars, 12);
    EXPECT_EQ(data.seed, 5u);
    EXPECT_FLOAT_EQ(data.levelDensity(0), 0.5f);
    EXPECT_FLOAT_EQ(data.levelDensity(1), 2.0f);
    EXPECT_FLOAT_EQ(data.levelDensity(2), 0.75f);
    EXPECT_FLOAT_EQ(data.districtFactor("harbour"), 1.5f);
    EXPECT_FLOAT_EQ(data.districtFactor("centre"), 0.8f) << "unnamed: the whole city's factor";
}

TEST(TrafficData, AMalformedFileIsAnErrorNamingTheEntry) {
    struct Case {
        // The second field is a piece of text the error message must contain. Levels are counted
        // from one in messages, so the bad entry at index 1 is reported as "level 2".
        const char* text;
        const char* names;
    };
    const Case cases[] = {
        {"{ not json", "not valid JSON"},
        {"[1, 2]", "must hold an object"},
        {R"({"cars": -1})", "\"cars\""},
        {R"({"cars": 2.5})", "\"cars\""},
        {R"({"cars": 1e9})", "\"cars\""},
        {R"({"seed": "x"})", "\"seed\""},
        {R"({"levels": 3})", "\"levels\""},
        {R"({"levels": [1, -0.5]})", "level 2"},
        {R"({"levels": [1, "busy"]})", "level 2"},
        {R"({"freeDrive": 11})", "\"freeDrive\""},
        {R"({"districts": [1]})", "\"districts\""},
        {R"({"districts": {"centre": null}})", "district centre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same folder name serves all the cases: the destructor at the end of each turn
        // removes the folder before the next one is made.
        DataFolder folder("bad");
        folder.write(c.text);
        try {
            loadTrafficData(folder.dir);
            ADD_FAILURE() << "read without a complaint";
        } catch (const std::runtime_error& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("traffic.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.names), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace corvel
