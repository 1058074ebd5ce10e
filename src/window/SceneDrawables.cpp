/*
 * Turns the scene's camera into a view and its shapes into the boxes, cylinders, cones and spheres
 * of a DrawList. A pass first settles which bus is seen from its own cab, then brings the kept
 * cells up to date and hands the shapes they let through to drawShape. That branches on the
 * shape's look: buses, figures and traffic go to their own drawing code, some looks are built from
 * parts on the spot, and the rest become one mesh. Wheel spin and the state of the walking figures
 * last between frames, so drawing also moves them on by dt.
 */
#include "window/SceneDrawables.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/view/SceneView.h"
#include "window/ModelMath.h"
#include "window/TrafficDrawing.h"

namespace corvel::window {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// Packs the surface number beside the colour, in w. It may be one of material's constants, a bare
// fraction such as the destination pad's 0.9, or a lamp's sum of kLamp and a fraction.
glm::vec4 solid(const glm::vec3& colour, float mat = material::kPlain) {
    return {colour, mat};
}

// The first child of parent drawn with a look.
const GameObject* childLooking(const GameObject& parent, Shape::Look look) {
    // Looks at direct children and no deeper, and takes the first match; null when there is none,
    // which callers have to test.
    for (const Transform* child : parent.transform().children())
        if (const Shape* s = child->gameObject().getComponent<Shape>(); s && s->look == look)
            return &child->gameObject();
    return nullptr;
}

// The surface a solid drawn as a single mesh shows.
float materialOf(Shape::Look look) {
    // A look without a case of its own is drawn plain, so a new single-mesh look needs one here to
    // show another surface.
    switch (look) {
        case Shape::Look::Ground:
            return material::kGrass;
        case Shape::Look::Road:
        case Shape::Look::Paving:
            return material::kAsphalt;
        case Shape::Look::House:
            return material::kFacade;
        default:
            return material::kPlain;
    }
}

// A frame on the ground under a point, turned about the vertical only, local z along forward.
glm::mat4 groundFrame(const glm::vec3& at, const glm::vec3& forward) {
    glm::vec3 z{forward.x, 0.0f, forward.z};
    // A forward pointing straight up or down has no length left once y is dropped, and normalizing
    // it would divide by zero; the frame then faces +z.
    z = glm::length(z) < 1e-4f ? glm::vec3(0, 0, 1) : glm::normalize(z);
    // A quarter turn of z within the ground: z = (0, 0, 1) gives x = (1, 0, 0). The columns stay
    // at unit length and right angles, so parts are neither stretched nor skewed.
    const glm::vec3 x{z.z, 0.0f, -z.x};
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x, 0.0f);
    m[2] = glm::vec4(z, 0.0f);
    m[3] = glm::vec4(at, 1.0f);
    return m;
}

}  // namespace

// The far distance is read from out, not set, so the caller's value decides how far the projection
// reaches. With no active camera the result is false and out is left as it was.
bool SceneDrawables::view(const Engine& engine, float aspect, View& out) const {
    const Camera* active = SceneView(engine).activeCamera();
    if (!active) return false;
    const Transform& t = active->gameObject().transform();
    const glm::vec3 eye = t.position();
    const glm::vec3 forward = t.forward();
    const glm::vec3 up = t.up();
    out.eye = eye;
    // The world is left-handed (x right, y up, z forward), as glm's LH helpers expect.
    out.view = glm::lookAtLH(eye, eye + forward, up);
    // The NO form maps depth to -1..1, OpenGL's default clip range. The field of view is vertical
    // and kept in degrees, hence the conversion.
    out.projection =
        glm::perspectiveLH_NO(active->fieldOfView * kDegrees, aspect, 0.5f, out.farDistance);
    return true;
}

