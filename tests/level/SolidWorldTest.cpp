#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "level/LevelFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/roads/RoadNetwork.h"
#include "platform/vehicle/VehicleController.h"

using namespace corvel;

namespace {

class SolidWorld : public LevelFixture {
  protected:
    // The first object of the scene whose name passes the test.
    GameObject* first(const std::function<bool(const std::string&)>& named) {
        GameObject* found = nullptr;
        engine().forEachObject([&](const GameObject& o) {
            if (!found && named(o.name())) found = const_cast<GameObject*>(&o);
        });
        return found;
    }
    // Whether a world point lies inside a box collider, in the collider's own frame, less a
    // margin all round.
    static bool inside(const BoxCollider& box, const Vector3& point, float margin) {
        const Vector3 local = box.transform().inverseTransformPoint(point) - box.center.value();
        const Vector3 half = box.size.value() * 0.5f - Vector3(margin);
        return std::abs(local.x) < half.x && std::abs(local.y) < half.y &&
               std::abs(local.z) < half.z;
    }
};

// Everything that stands in the town is solid for the bus: driven at full throttle straight at
// it from the nearest lane, the bus is stopped against it, its nose never inside it; and a
// reset afterwards puts it back on a lane of the road, facing along it.
TEST_F(SolidWorld, TheBusStopsAgainstWhatStandsInTownAndAResetPutsItBackOnTheLane) {
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> named;
        bool fromBeyond = false;  // driven at from the side away from the road
    };
    auto is = [](const char* name) { return [name](const std::string& n) { return n == name; }; };
    const std::vector<Case> cases = {
        {"a house along a street",
         [](const std::string& n) {
             return n.rfind("House ", 0) == 0 && n.size() > 7 && n.ends_with(" street");
         }},
        {"a house of a block", is("House 1")},
        {"a stop's shelter", is("Shelter")},
        {"a fuel pump", is("Pump")},
        {"a post of a pump's canopy", is("CanopyPost")},
        // From the road the canopy's posts stand in front of the booth.
        {"the toll booth", is("Booth"), true},
    };
    startLevel(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* thing = first(c.named);
        ASSERT_NE(thing, nullptr);
        const BoxCollider* box = thing->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << thing->name() << " has no collider";
        EXPECT_FALSE(box->isTrigger);

        const RoadNetwork* roads = RoadNetwork::find(engine());
        ASSERT_NE(roads, nullptr);
        const Vector3 at = thing->transform().position();
        const auto lane = roads->nearestLane(at);
        ASSERT_TRUE(lane.has_value());
        Vector3 towards = at - lane->position;
        towards.y = 0.0f;
        towards = glm::normalize(towards);
        // From the lane, or, when the thing stands farther off the road (a house inside a block),
        // from a few metres before its face, so nothing else stands between.
        const Vector3 size = box->size.value();
        const float reach = 0.5f * std::max(size.x, size.z) + 8.0f;
        Vector3 start = lane->position - towards * 8.0f;
        if (glm::distance(start, at) > reach + 8.0f) start = at - towards * reach;
        if (c.fromBeyond) {
            towards = -towards;
            start = at - towards * reach;
        }
        start.y = lane->position.y;
        VehicleController& bus = level().carController.require();
        bus.teleport(start, math::lookRotation(towards));
        bus.engineRunning = true;
        bus.canControl = true;
        bus.setDriverInput(1.0f, 0.0f, 0.0f, false);
        // The nose of the bus: the middle of its front at half its height.
        const BoxCollider* body = bus.gameObject().getComponent<BoxCollider>();
        auto nose = [&] {
            return bus.transform().transformPoint(body->center.value() +
                                                  Vector3(0.0f, 0.0f, body->size.value().z * 0.5f));
        };
        bool gotIn = false;
        for (int i = 0; i < static_cast<int>(5.0 / kFrame); ++i) {
            frames(1);
            gotIn = gotIn || inside(*box, nose(), 0.3f);
        }
        EXPECT_FALSE(gotIn) << "the bus drove into " << thing->name();
        EXPECT_TRUE(inside(*box, nose(), -1.5f)) << "the bus did not reach " << thing->name();
        EXPECT_LT(bus.speedKmh(), 1.0f) << "held against " << thing->name();

        bus.setDriverInput(0.0f, 0.0f, 0.0f, false);
        level().ResetCar();
        const Vector3 p = bus.transform().position();
        const auto back = roads->nearestLane(p);
        ASSERT_TRUE(back.has_value());
        EXPECT_LT(glm::distance(p, back->position), 0.01f) << "on the lane";
        EXPECT_GT(glm::dot(bus.transform().forward(), back->forward), 0.999f) << "along it";
    }
    EXPECT_TRUE(noErrors());
}

}  // namespace
