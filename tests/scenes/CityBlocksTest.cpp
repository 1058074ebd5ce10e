#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/CityBlocks.h"

using namespace corvel;

namespace {

// A plus-shaped crossing with arms of 300 m, 9 m wide roads, and two clearings beside the east
// arm (a stop, a pump).
struct Town {
    RoadGraph roads;
    std::vector<Clearing> clearings{{{150.0f, 0.0f, -9.0f}, 6.0f}, {{220.0f, 0.0f, 12.0f}, 8.0f}};
    Town() {
        const int centre = roads.addNode("c", {0, 0, 0});
        for (const Vector3 end :
             {Vector3(300, 0, 0), Vector3(-300, 0, 0), Vector3(0, 0, 300), Vector3(0, 0, -300)})
            roads.addRoad(centre, roads.addNode("end", end));
    }
};

float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// The four ground corners of a building's footprint.
std::vector<glm::vec2> corners(const BuildingSpot& b) {
    const glm::vec2 along{b.along.x, b.along.z};
    const glm::vec2 across{along.y, -along.x};
    std::vector<glm::vec2> out;
    for (float i : {-0.5f, 0.5f})
        for (float j : {-0.5f, 0.5f})
            out.push_back(glm::vec2(b.centre.x, b.centre.z) + across * (i * b.size.x) +
                          along * (j * b.size.z));
    return out;
}

}  // namespace

// Rows of buildings line every road, their footprints wholly behind the pavement of every road
// (so the bus never meets one on a lane), away from the crossing and out of every clearing.
TEST(CityBlocks, BuildingsLineTheRoadsBehindThePavementAndOutOfTheClearings) {
    Town town;
    const std::vector<BuildingSpot> blocks = layCityBlocks(town.roads, town.clearings, 7u);
    ASSERT_GT(blocks.size(), 40u) << "four arms of 300 m, both sides";
    for (const BuildingSpot& b : blocks) {
        EXPECT_GT(b.size.y, 5.0f);
        EXPECT_NEAR(b.centre.y, 0.0f, 1e-4f) << "the footprint on the ground";
        for (const glm::vec2& c : corners(b)) {
            for (const auto& road : town.roads.roads()) {
                const Vector3 a = town.roads.nodePosition(road.a);
                const Vector3 e = town.roads.nodePosition(road.b);
                EXPECT_GE(distanceToSegment(c, {a.x, a.z}, {e.x, e.z}), 4.5f + 4.5f - 0.01f)
                    << "a corner on the road or its pavement at " << c.x << " " << c.y;
            }
            for (const Clearing& k : town.clearings)
                EXPECT_GT(glm::length(c - glm::vec2(k.at.x, k.at.z)), k.radius);
        }
        EXPECT_GT(glm::length(glm::vec2(b.centre.x, b.centre.z)), 14.0f) << "not on the crossing";
    }
    // Every arm has buildings on both of its sides.
    for (const glm::vec2 arm :
         {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)})
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 across{arm.y * side, -arm.x * side};
            EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(),
                                    [&](const BuildingSpot& b) {
                                        const glm::vec2 p{b.centre.x, b.centre.z};
                                        return glm::dot(p, arm) > 20.0f &&
                                               glm::dot(p, across) > 5.0f;
                                    }))
                << arm.x << " " << arm.y << " side " << side;
        }
}

// The same roads, clearings and seed give the same town; another seed another one.
TEST(CityBlocks, TheSameSeedLaysTheSameTown) {
    Town town;
    const auto a = layCityBlocks(town.roads, town.clearings, 11u);
    const auto b = layCityBlocks(town.roads, town.clearings, 11u);
    const auto other = layCityBlocks(town.roads, town.clearings, 12u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].centre, b[i].centre);
        EXPECT_EQ(a[i].size, b[i].size);
    }
    const bool same =
        a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(),
                                               [](const BuildingSpot& x, const BuildingSpot& y) {
                                                   return x.centre == y.centre;
                                               });
    EXPECT_FALSE(same);
}

