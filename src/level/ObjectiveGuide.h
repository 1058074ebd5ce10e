#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"

class Passengers_Board;

// Leads the driver to what the level asks for next, in the order of its route: a boarding stop
// where passengers still wait (while the bus has room), the toll plaza until the toll is paid, a
// pump while the tank runs low, and then the level's end. It makes the next place the road
// navigator's waypoint (the navigator's target stays the level's end), so the minimap's route,
// arrow and distance lead there along the roads, and it gives the minimap its marks: the route's
// stops, the pumps, the toll plaza and the end.
class ObjectiveGuide : public corvel::Component {
    CORVEL_COMPONENT(ObjectiveGuide)

  public:
    static void reflect(corvel::ClassBuilder<ObjectiveGuide>& c);

    // Per level index, the places its route takes in order: the names of its boarding stops, and
    // "TollPlaza" where it crosses the toll plaza.
    std::vector<std::vector<std::string>> levelRoutes;
    // Below this many litres in the tank, the nearest pump comes first.
    float lowFuelLitres = 10.0f;

    // What the driver is led to now.
    enum class Kind { None, Stop, Toll, Pump, End };
    Kind objectiveKind() const { return kind_; }
    // The place led to (a stop, the toll plaza, a pump or the end point), or nullptr.
    corvel::GameObject* objective() const { return objective_.get(); }
    // The boarding stop led to, or nullptr when the objective is something else.
    Passengers_Board* objectiveStop() const;
    // Whether the objective lies on the left of the road as the route arrives at it (across the
    // oncoming lane from a bus that keeps to the right), so a driver may pass it unseen.
    bool objectiveOnLeft() const;

    void start() override;
    void update() override;

  private:
    void choose();
    void publish();

    // The boarding stop of the route's place i (nullptr for another place), found again only
    // after objects or components came or went.
    Passengers_Board* stopAt(std::size_t i);

    std::vector<corvel::Ref<corvel::GameObject>> route_;  // the level's route, resolved
    std::vector<corvel::Ref<Passengers_Board>> stops_;    // each place's stop, as stopAt finds it
    std::uint64_t stopsFound_ = 0;  // the engine's objectChanges() + 1 when stops_ was made
    std::vector<corvel::Ref<corvel::GameObject>> pumps_;
    corvel::Ref<corvel::GameObject> end_;
    corvel::Ref<corvel::GameObject> tollPlaza_;
    corvel::Ref<corvel::RoadNavigator> navigator_;
    corvel::Ref<corvel::Minimap> map_;
    corvel::Ref<corvel::GameObject> objective_;
    corvel::Ref<Passengers_Board> objectiveStop_;  // the objective's stop, when it is one
    Kind kind_ = Kind::None;
    // The marks worked out this frame, kept to be filled again without a new list each frame.
    std::vector<corvel::Minimap::Mark> marks_;
};
