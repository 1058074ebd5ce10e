#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/roads/RouteSignals.h"

namespace corvel {

class Shape;
class TrafficLights;

// The traffic lights as the drivers of the city see them: poles with signal heads at the
// signalled junctions, one facing each road's arriving traffic from across the junction, their
// lamps lit as the lights say; and what the lights show answered to the autopilot (RouteSignals)
// while the city has life. A scripted run in the empty city drives as it always did, so there
// the autopilot sees no signals, though they still change.
class TrafficSignals : public Component, public RouteSignals {
    CORVEL_COMPONENT(TrafficSignals)

  public:
    static void reflect(ClassBuilder<TrafficSignals>& c);

    TrafficSignals() = default;
    TrafficSignals(const TrafficSignals& other) : Component(other), RouteSignals(other) {}
    TrafficSignals& operator=(const TrafficSignals&) = delete;

    // Puts up the heads for every signalled junction of lights (on graph), under this object.
    // roadHalfWidth: from a road's centre line to its kerb.
    void build(const TrafficLights& lights, const RoadGraph& graph, float roadHalfWidth);

    bool signalled(int node) const override;
    Show showing(int node, int road) const override;

    // The heads put up.
    int heads() const { return static_cast<int>(heads_.size()); }

    void update() override;
    void fixedUpdate() override;

  private:
    struct Head {
        int node = -1;
        int road = -1;
        Ref<Shape> lamps[3];  // red, amber, green
    };
    void showLamps();
    bool obeyed() const;

    Ref<const TrafficLights> lights_;
    std::vector<Head> heads_;
    // The lamps stand as they are until the lights' clock reaches nextChange_ (or runs back
    // before shownAt_, as a test's may).
    double shownAt_ = 0.0;
    double nextChange_ = -1.0;
};

}  // namespace corvel