// A pass for another view, with throughActiveCamera false, shows the bus from outside and does not
// begin a new frame for the figures. Wheels gain dt in each pass that draws them, so a second pass
// in the same frame needs dt 0 to keep their roll true to the speed.
void SceneDrawables::collect(const Engine& engine, DrawList& list, float dt, float time,
                             bool throughActiveCamera) {
    // Looked at from the driver's seat, the bus in play is drawn as its cab around the eye.
    cab_ = nullptr;
    if (const Camera* active = SceneView(engine).activeCamera(); active && throughActiveCamera)
        if (const FollowCamera* c = active->gameObject().getComponent<FollowCamera>();
            c && c->placedView() == FollowCamera::View::Cab)
            if (const Transform* bus = c->followed()) cab_ = &bus->gameObject();
    if (throughActiveCamera) figures_.beginFrame();
    // Only the cells the view may hold are drawn.
    cells_.update(engine);
    // Whole cells are tested with list.visible, so the list must know its view before this call.
    // The visit reads what update has just filed, hence the order.
    cells_.visit(list, [&](const GameObject& object, const Shape& shape) {
        drawShape(object, shape, list, dt, time);
    });
}

// The tests run from special looks to plain ones and each branch returns, so a shape is drawn by
// one of them; what no branch claims reaches the single mesh at the end.
void SceneDrawables::drawShape(const GameObject& o, const Shape& shape, DrawList& list, float dt,
                               float time) {
    const glm::mat4 world = o.transform().localToWorld();
    const glm::vec3 size = shape.size;
    const glm::vec3 colour = shape.colour;

    if (shape.look == Shape::Look::Bus) {
        drawBus(o, shape, list, dt);
        return;
    }
    if (shape.look == Shape::Look::Passenger || shape.look == Shape::Look::WavingPassenger) {
        drawFigure(o, shape, list, time);
        return;
    }
    if (drawTrafficShape(o, shape, list)) return;
    if (shape.look == Shape::Look::Pedestrian) {
        figures_.draw(o, shape, list, dt);
        return;
    }
    // Origin in the middle of the shape's box, turned and scaled with the object. The parts below
    // are placed from that middle, so a height of -size.y / 2 is the underside.
    const glm::mat4 frame = glm::translate(world, shape.offset);

    if (shape.look == Shape::Look::Shelter) {
        // A shelter with a roof, a glass back, a bench and the stop's sign, standing on the
        // pavement with its open side to the road; the stop's volume glows while it waits.
        const GameObject* stop = o.parent();
        // Kept when there is no parent, or when the parent stands right above or below and gives
        // no direction to normalize.
        glm::vec3 toRoad{1, 0, 0};
        if (stop) {
            const glm::vec3 d = stop->transform().position() - o.transform().position();
            if (glm::length(glm::vec2(d.x, d.z)) > 1e-3f)
                toRoad = glm::normalize(glm::vec3(d.x, 0, d.z));
        }
        // Drops the height to 0, so the heights below count from the ground wherever the object's
        // origin is: (12, 1.5, 40) becomes (12, 0, 40).
        const glm::vec3 base = glm::vec3(world[3]) * glm::vec3(1, 0, 1);
        // Local z towards the road, x along the kerb.
        const glm::mat4 f = groundFrame(base, toRoad);
        const glm::vec3 frameColour{0.25f, 0.35f, 0.55f};
        list.add(MeshId::Box, part(f, {0, 2.65f, 0.1f}, {6.4f, 0.15f, 2.2f}),
                 solid({0.85f, 0.86f, 0.88f}));
        list.add(MeshId::Box, part(f, {0, 1.35f, -0.75f}, {6.0f, 2.4f, 0.08f}),
                 solid({0.45f, 0.60f, 0.70f}));
        // The posts end at 2.6, just inside the roof slab whose underside is at 2.575, so no gap
        // shows.
        for (float x : {-3.0f, 3.0f})
            for (float z : {-0.75f, 0.9f})
                list.add(MeshId::Box, part(f, {x, 1.3f, z}, {0.12f, 2.6f, 0.12f}),
                         solid(frameColour));
        list.add(MeshId::Box, part(f, {0, 0.5f, -0.45f}, {4.0f, 0.1f, 0.5f}),
                 solid({0.55f, 0.38f, 0.22f}));
        list.add(MeshId::Cylinder, part(f, {3.8f, 1.6f, 1.3f}, {0.12f, 3.2f, 0.12f}),
                 solid({0.5f, 0.5f, 0.5f}));
        list.add(MeshId::Box, part(f, {3.8f, 3.1f, 1.3f}, {0.9f, 0.9f, 0.08f}),
                 solid({0.15f, 0.45f, 0.85f}, 0.35f));
        // Reaches to z = 1.35 where the board's face is at 1.34; level faces would flicker against
        // each other.
        list.add(MeshId::Box, part(f, {3.8f, 3.1f, 1.34f}, {0.5f, 0.18f, 0.02f}),
                 solid({1, 1, 1}, 0.5f));
        if (stop) {
            const GameObject* arrow = childLooking(*stop, Shape::Look::StopMarker);
            const BoxCollider* volume = stop->getComponent<BoxCollider>();
            // The glow follows the marker: switching the arrow off, or a parent of it, puts out
            // the volume too.
            if (arrow && arrow->activeInHierarchy() && volume) {
                const glm::mat4 v =
                    glm::translate(stop->transform().localToWorld(), volume->center.value());
                // Rests on the floor of the volume and is 1.5 high whatever the volume's height:
                // for one 4 high the middle is at -2 + 0.75 = -1.25, so it spans -2 to -0.5.
                list.addSeeThrough(MeshId::Box,
                                   part(v, {0, -volume->size.value().y * 0.5f + 0.75f, 0},
                                        {volume->size.value().x, 1.5f, volume->size.value().z}),
                                   {0.25f, 1.0f, 0.45f, 0.22f});
            }
        }
        return;
    }
    if (shape.look == Shape::Look::StopMarker) {
        // The stop's marker: a glowing arrow bobbing and turning above it.
        const glm::vec3 at = glm::vec3(frame[3]) + glm::vec3(0, 0.5f * std::sin(time * 2.5f), 0);
        // Built from the position alone, so the marker's own turn and scale do not reach the
        // arrow. A full turn takes about 4.2 seconds.
        const glm::mat4 f =
            glm::rotate(glm::translate(glm::mat4(1.0f), at), time * 1.5f, {0, 1, 0});
        list.add(MeshId::Box, part(f, {0, 0.6f, 0}, {0.5f, 1.4f, 0.5f}), solid(colour, 0.8f));
        // The half turn about x flips the cone so that its y axis points down at the stop.
        list.add(MeshId::Cone,
                 glm::scale(glm::rotate(glm::translate(f, {0, -0.6f, 0}), 3.14159f, {1, 0, 0}),
                            {1.5f, 1.1f, 1.5f}),
                 solid(colour, 0.8f));
        return;
    }
    if (shape.look == Shape::Look::Destination) {
        // The end of the level: a glowing pad and a tall beam of light seen from afar.
        list.add(MeshId::Box, part(frame, {0, 0, 0}, size), solid(colour, 0.9f));
        // Swings the beam's width between 0.92 and 1.08 of its mean about every 2.1 seconds; at
        // its widest it is 0.86 of the pad, still inside it.
        const float pulse = 1.0f + 0.08f * std::sin(time * 3.0f);
        list.addSeeThrough(
            MeshId::Cylinder,
            part(frame, {0, 20.0f, 0}, {size.x * 0.8f * pulse, 40.0f, size.z * 0.8f * pulse}),
            {0.3f, 1.0f, 0.5f, 0.16f});
        list.addSeeThrough(MeshId::Cylinder,
                           part(frame, {0, 1.5f, 0}, {size.x * 1.1f, 3.0f, size.z * 1.1f}),
                           {0.3f, 1.0f, 0.5f, 0.22f});
        return;
    }
    if (shape.look == Shape::Look::TollBooth) {
        // A toll booth: white walls, a glass band, a flat roof over a wide canopy across the lanes.
        list.add(MeshId::Box, part(frame, {0, -0.3f, 0}, {size.x, size.y - 0.6f, size.z}),
                 solid(colour));
        // Wider than the walls by 0.02 on either side, so the glass shows in front of them.
        list.add(MeshId::Box, part(frame, {0, 0.4f, 0}, {size.x + 0.04f, 0.9f, size.z * 0.8f}),
                 solid({0.25f, 0.40f, 0.55f}));
        list.add(MeshId::Box,
                 part(frame, {0, size.y * 0.5f, 0}, {size.x + 0.6f, 0.3f, size.z + 0.6f}),
                 solid({0.85f, 0.25f, 0.20f}));
        // Reaches from x = -16.5 to 1.5, over the booth at one end and the post at -16 at the
        // other. These are fixed measures: a booth of another size keeps the same canopy.
        list.add(MeshId::Box, part(frame, {-7.5f, 4.2f, 0}, {18.0f, 0.4f, 8.0f}),
                 solid({0.92f, 0.92f, 0.90f}));
        list.add(MeshId::Box, part(frame, {-7.5f, 4.65f, 0}, {18.2f, 0.5f, 8.2f}),
                 solid({0.85f, 0.25f, 0.20f}));
        list.add(MeshId::Box, part(frame, {-16.0f, 1.2f, 0}, {0.5f, 6.0f, 0.5f}),
                 solid({0.6f, 0.6f, 0.6f}));
        return;
    }
    if (shape.look == Shape::Look::Barrier) {
        // A barrier arm in red and white stripes, on a post at its pivot.
        for (int i = 0; i < 6; ++i) {
            // Middles of six equal stripes laid end to end: for an arm 6 long they run from -2.5
            // to 2.5. Even ones are red, so the arm starts red at its -x end.
            const float x = (static_cast<float>(i) + 0.5f) / 6.0f * size.x - size.x * 0.5f;
            list.add(MeshId::Box, part(frame, {x, 0, 0}, {size.x / 6.0f, size.y, size.z}),
                     solid(i % 2 ? glm::vec3(0.95f) : glm::vec3(0.9f, 0.15f, 0.12f)));
        }
        if (const GameObject* pivot = o.parent()) {
            // Only the pivot's position is taken, so the post stays upright on the ground while
            // the arm swings.
            const glm::vec3 p = pivot->transform().position();
            list.add(
                MeshId::Box,
                glm::scale(glm::translate(glm::mat4(1.0f), {p.x, 0.6f, p.z}), {0.5f, 1.2f, 0.5f}),
                solid({0.95f, 0.75f, 0.15f}));
        }
        return;
    }
    if (shape.look == Shape::Look::Pump) {
        list.add(MeshId::Box, part(frame, {0, -size.y * 0.5f + 0.1f, 0}, {3.0f, 0.2f, 2.2f}),
                 solid({0.7f, 0.7f, 0.68f}));
        list.add(MeshId::Box, part(frame, {0, 0.05f, 0}, size), solid(colour));
        list.add(MeshId::Box,
                 part(frame, {0, size.y * 0.5f - 0.3f, 0}, {size.x + 0.05f, 0.5f, size.z + 0.05f}),
                 solid({0.95f, 0.95f, 0.95f}));
        // Its back lies on the pump's -z face and it stands out 0.04 from there.
        list.add(MeshId::Box, part(frame, {0, 0.5f, -size.z * 0.5f - 0.02f}, {0.7f, 0.4f, 0.04f}),
                 solid({0.3f, 0.9f, 0.5f}, 0.7f));
        list.add(MeshId::Cylinder,
                 part(frame, {size.x * 0.5f + 0.1f, 0.0f, 0}, {0.12f, 1.6f, 0.12f}),
                 solid({0.1f, 0.1f, 0.1f}));
        return;
    }
    if (shape.look == Shape::Look::Canopy) {
        list.add(MeshId::Box, part(frame, {0, 0, 0}, size), solid(colour));
        list.add(MeshId::Box, part(frame, {0, 0.1f, 0}, {size.x + 0.2f, 0.8f, size.z + 0.2f}),
                 solid({0.15f, 0.55f, 0.30f}));
        // The height of the canopy's middle above the ground, used to bring the forecourt slab
        // down to it: at 5 the slab's middle is at -4.97 and it spans 0 to 0.06. This counts on an
        // upright, unscaled canopy.
        const float h = glm::vec3(frame[3]).y;
        list.add(MeshId::Box,
                 part(frame, {0, -h + 0.03f, 0}, {size.x + 2.0f, 0.06f, size.z + 2.0f}),
                 solid({0.55f, 0.55f, 0.53f}, material::kAsphalt));
        return;
    }

    const float mat = materialOf(shape.look);
    // A kind that is neither box nor cylinder is drawn as a sphere.
    const MeshId mesh = shape.kind == Shape::Kind::Box        ? MeshId::Box
                        : shape.kind == Shape::Kind::Cylinder ? MeshId::Cylinder
                                                              : MeshId::Sphere;
    list.add(mesh, glm::scale(frame, size), solid(colour, mat));
}

