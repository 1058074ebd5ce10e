/*
 * Checks the signals' timing without an engine: a small road graph is built, signalJunctions picks
 * the junctions that get lights, and setClock moves to a chosen moment whose aspects are then read
 * back. The roads at a signalled junction fall into two groups that take turns, with a stretch of
 * red for both after each turn. Nothing here advances time by itself, so a result depends on the
 * clock that was set last.
 */
#include <gtest/gtest.h>

#include "city/TrafficLights.h"

namespace corvel {
namespace {

using Aspect = TrafficLights::Aspect;

// A cross at the origin (roads 0..3: east, west, north, south) and a T to the east of it (roads
// 4, 5 on from the east arm's end, and 6 up from it).
struct Crossings {
    // Node c meets four roads and node e three (0, 4 and 5), while the outer nodes are dead ends.
    // That makes c a junction under the default limit and e one only when the limit is lowered to
    // 3.
    RoadGraph graph;
    int centre, east, tee;
    Crossings() {
        centre = graph.addNode("c", {0, 0, 0});
        east = graph.addNode("e", {100, 0, 0});
        const int west = graph.addNode("w", {-100, 0, 0});
        const int north = graph.addNode("n", {0, 0, 100});
        const int south = graph.addNode("s", {0, 0, -100});
        graph.addRoad(centre, east);   // 0
        graph.addRoad(west, centre);   // 1
        graph.addRoad(centre, north);  // 2
        graph.addRoad(south, centre);  // 3
        tee = east;
        const int farEast = graph.addNode("fe", {200, 0, 0});
        const int up = graph.addNode("u", {100, 0, 100});
        graph.addRoad(east, farEast);  // 4
        graph.addRoad(east, up);       // 5
    }
};

TEST(TrafficLights, OnlyLargerJunctionsGetSignalsAndOthersAlwaysShowGreen) {
    Crossings c;
    TrafficLights lights;
    lights.signalJunctions(c.graph);
    EXPECT_TRUE(lights.isSignalled(c.centre));
    EXPECT_FALSE(lights.isSignalled(c.tee));
    EXPECT_EQ(lights.aspect(c.tee, 0), Aspect::Green);
    // At a junction without signals the traffic is shown green all the time, so there is no red
    // during which people could be let across.
    EXPECT_FALSE(lights.mayWalkAcross(c.tee, 0));
    EXPECT_EQ(lights.aspect(c.centre, 4), Aspect::Green) << "a road that does not meet the node";

    lights.signalJunctions(c.graph, 3);
    EXPECT_TRUE(lights.isSignalled(c.tee));
    lights.signalJunctions(c.graph, 3);
    EXPECT_EQ(lights.junctions().size(), 2u) << "signalling twice adds nothing";
}

TEST(TrafficLights, RoadsInLineShareAPhaseAndCrossingRoadsNeverShowGreenTogether) {
    Crossings c;
    TrafficLights lights;
    lights.signalJunctions(c.graph, 3);
    // The counts below are exact because a phase whose length is a multiple of this step holds
    // length / step samples, wherever in the cycle it begins. A green of 10 s and an amber of 3 s
    // would give 52.
    const float step = 0.25f;
    for (int node : {c.centre, c.tee}) {
        const TrafficLights::Junction* j = nullptr;
        for (const auto& each : lights.junctions())
            if (each.node == node) j = &each;
        ASSERT_NE(j, nullptr);
        int greens[2] = {0, 0};
        for (float t = 0.0f; t < lights.cycleSeconds(); t += step) {
            lights.setClock(t);
            for (int g = 0; g < 2; ++g) {
                const Aspect first = lights.aspect(node, j->groups[g].front());
                for (int road : j->groups[g]) EXPECT_EQ(lights.aspect(node, road), first);
                // Amber counts as moving, since cars may still be entering, so the other group has
                // to be red during it as well.
                if (first != Aspect::Red) ++greens[g];
            }
            const bool bothMoving = lights.aspect(node, j->groups[0].front()) != Aspect::Red &&
                                    lights.aspect(node, j->groups[1].front()) != Aspect::Red;
            EXPECT_FALSE(bothMoving) << "at " << t << " s";
        }
        // Each group moves for its green and amber in every cycle.
        const int moving =
            static_cast<int>((lights.greenSeconds + lights.amberSeconds) / step + 0.5f);
        EXPECT_EQ(greens[0], moving);
        EXPECT_EQ(greens[1], moving);
    }
}

TEST(TrafficLights, CycleRunsGreenAmberRedAndPeopleWalkOnlyAcrossStoppedTraffic) {
    Crossings c;
    TrafficLights lights;
    lights.signalJunctions(c.graph);
    const TrafficLights::Junction& j = lights.junctions().front();
    const int road = j.groups[0].front();
    const int across = j.groups[1].front();
    const float g = lights.greenSeconds, a = lights.amberSeconds, r = lights.allRedSeconds;
    struct Case {
        float at;  // seconds into this junction's cycle
        Aspect own, other;
        float untilChange;
    };
    // The times sit half a second inside a phase, clear of its edges. A red lasts through the
    // other group's whole turn: with g = 20, a = 3 and r = 2 the cycle is 50 s, so at 23.5 s the
    // road waits 26.5 s more, and at 25.5 s it waits 24.5 s.
    const Case cases[] = {
        {0.5f, Aspect::Green, Aspect::Red, g - 0.5f},
        {g + 0.5f, Aspect::Amber, Aspect::Red, a - 0.5f},
        {g + a + 0.5f, Aspect::Red, Aspect::Red, 2 * (g + a + r) - (g + a + 0.5f)},
        {g + a + r + 0.5f, Aspect::Red, Aspect::Green, 2 * (g + a + r) - (g + a + r + 0.5f)},
    };
    for (const Case& k : cases) {
        // The junction runs ahead of the clock by its offset, so the offset is taken off to land
        // on the wanted moment. Adding a whole cycle changes no aspect and keeps the clock from
        // going below zero.
        lights.setClock(static_cast<double>(k.at - j.offset + lights.cycleSeconds()));
        EXPECT_EQ(lights.aspect(j.node, road), k.own) << "at " << k.at;
        EXPECT_EQ(lights.aspect(j.node, across), k.other) << "at " << k.at;
        EXPECT_NEAR(lights.secondsToChange(j.node, road), k.untilChange, 1e-3f) << "at " << k.at;
        EXPECT_EQ(lights.mayWalkAcross(j.node, road), k.own == Aspect::Red) << "at " << k.at;
    }
}

}  // namespace
}  // namespace corvel
