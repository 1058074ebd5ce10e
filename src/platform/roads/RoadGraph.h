#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace corvel {

// The road network of a map as a graph: crossings joined by straight two-lane roads, driven on
// the right. Finds the shortest drivable route between two points as a list of lane points.
class RoadGraph {
  public:
    // Adds a crossing (or a road end) and returns its index.
    int addNode(const std::string& name, const Vector3& position);
    // Joins two crossings with a two-way road.
    void addRoad(int a, int b);
    int findNode(const std::string& name) const;
    // Distance from a road's centre line to the middle of each lane.
    void setLaneOffset(float offset) { laneOffset_ = offset; }
    float laneOffset() const { return laneOffset_; }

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
    // Distance from a road's centre line to the middle of its lane `lane` (0 the innermost).
    float laneCentre(int road, int lane) const;

    // Where a point lies along the network: the nearest road, the fraction along it from a to b
    // and the distance from its centre line.
    struct Spot {
        int road = -1;
        float along = 0.0f;
        float offRoad = 0.0f;
    };
    Spot nearest(const Vector3& point) const;

    // The middle of the lane nearest a point, on the same side of the road, and the way traffic
    // runs on it (driving on the right); nothing when there are no roads.
    struct LaneSpot {
        Vector3 position{0.0f};
        Vector3 forward{0.0f, 0.0f, 1.0f};
    };
    std::optional<LaneSpot> nearestLane(const Vector3& point) const;

    // The lane points a vehicle at from, heading along heading, follows to reach to: along its
    // lane in the direction it faces (no turning round on the spot), through the crossings of the
    // shortest way, turning round only at a dead end, and ending on the lane beside to.
    // Empty when the network is empty.
    std::vector<Vector3> route(const Vector3& from, const Vector3& heading,
                               const Vector3& to) const;

    // Length of a polyline.
    static float length(const std::vector<Vector3>& points);

  private:
    struct Node {
        std::string name;
        Vector3 position;
        std::vector<int> roads;
    };
    struct Ends;
    // The directed road that ends a route's search, and the directed goal road it turns onto.
    struct Arrival {
        int arriving = -1;
        int goalEdge = -1;
    };
    static constexpr float kNever = std::numeric_limits<float>::max();

    Vector3 lanePoint(const Vector3& a, const Vector3& b, const Vector3& onCentre) const;
    void appendCorner(std::vector<Vector3>& points, int from, int via, int to) const;

    // The steps of route(), in the order it takes them.
    Ends endsOf(const Vector3& from, const Vector3& heading, const Vector3& to) const;
    std::optional<std::vector<Vector3>> straightAhead(const Ends& ends) const;
    std::vector<float> costsFrom(const Ends& ends, std::vector<int>& previous) const;
    Arrival lastLeg(const std::vector<float>& cost, const Ends& ends) const;
    std::vector<int> crossingsTo(int arriving, const std::vector<int>& previous) const;
    std::vector<Vector3> lanePoints(const Ends& ends, const std::vector<int>& path,
                                    int goalEdge) const;

    // Directed roads (two per road, one each way) and the crossings they join.
    int tailOf(int directedRoad) const;
    int headOf(int directedRoad) const;
    int leaving(int roadIndex, int node) const;
    bool isDeadEnd(int node) const;
    float roadLength(int directedRoad) const;
    const Vector3& position(int node) const;

    std::vector<Node> nodes_;
    std::vector<Road> roads_;
    float laneOffset_ = 2.0f;
};

}  // namespace corvel