void SceneDrawables::drawBus(const GameObject& o, const Shape& shape, DrawList& list, float dt) {
    const glm::vec3 s = shape.size;
    const glm::vec3 c = shape.colour;
    // The bus's own frame with its origin on the ground under the middle of the body.
    const glm::mat4 f =
        glm::translate(o.transform().localToWorld(), shape.offset - glm::vec3(0, s.y * 0.5f, 0));
    // Returns before the wheels are reached, so a pass that draws the cab leaves their spin alone.
    if (&o == cab_) {
        drawCab(f, s, c, list);
        return;
    }
    const float w = s.x, h = s.y, l = s.z;
    const float wheelRadius = 0.55f;
    const float floor = 0.4f;
    const glm::vec3 glass{0.12f, 0.17f, 0.22f};
    const glm::vec3 roof = glm::mix(c, glm::vec3(1.0f), 0.55f);

    // Body, skirt and roof in the bus's colour; a band of glass; pillars between the windows.
    list.add(MeshId::Box, part(f, {0, floor + h * 0.22f, 0}, {w, h * 0.44f - 0.1f, l}), solid(c));
    // Starts 0.1 below the top of the body, whatever h is, so no slit opens between them. With h =
    // 3 the body spans 0.45 to 1.67, the band 1.57 to 2.59 and the roof 2.59 to 3. Below an h of
    // about 1.14 the roof's height would turn negative.
    const float bandLow = floor + h * 0.44f - 0.15f;
    const float bandHeight = h * 0.34f;
    list.add(MeshId::Box,
             part(f, {0, bandLow + bandHeight * 0.5f, 0}, {w - 0.04f, bandHeight, l - 0.1f}),
             solid(glass));
    // Counts the gaps, so the loop draws one pillar more. A bus 12 long has 5 gaps of 2.34 and 6
    // pillars, from -5.85 to 5.85. At least 2 keeps the division below from meeting 0.
    const int pillars = std::max(2, static_cast<int>(l / 2.1f));
    for (int i = 0; i <= pillars; ++i) {
        const float z =
            -l * 0.5f + 0.15f + (l - 0.3f) * static_cast<float>(i) / static_cast<float>(pillars);
        list.add(MeshId::Box,
                 part(f, {0, bandLow + bandHeight * 0.5f, z}, {w + 0.02f, bandHeight, 0.16f}),
                 solid(c));
    }
    const float roofLow = bandLow + bandHeight;
    list.add(MeshId::Box, part(f, {0, (roofLow + h) * 0.5f, 0}, {w, h - roofLow, l}), solid(roof));
    // Windscreen and rear window.
    list.add(
        MeshId::Box,
        part(f, {0, bandLow + bandHeight * 0.45f, l * 0.5f}, {w * 0.9f, bandHeight * 1.25f, 0.06f}),
        solid(glass * 1.3f));
    list.add(
        MeshId::Box,
        part(f, {0, bandLow + bandHeight * 0.5f, -l * 0.5f}, {w * 0.8f, bandHeight * 0.8f, 0.06f}),
        solid(glass));
    // A stripe along the sides, the route sign, lights.
    list.add(MeshId::Box, part(f, {0, floor + 0.55f, 0}, {w + 0.03f, 0.18f, l * 0.98f}),
             solid(glm::mix(c, glm::vec3(0.1f), 0.6f)));
    // Ends 0.015 in front of the windscreen, which it partly overlaps in height.
    list.add(MeshId::Box, part(f, {0, h - 0.35f, l * 0.5f + 0.02f}, {w * 0.6f, 0.3f, 0.05f}),
             solid({1.0f, 0.65f, 0.1f}, 0.9f));
    for (float x : {-1.0f, 1.0f}) {
        list.add(MeshId::Box,
                 part(f, {x * (w * 0.5f - 0.35f), floor + 0.45f, l * 0.5f + 0.02f},
                      {0.4f, 0.22f, 0.05f}),
                 solid({1.0f, 0.97f, 0.8f}, material::kLamp + 0.9f));
        list.add(
            MeshId::Box,
            part(f, {x * (w * 0.5f - 0.3f), floor + 0.7f, -l * 0.5f - 0.02f}, {0.3f, 0.4f, 0.05f}),
            solid({0.9f, 0.1f, 0.1f}, material::kLamp + 0.7f));
    }
    // Spans 0.1 to 0.5 above the ground, its top hidden in the body, which starts at 0.45.
    list.add(MeshId::Box, part(f, {0, floor * 0.5f + 0.1f, 0}, {w * 0.8f, floor, l * 0.9f}),
             solid({0.12f, 0.12f, 0.12f}));

    // Wheels: they roll with the bus's speed and the front pair steers.
    const VehicleController* vehicle = o.getComponent<VehicleController>();
    // Spin is kept by the object's address and made on first use. A bus without a vehicle keeps
    // the angle it has, with the front wheels straight.
    Wheels& state = wheels_[&o];
    float steer = 0.0f;
    if (vehicle) {
        // Rolling without slipping: distance over radius. At a speed of 11 and dt 0.02 that is
        // 0.22 / 0.55 = 0.4 radians, and reversing turns it back.
        state.spin += vehicle->forwardSpeed() * dt / wheelRadius;
        steer = vehicle->steering() * vehicle->maxSteerAngle * kDegrees;
    }
    const float frontZ = l * 0.5f - 1.9f;
    const float rearZ = -l * 0.5f + 2.3f;
    for (float z : {frontZ, rearZ})
        for (float side : {-1.0f, 1.0f}) {
            glm::mat4 wheel = glm::translate(f, {side * (w * 0.5f - 0.12f), wheelRadius, z});
            // A positive turn about y takes +z towards +x: a steer to the right.
            if (z == frontZ) wheel = glm::rotate(wheel, steer, {0, 1, 0});
            // Comes after the steer because glm multiplies on the right: the wheel then rolls
            // about its steered axle, where the other order would make it wobble. A positive turn
            // carries the top forward.
            wheel = glm::rotate(wheel, state.spin, {1, 0, 0});
            // The cylinder stands along y; a quarter turn about z lays it along the axle. The
            // spokes are boxes measured in the wheel's frame and do without it.
            const glm::mat4 axle = glm::rotate(wheel, 1.5707963f, {0, 0, 1});
            list.add(MeshId::Cylinder,
                     glm::scale(axle, {wheelRadius * 2.0f, 0.42f, wheelRadius * 2.0f}),
                     solid({0.07f, 0.07f, 0.08f}));
            // Slightly longer than the tyre, 0.45 against 0.42, so the hub shows on both sides;
            // the spokes at 0.47 stand out beyond it.
            list.add(MeshId::Cylinder,
                     glm::scale(axle, {wheelRadius * 1.1f, 0.45f, wheelRadius * 1.1f}),
                     solid({0.7f, 0.7f, 0.72f}));
            // Two spokes across the hub, so the turning shows.
            list.add(MeshId::Box, part(wheel, {0, 0, 0}, {0.47f, 0.14f, wheelRadius * 1.6f}),
                     solid({0.35f, 0.35f, 0.38f}));
            list.add(MeshId::Box, part(wheel, {0, 0, 0}, {0.47f, wheelRadius * 1.6f, 0.14f}),
                     solid({0.35f, 0.35f, 0.38f}));
        }
}

