// The street lamps and the light of the world: lamps laid along the roads clear of the lanes,
// the junctions and what stands beside the road; the nearest of them lighting the frame, fading
// rather than popping; and daylight drawn exactly as the world has always been lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "city/TimeOfDay.h"
#include "platform/roads/RoadGraph.h"
#include "window/Renderer.h"
#include "window/StreetLamps.h"

namespace corvel::window {
namespace {

// A T of three roads meeting at the origin: west and east 200 m long, north 120 m.
RoadGraph junction() {
    RoadGraph graph;
    graph.setLaneOffset(2.0f);
    const int centre = graph.addNode("C", {0.0f, 0.0f, 0.0f});
    graph.addRoad(centre, graph.addNode("W", {-200.0f, 0.0f, 0.0f}));
    graph.addRoad(centre, graph.addNode("E", {200.0f, 0.0f, 0.0f}));
    graph.addRoad(centre, graph.addNode("N", {0.0f, 0.0f, 120.0f}));
    return graph;
}

}  // namespace

// Every head hangs over the kerb's edge of a road at the lamps' height, none stands in the
// junction, both sides of each road have lamps, and they follow each other at the spacing.
TEST(StreetLamps, LampsLineEveryRoadClearOfTheJunction) {
    const RoadGraph graph = junction();
    StreetLamps lamps;
    lamps.layOut(graph, 4.5f, {});
    const std::vector<glm::vec3>& heads = lamps.heads();
    ASSERT_FALSE(heads.empty());
    int north = 0, south = 0, west = 0, east = 0;
    for (const glm::vec3& h : heads) {
        SCOPED_TRACE(std::to_string(h.x) + ", " + std::to_string(h.z));
        EXPECT_NEAR(h.y, StreetLamps::kHeight, 0.1f);
        // Over the road's edge (the post 1 m beyond the kerb, the head 2 m in from it).
        const bool alongX = std::abs(h.z) < 5.0f && std::abs(h.x) > 5.0f;
        const float across = alongX ? std::abs(h.z) : std::abs(h.x);
        EXPECT_NEAR(across, 3.5f, 0.01f);
        // Clear of the crossing and its kerbs.
        EXPECT_GT(glm::length(glm::vec2(h.x, h.z)), 4.5f + 6.0f - 2.0f);
        if (alongX) {
            (h.z > 0.0f ? north : south)++;
            (h.x > 0.0f ? east : west)++;
        }
    }
    EXPECT_GT(north, 0);
    EXPECT_GT(south, 0);
    EXPECT_GT(east, 0);
    EXPECT_GT(west, 0);
    // 200 m of road between the junction's margin and its end: some 9 lamps to a road.
    const int expected = static_cast<int>((200.0f - 10.5f - 2.0f) / StreetLamps::kSpacing) + 1;
    EXPECT_EQ(east, expected);
    EXPECT_EQ(west, expected);
}

// Nothing stands where the scene has put something beside the road: a shelter's footprint
// turned with its object keeps its lamp out, and only that one.
TEST(StreetLamps, NoLampStandsInWhatTheSceneHasBuilt) {
    const RoadGraph graph = junction();
    StreetLamps open;
    open.layOut(graph, 4.5f, {});
    // The post of the first lamp east of the junction on its side of the road.
    const glm::vec3 first = *std::min_element(
        open.heads().begin(), open.heads().end(), [](const glm::vec3& a, const glm::vec3& b) {
            return (a.x > 5.0f ? a.x : 1e9f) < (b.x > 5.0f ? b.x : 1e9f);
        });
    const glm::vec3 post = first + glm::vec3(0.0f, 0.0f, first.z > 0.0f ? 2.0f : -2.0f);
    // A 6 m by 1.5 m shelter over the post, turned 90 degrees (its length across the road).
    const glm::mat4 shelter = glm::rotate(glm::translate(glm::mat4(1.0f), {post.x, 0.0f, post.z}),
                                          glm::radians(90.0f), {0.0f, 1.0f, 0.0f});
    StreetLamps built;
    built.layOut(graph, 4.5f, {{glm::inverse(shelter), {3.0f, 0.75f}}});
    EXPECT_EQ(built.heads().size() + 1, open.heads().size());
    for (const glm::vec3& h : built.heads())
        EXPECT_GT(glm::length(glm::vec2(h.x - first.x, h.z - first.z)), 1.0f);
}

// The lamps lighting a frame are the nearest to the eye, brightest nearest, and fade to nothing
// before the next one takes a slot, so driving along a street no pool of light comes or goes at
// once.
TEST(StreetLamps, TheNearestLampsLightTheFrameAndFadeInAndOut) {
    const RoadGraph graph = junction();
    StreetLamps lamps;
    lamps.layOut(graph, 4.5f, {});
    ASSERT_GT(lamps.heads().size(), kLampLights + 1);
    auto strengthOf = [](const Atmosphere& air, const glm::vec3& head) {
        for (const glm::vec4& l : air.lamps)
            if (glm::length(glm::vec3(l) - head) < 1e-3f) return l.w;
        return 0.0f;
    };
    std::vector<float> before(lamps.heads().size(), 0.0f);
    for (float x = -190.0f; x <= 190.0f; x += 0.5f) {
        SCOPED_TRACE("eye at x " + std::to_string(x));
        const glm::vec3 eye{x, 3.0f, -8.0f};
        Atmosphere air;
        lamps.lightNear(eye, air);
        const glm::vec3 nearest =
            *std::min_element(lamps.heads().begin(), lamps.heads().end(),
                              [&](const glm::vec3& a, const glm::vec3& b) {
                                  return glm::length(a - eye) < glm::length(b - eye);
                              });
        EXPECT_EQ(strengthOf(air, nearest), 1.0f);
        for (std::size_t i = 0; i < lamps.heads().size(); ++i) {
            const float now = strengthOf(air, lamps.heads()[i]);
            // Half a metre of travel changes no lamp's light by more than a little.
            if (x > -190.0f) {
                EXPECT_LE(std::abs(now - before[i]), 0.1f) << "lamp " << i;
            }
            before[i] = now;
        }
    }
}

// By day the world is lit exactly as it always has been: noon's light is the renderer's own
// daylight, the lamps are out and the after-dark lights play no part.
TEST(WorldLight, NoonIsTheDaylightTheWorldWasAlwaysDrawnIn) {
    const Daylight noon = TimeOfDay::daylightAt(TimeOfDay::kDayHour);
    const Atmosphere always;
    EXPECT_EQ(noon.sunDirection, always.sunDirection);
    EXPECT_EQ(noon.sunColour, always.sunColour);
    EXPECT_EQ(noon.skyAmbient, always.skyAmbient);
    EXPECT_EQ(noon.groundAmbient, always.groundAmbient);
    EXPECT_EQ(noon.fogColour, always.fogColour);
    EXPECT_EQ(noon.skyColour, always.zenith);
    EXPECT_EQ(noon.sunGlow, always.sunGlow);
    EXPECT_FALSE(noon.lampsLit);
    EXPECT_FALSE(always.lampsLit);
}

}  // namespace corvel::window