// A town laid out before is handed out again only for the very same inputs: a new clearing, a
// moved road or another district lays the town anew, and asking again gives the first town back.
TEST(CityBlocks, AKeptTownIsGivenOnlyForTheSameRoadsClearingsAndDistricts) {
    auto centres = [](const std::vector<BuildingSpot>& blocks) {
        std::vector<Vector3> out;
        for (const BuildingSpot& b : blocks) out.push_back(b.centre);
        return out;
    };
    Town town;
    const auto first = centres(layCityBlocks(town.roads, town.clearings, 5u));
    ASSERT_FALSE(first.empty());
    // A clearing over the first building takes it away.
    std::vector<Clearing> more = town.clearings;
    more.push_back({first.front(), 10.0f});
    const auto cleared = centres(layCityBlocks(town.roads, more, 5u));
    EXPECT_EQ(std::count(cleared.begin(), cleared.end(), first.front()), 0);
    // The east arm a little longer: the town along it changes.
    Town longer;
    longer.roads = RoadGraph();
    const int centre = longer.roads.addNode("c", {0, 0, 0});
    for (const Vector3 end :
         {Vector3(360, 0, 0), Vector3(-300, 0, 0), Vector3(0, 0, 300), Vector3(0, 0, -300)})
        longer.roads.addRoad(centre, longer.roads.addNode("end", end));
    EXPECT_NE(centres(layCityBlocks(longer.roads, town.clearings, 5u)), first);
    // All of it sea: nothing stands.
    Town sea;
    sea.roads.setDistricts({{"Sea", DistrictKind::Sea, {-400, 0, -400}, {400, 0, 400}}});
    EXPECT_TRUE(layCityBlocks(sea.roads, sea.clearings, 5u).empty());
    EXPECT_EQ(centres(layCityBlocks(town.roads, town.clearings, 5u)), first);
}

// Along a bending road through three districts each builds its own kind, every footprint clear
// of the bending centre line (not just of the chord between the ends), and nothing stands on the
// sea side of the seafront.
TEST(CityBlocks, EachDistrictBuildsItsOwnKindAlongABend) {
    RoadGraph roads;
    roads.setStreetWidth(9.0f);
    const int west = roads.addNode("w", {-600, 0, 0});
    const int east = roads.addNode("e", {600, 0, 0});
    roads.addRoad(west, east, {{0, 0, 160}}, 1);
    const int south = roads.addNode("s", {700, 0, -300});
    roads.addRoad(east, south);
    roads.setDistricts({{"homes", DistrictKind::Residential, {-700, 0, -400}, {-150, 0, 400}},
                        {"yards", DistrictKind::Industrial, {-150, 0, -400}, {680, 0, 400}},
                        {"sea", DistrictKind::Sea, {680, 0, -400}, {900, 0, 400}},
                        {"front", DistrictKind::Seafront, {560, 0, -400}, {680, 0, -40}}});
    const std::vector<BuildingSpot> blocks = layCityBlocks(roads, {}, 3u);
    struct Case {
        const char* district;
        BuildingSpot::Kind kind;
    };
    const Case cases[] = {{"homes", BuildingSpot::Kind::House},
                          {"yards", BuildingSpot::Kind::Shed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.district);
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const BuildingSpot& b) {
            const District* d = roads.districtAt(b.centre);
            return d && d->name == c.district && b.kind == c.kind;
        }));
    }
    for (const BuildingSpot& b : blocks) {
        const District* d = roads.districtAt(b.centre);
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->kind, DistrictKind::Sea) << "a building in the sea";
        if (d->kind == DistrictKind::Residential) {
            EXPECT_EQ(b.kind, BuildingSpot::Kind::House);
            EXPECT_LT(b.size.y, 10.0f) << "low houses";
        }
        if (d->kind == DistrictKind::Seafront) {
            const RoadGraph::Spot spot = roads.nearest(b.centre);
            EXPECT_LT(b.centre.x, roads.centreAt(spot.road, spot.along).x) << "on the land side";
        }
        for (int r = 0; r < 2; ++r) {
            const std::vector<Vector3> line = roads.centreLine(r);
            for (const glm::vec2& corner : corners(b))
                for (std::size_t i = 0; i + 1 < line.size(); ++i)
                    EXPECT_GE(distanceToSegment(corner, {line[i].x, line[i].z},
                                                {line[i + 1].x, line[i + 1].z}),
                              4.5f + 4.5f - 0.01f)
                        << "a corner on the road or its pavement at " << corner.x << " "
                        << corner.y;
        }
    }
}