// The cab as the driver sees it: the dashboard under the windscreen with the steering wheel, the
// pillars and the roof's edge framing the glass, the walls below the side windows. The eye sits
// where the driving camera's seat is, outside every part.
void SceneDrawables::drawCab(const glm::mat4& f, const glm::vec3& s, const glm::vec3& c,
                             DrawList& list) {
    const float w = s.x, h = s.y, l = s.z;
    // Used as a point in f, whose origin is on the ground, so the heights derived from it count
    // from there.
    const glm::vec3 eye = FollowCamera::cabSeat(s);
    const glm::vec3 trim = glm::mix(c, glm::vec3(0.15f), 0.5f);
    const float front = l * 0.5f;
    const float dashTop = eye.y - 0.32f;
    // Fills the height from 0.4 to dashTop: with the eye at 2.2 the top is at 1.88, the middle at
    // 1.14 and the height 1.48. The side walls below use the same two limits, so their edges line
    // up.
    list.add(MeshId::Box,
             part(f, {0, dashTop * 0.5f + 0.2f, front - 0.35f}, {w, dashTop - 0.4f, 0.5f}),
             solid({0.16f, 0.16f, 0.18f}));
    list.add(MeshId::Box, part(f, {0, h - 0.15f, front - 0.4f}, {w, 0.3f, 0.8f}), solid(trim));
    for (float side : {-1.0f, 1.0f}) {
        list.add(MeshId::Box,
                 part(f, {side * (w * 0.5f - 0.1f), (dashTop + h) * 0.5f, front - 0.15f},
                      {0.12f, h - dashTop, 0.12f}),
                 solid(trim));
        list.add(MeshId::Box,
                 part(f, {side * (w * 0.5f - 0.05f), (dashTop + 0.4f) * 0.5f, 0.0f},
                      {0.1f, dashTop - 0.4f, l - 0.2f}),
                 solid(c));
    }
    // The wheel leans towards the driver.
    const glm::mat4 wheel =
        glm::rotate(glm::translate(f, {eye.x, dashTop - 0.12f, eye.z + 0.5f}), -0.9f, {1, 0, 0});
    // The disc faces along y, which the turn of -0.9 radians, about 52 degrees, tips back towards
    // -z, where the seat is.
    list.add(MeshId::Cylinder, glm::scale(wheel, {0.42f, 0.04f, 0.42f}), solid({0.1f, 0.1f, 0.1f}));
}

