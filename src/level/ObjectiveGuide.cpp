#include "level/ObjectiveGuide.h"

#include <limits>

#include "level/GameManager.h"
#include "passengers/DefineDes.h"
#include "passengers/Passengers_Board.h"
#include "platform/core/Engine.h"
#include "platform/core/GameError.h"
#include "platform/core/Transform.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

namespace {

// The name a level's route gives the toll plaza.
constexpr const char* kTollPlaza = "TollPlaza";

bool waiting(const Passengers_Board& stop) {
    return stop.CurrentPassengers < stop.TotalPassengers;
}

}  // namespace

void ObjectiveGuide::reflect(ClassBuilder<ObjectiveGuide>& c) {
    c.field("lowFuelLitres", &ObjectiveGuide::lowFuelLitres);
    c.property("objective", [](const ObjectiveGuide& g) { return g.objective(); });
    c.property("objectiveOnLeft", [](const ObjectiveGuide& g) { return g.objectiveOnLeft(); });
}

Passengers_Board* ObjectiveGuide::objectiveStop() const {
    // The stop choose() found on the objective: a component goes only with its object.
    return kind_ == Kind::Stop && objective_.get() ? objectiveStop_.get() : nullptr;
}

bool ObjectiveGuide::objectiveOnLeft() const {
    const GameObject* o = objective_.get();
    const RoadNavigator* navigator = navigator_.get();
    if (!o || !navigator || !navigator->hasWaypoint()) return false;
    // The route's last stretch is the way the bus arrives; the right of it is where it drives.
    const std::vector<Vector3>& route = navigator->route();
    for (std::size_t i = route.size(); i >= 2; --i) {
        const Vector3 d = route[i - 1] - route[i - 2];
        if (d.x * d.x + d.z * d.z < 1e-4f) continue;
        const Vector3 right{d.z, 0.0f, -d.x};
        const Vector3 toPlace = o->transform().position() - route[i - 1];
        return toPlace.x * right.x + toPlace.z * right.z < 0.0f;
    }
    return false;
}

void ObjectiveGuide::start() {
    const GameManager* level = GameManager::gameInstance.get();
    if (!level) return;
    route_.clear();
    stopsFound_ = 0;
    if (level->curL >= 0 && static_cast<std::size_t>(level->curL) < levelRoutes.size())
        for (const std::string& name : levelRoutes[static_cast<std::size_t>(level->curL)])
            if (GameObject* place = engine().findObject(name)) route_.emplace_back(place);
    pumps_.clear();
    engine().forEachObject([&](GameObject& o) {
        if (o.compareTag("Fuel_Pump")) pumps_.emplace_back(&o);
    });
    if (level->curL >= 0 && static_cast<std::size_t>(level->curL) < level->DestinationPos.size())
        end_ = level->DestinationPos[static_cast<std::size_t>(level->curL)];
    tollPlaza_ = engine().findObject(kTollPlaza);
    navigator_ = engine().findObjectOfType<RoadNavigator>(true);
    map_ = engine().findObjectOfType<Minimap>(true);
}

void ObjectiveGuide::update() {
    choose();
    publish();
}

Passengers_Board* ObjectiveGuide::stopAt(std::size_t i) {
    // A component goes only with its object, and one that comes counts as a change: between
    // changes each place keeps the stop it had.
    if (stopsFound_ != engine().objectChanges() + 1 || stops_.size() != route_.size()) {
        stops_.clear();
        for (const Ref<GameObject>& place : route_) {
            GameObject* p = place.get();
            stops_.emplace_back(p ? p->getComponent<Passengers_Board>() : nullptr);
        }
        stopsFound_ = engine().objectChanges() + 1;
    }
    return stops_[i].get();
}

// The first thing of the level still to do, in the order of the level's route.
void ObjectiveGuide::choose() {
    objective_ = nullptr;
    objectiveStop_ = nullptr;
    kind_ = Kind::None;
    const GameManager* level = GameManager::gameInstance.get();
    if (!level) return;
    const VehicleController* bus = level->carController.get();
    const DefineDes* profile = DefineDes::define.get();
    const bool room = !profile || level->totalPas < profile->Passlimit;
    // A low tank first: a bus that runs dry gets nowhere else.
    if (bus && bus->fuelTank < lowFuelLitres && !pumps_.empty()) {
        GameObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const Ref<GameObject>& pump : pumps_) {
            GameObject* p = pump.get();
            if (!p) continue;
            const float d = math::distance(p->transform().position(), bus->transform().position());
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
        if (nearest) {
            objective_ = nearest;
            kind_ = Kind::Pump;
            return;
        }
    }
    for (std::size_t i = 0; i < route_.size(); ++i) {
        GameObject* p = route_[i].get();
        if (!p) continue;
        if (Passengers_Board* stop = stopAt(i)) {
            if (room && waiting(*stop)) {
                objective_ = p;
                objectiveStop_ = stop;
                kind_ = Kind::Stop;
                return;
            }
        } else if (p->name() == kTollPlaza && !level->toolPaid) {
            objective_ = p;
            kind_ = Kind::Toll;
            return;
        }
    }
    if (GameObject* end = end_.get()) {
        objective_ = end;
        kind_ = Kind::End;
    }
}

// The objective to the navigator as its waypoint, and the marks to the minimap.
void ObjectiveGuide::publish() {
    GameObject* objective = objective_.get();
    if (RoadNavigator* navigator = navigator_.get()) {
        // The end is the navigator's own target; anything before it is a waypoint.
        if (objective && kind_ != Kind::End)
            navigator->setWaypoint(objective->transform().position());
        else
            navigator->clearWaypoint();
    }
    Minimap* map = map_.get();
    if (!map) return;
    std::vector<Minimap::Mark>& marks = marks_;
    marks.clear();
    auto mark = [&](Minimap::MarkKind kind, GameObject* place) {
        if (place) marks.push_back({kind, place->transform().position(), place == objective});
    };
    for (std::size_t i = 0; i < route_.size(); ++i) {
        GameObject* p = route_[i].get();
        if (!p) continue;
        if (const Passengers_Board* stop = stopAt(i)) {
            // A stop with nobody left to board is no longer a place to go.
            if (waiting(*stop)) mark(Minimap::MarkKind::Stop, p);
        } else {
            mark(Minimap::MarkKind::Toll, p);
        }
    }
    // The toll plaza is marked even on a level whose route does not cross it.
    if (GameObject* plaza = tollPlaza_.get()) {
        bool marked = false;
        for (const Minimap::Mark& m : marks) marked = marked || m.kind == Minimap::MarkKind::Toll;
        if (!marked) mark(Minimap::MarkKind::Toll, plaza);
    }
    for (const Ref<GameObject>& pump : pumps_) mark(Minimap::MarkKind::Pump, pump.get());
    mark(Minimap::MarkKind::End, end_.get());
    // Most frames the marks stand as they stood: the map keeps its own list then.
    if (map->marks() != marks) map->setMarks(marks);
}
