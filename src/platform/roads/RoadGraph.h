#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace corvel {

// What a part of the town is, which decides what stands in it and how busy it is.
enum class DistrictKind { Centre, Residential, Industrial, Seafront, Park, Sea };

// A part of the town: a rectangle of the ground between its low and high corners (y unused).
struct District {
    std::string name;
    DistrictKind kind = DistrictKind::Centre;
    Vector3 low{0.0f};
    Vector3 high{0.0f};
    bool holds(const Vector3& p) const {
        return p.x >= low.x && p.x <= high.x && p.z >= low.z && p.z <= high.z;
    }
    bool operator==(const District&) const = default;
};

// The road network of a map as a graph: crossings joined by roads, driven on the right. A road is
// a street (one lane each way) or an avenue (two or more each way), straight or bending round
// the points it is given. Finds the shortest drivable route between two points as a list of lane
// points, keeping to the outer (right-hand) lane of every road.
class RoadGraph {
  public:
    // Adds a crossing (or a road end) and returns its index.
    int addNode(const std::string& name, const Vector3& position);
    // Joins two crossings with a straight two-way street.
    void addRoad(int a, int b);
    // Joins two crossings with a two-way road of lanesEachWay lanes each way (1 to 4) that bends
    // round the given points in order: the centre line leaves a towards the first, rounds each
    // one in a smooth curve (sampled every few metres) and reaches b from the last.
    void addRoad(int a, int b, const std::vector<Vector3>& bends, int lanesEachWay);
    int findNode(const std::string& name) const;
    // Distance from a road's centre line to the middle of each lane.
    void setLaneOffset(float offset) { laneOffset_ = offset; }
    float laneOffset() const { return laneOffset_; }
    // Width of a street from kerb to kerb; an avenue is wider by a lane's width (twice the lane
    // offset) on each side for each lane it has beyond the first.
    void setStreetWidth(float width) { streetWidth_ = width; }
    float width(int road) const;

    // The parts of the town, in the order they are asked: the first that holds a place is its
    // district.
    void setDistricts(std::vector<District> districts) { districts_ = std::move(districts); }
    const std::vector<District>& districts() const { return districts_; }
    // The district of a place; nullptr where none holds it.
    const District* districtAt(const Vector3& point) const;

    std::size_t nodeCount() const { return nodes_.size(); }
    const Vector3& nodePosition(int node) const;
    struct Road {
        int a;
        int b;
    };
    const std::vector<Road>& roads() const { return roads_; }

    // The centre line of a road from its end a to its end b: the two ends on a straight road,
    // more points along a bend. What traffic, markings and buildings follow.
    std::vector<Vector3> centreLine(int road) const;
    // Lanes each way: 1 on a street, 2 on an avenue.
    int lanesEachWay(int road) const;
    // Distance from a road's centre line to the middle of its lane `lane` (0 the innermost; a
    // lane beyond the last is taken as the last).
    float laneCentre(int road, int lane) const;
    // Length of a road's centre line.
    float roadLength(int road) const;
    // The point of a road's centre line a fraction along it from a to b, and the unit direction
    // from a to b there.
    Vector3 centreAt(int road, float along) const;
    Vector3 directionAt(int road, float along) const;

    // Where a point lies along the network: the nearest road, the fraction along it from a to b
    // and the distance from its centre line.
    struct Spot {
        int road = -1;
        float along = 0.0f;
        float offRoad = 0.0f;
    };
    Spot nearest(const Vector3& point) const;

    // The middle of the lane nearest a point, on the same side of the road, and the way traffic
    // runs on it (driving on the right); nothing when there are no roads. On an avenue it is the
    // lane of that side nearest the point.
    struct LaneSpot {
        Vector3 position{0.0f};
        Vector3 forward{0.0f, 0.0f, 1.0f};
    };
    std::optional<LaneSpot> nearestLane(const Vector3& point) const;

    // The lane points a vehicle at from, heading along heading, follows to reach to: along its
    // lane in the direction it faces (no turning round on the spot), round the bends of each road,
    // through the crossings of the shortest way, turning round only at a dead end, and ending on
    // the lane beside to. It keeps to the outer lane of an avenue unless given the lane to keep
    // to (0 the innermost; a road with fewer lanes uses its last). Empty when the network is
    // empty.
    static constexpr int kOuterLane = -1;
    std::vector<Vector3> route(const Vector3& from, const Vector3& heading, const Vector3& to,
                               int lane = kOuterLane) const;

    // Length of a polyline.
    static float length(const std::vector<Vector3>& points);

  private:
    struct Node {
        std::string name;
        Vector3 position;
        std::vector<int> roads;
    };
    // A road's own shape: its centre line from a to b, the distance along it to each point, and
    // its lanes each way.
    struct RoadShape {
        std::vector<Vector3> line;
        std::vector<float> at;
        int lanes = 1;
        // The box of the line along the ground, x and z: nearest() passes by a road whose box
        // lies farther than the nearest road found so far.
        float lowX = 0.0f, lowZ = 0.0f, highX = 0.0f, highZ = 0.0f;
    };
    // Where along a road's centre line a fraction lies: the segment and the metres into it.
    struct Along {
        std::size_t segment = 0;
        float metres = 0.0f;
    };
    struct Ends;
    // The directed road that ends a route's search, and the directed goal road it turns onto.
    struct Arrival {
        int arriving = -1;
        int goalEdge = -1;
    };
    static constexpr float kNever = std::numeric_limits<float>::max();

    Along locate(const RoadShape& shape, float along) const;
    // The centre line of a directed road, in driving order.
    std::vector<Vector3> drivenLine(int directedRoad) const;
    // The lane a route keeps to on a road: the one asked for, or the outer one.
    float routeLane(int roadIndex, int lane) const;
    // The lane points of a directed road between two fractions of its driving length (0 its
    // tail, 1 its head): the first and the last only when asked for, the bends between always.
    void appendLane(std::vector<Vector3>& points, int directedRoad, float from, float to,
                    bool withFirst, bool withLast, int lane) const;
    void appendCorner(std::vector<Vector3>& points, int arriving, int leavingRoad, int lane) const;

    // The steps of route(), in the order it takes them.
    Ends endsOf(const Vector3& from, const Vector3& heading, const Vector3& to, int lane) const;
    std::optional<std::vector<Vector3>> straightAhead(const Ends& ends) const;
    std::vector<float> costsFrom(const Ends& ends, std::vector<int>& previous) const;
    Arrival lastLeg(const std::vector<float>& cost, const Ends& ends) const;
    std::vector<int> roadsTo(int arriving, const std::vector<int>& previous) const;
    std::vector<Vector3> lanePoints(const Ends& ends, const std::vector<int>& driven,
                                    int goalEdge) const;

    // Directed roads (two per road, one each way) and the crossings they join.
    int tailOf(int directedRoad) const;
    int headOf(int directedRoad) const;
    int leaving(int roadIndex, int node) const;
    bool isDeadEnd(int node) const;
    float edgeLength(int directedRoad) const;
    const Vector3& position(int node) const;

    std::vector<Node> nodes_;
    std::vector<Road> roads_;
    std::vector<RoadShape> shapes_;  // one per road
    float laneOffset_ = 2.0f;
    float streetWidth_ = 9.0f;
    std::vector<District> districts_;
};

}  // namespace corvel
