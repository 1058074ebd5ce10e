/*
 * Puts up a signal head for each road at each signalled junction, keeps its lamps in step with the
 * lights, and translates the lights' aspects into driving instructions. build() stores the
 * reference to the lights that the other methods rely on, so before it they report no signals and
 * draw nothing. Junctions must already be signalled when it runs, because it goes through their
 * list once. Lamp colours are recomputed only when a change is due, while route queries ask the
 * lights directly.
 */
#include "city/TrafficSignals.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "city/CityLife.h"
#include "city/Ground.h"
#include "city/TrafficLights.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"

namespace corvel {

namespace {

// The lamps' colours lit and dark: bright enough to glow, dark enough to read as off.
const Vector3 kLit[3] = {{1.0f, 0.08f, 0.05f}, {1.0f, 0.62f, 0.05f}, {0.10f, 1.0f, 0.35f}};
// Multiplies a lit colour to get the dark one: the red lamp's 1.0 becomes 0.12.
constexpr float kDark = 0.12f;
// The head's pole height and how far the lamps sit above the ground (metres).
constexpr float kPoleHeight = 4.6f;
// Spacing from one lamp down to the next; the three centres sit at 4.25, 3.89 and 3.53.
constexpr float kLampStep = 0.36f;

using ground::flat;

}  // namespace

void TrafficSignals::reflect(ClassBuilder<TrafficSignals>& c) {
    c.property("heads", [](const TrafficSignals& s) {
         return s.heads();
     }).property("obeyed", [](const TrafficSignals& s) { return s.obeyed(); });
}

void TrafficSignals::build(const TrafficLights& lights, const RoadGraph& graph,
                           float roadHalfWidth) {
    lights_ = &lights;
    for (const TrafficLights::Junction& j : lights.junctions()) {
        // How far past the junction's centre the pole must stand, found once per junction and
        // shared by its roads.
        const float clearance = junctionClearance(graph, j.node);
        for (const std::vector<int>& group : j.groups)
            for (int road : group) {
                const std::vector<Vector3> line = graph.centreLine(road);
                if (line.size() < 2) continue;
                const RoadGraph::Road& r = graph.roads()[static_cast<std::size_t>(road)];
                const bool fromA = r.a == j.node;
                // Out of the junction along the road: the way its arriving traffic comes from.
                Vector3 out =
                    flat(fromA ? line[1] - line[0] : line[line.size() - 2] - line[line.size() - 1]);
                // Two points in the same place give no direction, and normalizing a zero vector
                // would yield NaN. Such a road gets no head.
                if (glm::length(out) < 1e-4f) continue;
                out = glm::normalize(out);
                const Vector3 arriving = -out;
                // A quarter turn on the ground: arriving along +Z gives +X. For a junction at the
                // origin with clearance 10 and half width 4, the pole then stands at x = 4.8, z =
                // 10.
                const Vector3 rightOfArriving{arriving.z, 0.0f, -arriving.x};
                // Across the junction, on the arriving traffic's right, facing it.
                const Vector3 foot = flat(j.position) + arriving * clearance +
                                     rightOfArriving * (roadHalfWidth + 0.8f);
                GameObject* pole = engine().createObject(
                    "Signal " + std::to_string(j.node) + "-" + std::to_string(road), &gameObject());
                // Turns the pole's local +Z towards the arriving traffic, so the lamps' positive z
                // offset below puts them on the side drivers see.
                const float yaw = std::atan2(out.x, out.z);
                pole->transform().setPositionAndRotation(foot, glm::angleAxis(yaw, math::up()));
                auto* shape = pole->addComponent<Shape>();
                shape->kind = Shape::Kind::Box;
                shape->size = {0.5f, kPoleHeight, 0.4f};
                shape->colour = {0.18f, 0.19f, 0.2f};
                shape->look = Shape::Look::SignalHead;
                shape->offset = {0.0f, kPoleHeight * 0.5f, 0.0f};
                Head head;
                head.node = j.node;
                head.road = road;
                // The order red, amber, green is shared with kLit, Head::lamps and the index
                // picked in showLamps(); change them together.
                static const char* names[3] = {"Red lamp", "Amber lamp", "Green lamp"};
                for (int k = 0; k < 3; ++k) {
                    GameObject* lamp = engine().createObject(names[k], pole);
                    lamp->transform().setLocalPosition(
                        {0.0f, kPoleHeight - 0.35f - kLampStep * static_cast<float>(k), 0.22f});
                    auto* s = lamp->addComponent<Shape>();
                    s->kind = Shape::Kind::Cylinder;
                    s->size = {0.26f, 0.05f, 0.26f};
                    s->colour = kLit[k] * kDark;
                    s->look = Shape::Look::SignalLamp;
                    head.lamps[k] = s;
                }
                heads_.push_back(std::move(head));
            }
    }
    // Gives the new lamps their first colours at once. nextChange_ starts at -1, so this first
    // pass is not skipped for a clock at zero or later.
    showLamps();
}

bool TrafficSignals::obeyed() const {
    // Only a density above zero makes the signals count for route queries; the lamps do not
    // consult it.
    return engine().service<CityLife>().density > 0.0f;
}

bool TrafficSignals::signalled(int node) const {
    const TrafficLights* lights = lights_.get();
    return lights && obeyed() && lights->isSignalled(node);
}

RouteSignals::Show TrafficSignals::showing(int node, int road) const {
    const TrafficLights* lights = lights_.get();
    // Without lights or city traffic the answer is Go, matching signalled(), which then returns
    // false.
    if (!lights || !obeyed()) return Show::Go;
    switch (lights->aspect(node, road)) {
        case TrafficLights::Aspect::Green:
            return Show::Go;
        case TrafficLights::Aspect::Amber:
            return Show::StopIfAble;
        case TrafficLights::Aspect::Red:
            return Show::Stop;
    }
    return Show::Go;
}

void TrafficSignals::showLamps() {
    const TrafficLights* lights = lights_.get();
    if (!lights) return;
    const double now = lights->clock();
    // Nothing can have changed between the last pass and the earliest change it found. A clock set
    // back before shownAt_ fails the first test and forces a new pass.
    if (now >= shownAt_ && now < nextChange_) return;
    shownAt_ = now;
    // Starts at a full cycle so that the wait has an upper bound even with no heads.
    float soonest = lights->cycleSeconds();
    for (Head& head : heads_) {
        soonest = std::min(soonest, lights->secondsToChange(head.node, head.road));
        const TrafficLights::Aspect aspect = lights->aspect(head.node, head.road);
        const int lit = aspect == TrafficLights::Aspect::Red     ? 0
                        : aspect == TrafficLights::Aspect::Amber ? 1
                                                                 : 2;
        // Each lamp is looked up through its reference and passed over if that no longer yields a
        // shape.
        for (int k = 0; k < 3; ++k)
            if (Shape* lamp = head.lamps[k].get())
                lamp->colour = k == lit ? kLit[k] : kLit[k] * kDark;
    }
    // The head that changes first sets the time for all: at clock 100 with waits of 7, 1 and 3
    // seconds, the next pass is at 101. A wait of zero means the colours are redone at every call.
    nextChange_ = now + static_cast<double>(std::max(soonest, 0.0f));
}

void TrafficSignals::update() {
    showLamps();
}

void TrafficSignals::fixedUpdate() {
    // Calling from both steps costs little, since the second call usually returns at the time
    // check.
    showLamps();
}

}  // namespace corvel
