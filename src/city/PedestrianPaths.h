#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/roads/RoadGraph.h"

namespace corvel {

// The ways people walk: a pavement along each side of every road, the corners that join the
// pavements at a junction, and the zebra crossings over each road where it enters a junction of
// three or more roads. Everything follows the roads' centre lines and lanes, so bends and wide
// roads get their pavements where the kerbs are. The pavements bend out round whatever stands by
// the kerb (a stop and its waiting passengers, a shelter, a volume) and end where there is no way
// round it; people turn back there.
//
// The network is a set of legs (polylines) meeting at spots. A person walks a leg from one spot to
// the other and picks the next leg at the spot.
class PedestrianPaths {
  public:
    // Where the pavement lies, in metres.
    struct Settings {
        float kerbBeyondLane = 2.5f;  // the road's edge beyond the middle of its outer lane
        float pavementOut = 1.8f;     // the walking line beyond the road's edge
        float kerbWidth = 0.3f;       // the kerb between the road's edge and the pavement
        float crossingBeyond = 2.0f;  // a crossing's middle beyond the edge of the road it meets
        float keepClear = 1.3f;       // how far the walking line keeps from a kept-out area
        float maxDetour = 8.0f;       // how far the pavement bends out at most
        float sampleStep = 1.0f;      // how finely the pavement is laid out
    };
    // An area people keep out of: a box on the ground, turned about the vertical.
    struct KeepOut {
        Vector3 centre{0.0f};
        float halfX = 0.5f;  // along axisX
        float halfZ = 0.5f;  // across it
        Vector3 axisX{1.0f, 0.0f, 0.0f};
        // True when the ground point p lies within margin of the box.
        bool covers(const Vector3& p, float margin) const;
    };

    enum class Kind { Pavement, Corner, Crossing };
    struct Leg {
        Kind kind = Kind::Pavement;
        std::vector<Vector3> points;  // at least two
        std::vector<float> along;     // distance from the first point to each point
        int ends[2] = {-1, -1};       // the spots at its first and last point
        int road = -1;                // the road it runs beside or crosses
        int node = -1;                // a crossing's or a corner's junction
        float length() const { return along.empty() ? 0.0f : along.back(); }
    };
    struct Spot {
        Vector3 position{0.0f};
        std::vector<int> legs;
    };

    void build(const RoadGraph& graph, const std::vector<KeepOut>& keepOuts,
               const Settings& settings);

    const std::vector<Leg>& legs() const { return legs_; }
    const std::vector<Spot>& spots() const { return spots_; }
    bool empty() const { return legs_.empty(); }
    // The total length of the pavements (not the corners and crossings).
    float pavementLength() const { return pavementLength_; }

    // The point distance metres along leg (clamped to its ends), and the leg's direction there.
    // Out-of-range legs give the origin.
    Vector3 pointAt(int leg, float distance, Vector3* direction = nullptr) const;
    // The segment of leg that distance falls in, searched from hint on (people keep their own).
    static int segmentAt(const Leg& leg, float distance, int hint);

    // The distance from a road's centre line to its edge, from its lanes.
    static float edgeOf(const RoadGraph& graph, int road, const Settings& settings);

  private:
    int addSpot(const Vector3& position);
    int addLeg(Leg leg);
    bool clearOf(const Vector3& p, float margin) const;
    // Keeps those of the kept-out areas within reach of a line, for clearOf.
    void gatherNear(const std::vector<Vector3>& line, float reach);

    std::vector<Leg> legs_;
    std::vector<Spot> spots_;
    std::vector<KeepOut> keepOuts_;
    std::vector<KeepOut> nearby_;
    float pavementLength_ = 0.0f;
};

}  // namespace corvel
