#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

// The signals at the larger junctions of the road network. Each signalled junction splits the
// roads meeting there into two groups that take turns (the roads lying roughly along one line
// with each other, and the rest): green, amber, then a short all-red before the other group's
// green. Every junction runs the same cycle from its own offset, so neighbours are not all red
// at once. Game time drives it, so a script run sees the same lights every time.
//
// Traffic and the autopilot ask what a road's signal shows to a vehicle arriving at a junction
// along it; pedestrians ask whether they may walk across a road at a junction (while the road's
// own traffic has red). A junction without signals always says Green and never walk.
class TrafficLights : public Component {
    CORVEL_COMPONENT(TrafficLights)

  public:
    static void reflect(ClassBuilder<TrafficLights>& c);

    enum class Aspect { Green, Amber, Red };

    // ---- the cycle, in seconds of game time
    float greenSeconds = 18.0f;
    float amberSeconds = 3.0f;
    float allRedSeconds = 2.0f;

    // Signals every junction of the graph where at least minimumRoads roads meet.
    void signalJunctions(const RoadGraph& graph, int minimumRoads = 4);
    // Signals one junction (a node of graph); does nothing if it already has signals or fewer
    // than three roads meet there.
    void signalJunction(const RoadGraph& graph, int node);

    bool isSignalled(int node) const;
    // What the signal shows to a vehicle arriving at node along road; Green where there are no
    // signals (or the road does not meet node).
    Aspect aspect(int node, int road) const;
    // Whether people may walk across road at node: while the road's traffic has red.
    bool mayWalkAcross(int node, int road) const;
    // Seconds until the signal for road at node next changes (0 where there are no signals).
    float secondsToChange(int node, int road) const;

    // The signalled junctions, for drawing the poles: the node, and its roads by group.
    struct Junction {
        int node = -1;
        Vector3 position{0.0f};
        float offset = 0.0f;         // where in the cycle this junction starts
        std::vector<int> groups[2];  // road indices
    };
    const std::vector<Junction>& junctions() const { return junctions_; }

    // The length of the whole cycle (both groups).
    float cycleSeconds() const { return 2.0f * (greenSeconds + amberSeconds + allRedSeconds); }
    // The clock the lights read; game time since the scene loaded unless set (tests).
    double clock() const { return clock_; }
    void setClock(double seconds) {
        clock_ = seconds;
        ownClock_ = false;
    }
    void update() override;
    void fixedUpdate() override;

  private:
    const Junction* junctionAt(int node) const;
    // The group (0 or 1) of road at junction j, or -1.
    static int groupOf(const Junction& j, int road);
    Aspect aspectOfGroup(const Junction& j, int group, float* untilChange) const;

    std::vector<Junction> junctions_;
    double clock_ = 0.0;
    bool ownClock_ = true;
};

}  // namespace corvel