void SceneDrawables::drawFigure(const GameObject& o, const Shape& shape, DrawList& list,
                                float time) {
    const glm::mat4 world = o.transform().localToWorld();
    glm::vec3 centre = glm::vec3(world * glm::vec4(shape.offset, 1.0f));
    const float height = shape.size.y;
    // Figures stand on the ground: one whose cylinder was placed centred on its feet is lifted.
    float feet = centre.y - height * 0.5f;
    // A 1.7 tall figure centred at height 0 has its feet at -0.85 and is set on 0. One a full
    // height or more below the ground is left there.
    if (feet < 0.0f && feet > -height) feet = 0.0f;
    const glm::mat4 f = groundFrame({centre.x, feet, centre.z}, o.transform().forward());
    // The body's measures are for a height of 1.7 and shrink or grow together: a figure 1.02 tall
    // gets 0.6.
    const float k = height / 1.7f;
    const Animator* animator = o.getComponent<Animator>();
    // Without an animator the figure stands still.
    const bool walking = animator && animator->getBool("isWalking");
    const bool waving = shape.look == Shape::Look::WavingPassenger;
    // Shifts each figure's step by an amount from its address, so that a crowd does not march in
    // time. It stays the same while the object lives and needs no stored state.
    const float phase = static_cast<float>(reinterpret_cast<std::uintptr_t>(&o) % 97) * 0.3f;
    const float swing = walking ? std::sin(time * 9.0f + phase) * 0.6f : 0.0f;
    const glm::vec3 trousers{0.20f, 0.22f, 0.30f};
    const glm::vec3 skin{0.85f, 0.68f, 0.55f};
    for (float side : {-1.0f, 1.0f}) {
        // Turning about the hip, not the leg's middle, keeps the top of the leg in place. The
        // opposite signs of side send one leg forward as the other goes back.
        glm::mat4 hip = glm::rotate(glm::translate(f, {side * 0.11f * k, 0.82f * k, 0}),
                                    side * swing, {1, 0, 0});
        list.add(MeshId::Box, part(hip, {0, -0.4f * k, 0}, {0.15f * k, 0.82f * k, 0.18f * k}),
                 solid(trousers));
        // Each arm swings against the leg on its own side.
        float armSwing = -side * swing;
        // The arm on the +x side waves instead, between 2.2 and 3.0 radians from hanging, where
        // about 3.14 would be straight up.
        if (waving && side > 0) armSwing = 2.6f + 0.4f * std::sin(time * 8.0f + phase);
        glm::mat4 shoulder =
            glm::rotate(glm::translate(f, {side * 0.29f * k, 1.38f * k, 0}), armSwing, {1, 0, 0});
        list.add(MeshId::Box, part(shoulder, {0, -0.3f * k, 0}, {0.11f * k, 0.62f * k, 0.12f * k}),
                 solid(shape.colour * 0.9f));
    }
    // Spans 0.81 to 1.43 times k, overlapping the hips at 0.82 and the head's underside at 1.41,
    // so the parts join without gaps.
    list.add(MeshId::Box, part(f, {0, 1.12f * k, 0}, {0.44f * k, 0.62f * k, 0.26f * k}),
             solid(shape.colour));
    list.add(MeshId::Sphere, part(f, {0, 1.56f * k, 0}, {0.28f * k, 0.30f * k, 0.28f * k}),
             solid(skin));
}

}  // namespace corvel::window
