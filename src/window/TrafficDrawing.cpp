#include "window/TrafficDrawing.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "window/ModelMath.h"

namespace corvel::window {

namespace {

glm::vec4 glowing(const glm::vec3& colour, float share = 1.0f) {
    return {colour, material::kGlow * share};
}

// A car in its own frame, origin on the ground under its middle, z forward.
void drawCar(const glm::mat4& f, const glm::vec3& size, const glm::vec3& colour, DrawList& list) {
    const float w = size.x, h = size.y, l = size.z;
    const bool van = h > 1.8f;
    const float wheel = 0.34f;
    const float sill = 0.28f;
    const float waist = van ? h * 0.55f : h * 0.58f;  // top of the body
    const glm::vec3 glass{0.10f, 0.13f, 0.17f};
    const glm::vec3 dark{0.05f, 0.05f, 0.05f};
    // The lower body.
    list.add(MeshId::Box, part(f, {0, (sill + waist) * 0.5f, 0}, {w, waist - sill, l}),
             plain(colour));
    // The cabin: glass all round, roofed in the body's colour; a van's runs almost its length.
    const float cabinLength = van ? l * 0.78f : l * 0.5f;
    const float cabinBack = van ? -l * 0.5f + 0.1f : -l * 0.28f;
    const float cabinTop = h;
    const float cabinCentre = cabinBack + cabinLength * 0.5f;
    list.add(MeshId::Box,
             part(f, {0, (waist + cabinTop - 0.06f) * 0.5f, cabinCentre},
                  {w - 0.12f, cabinTop - waist - 0.06f, cabinLength}),
             plain(glass));
    list.add(MeshId::Box,
             part(f, {0, cabinTop - 0.04f, cabinCentre}, {w - 0.1f, 0.08f, cabinLength}),
             plain(colour * 0.92f));
    // Wheels and bumpers.
    for (float x : {-w * 0.5f + 0.02f, w * 0.5f - 0.02f})
        for (float z : {l * 0.32f, -l * 0.32f}) {
            const glm::mat4 axle =
                glm::rotate(glm::translate(f, {x, wheel, z}), glm::radians(90.0f), {0, 0, 1});
            list.add(MeshId::Cylinder, glm::scale(axle, {wheel * 2.0f, 0.22f, wheel * 2.0f}),
                     plain(dark));
        }
    for (float z : {l * 0.5f, -l * 0.5f})
        list.add(MeshId::Box, part(f, {0, sill + 0.1f, z}, {w + 0.04f, 0.2f, 0.08f}),
                 plain({0.2f, 0.2f, 0.21f}));
    // Head lamps white at the front, tail lamps dim red at the back.
    for (float x : {-w * 0.34f, w * 0.34f}) {
        list.add(MeshId::Box, part(f, {x, waist - 0.15f, l * 0.5f + 0.01f}, {0.34f, 0.12f, 0.04f}),
                 glowing({0.95f, 0.95f, 0.85f}, 0.6f));
        list.add(MeshId::Box, part(f, {x, waist - 0.12f, -l * 0.5f - 0.01f}, {0.3f, 0.12f, 0.04f}),
                 glowing({0.55f, 0.04f, 0.03f}, 0.5f));
    }
}

// A signal pole and its head, in the pole's own frame (origin at its foot, z towards the traffic
// it faces); the head's three lamps are drawn by their own shapes.
void drawSignalHead(const glm::mat4& f, float height, const glm::vec3& colour, DrawList& list) {
    list.add(MeshId::Cylinder, part(f, {0, height * 0.5f, 0}, {0.14f, height, 0.14f}),
             plain(colour));
    const float headHeight = 1.15f;
    const glm::vec3 centre{0, height - 0.35f - 0.36f, 0.02f};
    list.add(MeshId::Box, part(f, centre, {0.42f, headHeight, 0.32f}), plain(colour * 0.7f));
    // A back plate, so the head reads against the sky.
    list.add(MeshId::Box,
             part(f, centre - glm::vec3(0, 0, 0.18f), {0.62f, headHeight + 0.2f, 0.03f}),
             plain({0.05f, 0.05f, 0.05f}));
}

}  // namespace

bool drawTrafficShape(const GameObject& o, const Shape& shape, DrawList& list) {
    const glm::mat4 world = o.transform().localToWorld();
    switch (shape.look) {
        case Shape::Look::Car:
            drawCar(world, shape.size, shape.colour, list);
            return true;
        case Shape::Look::CarLamp:
            list.add(MeshId::Box, part(world, shape.offset, shape.size), glowing(shape.colour));
            return true;
        case Shape::Look::SignalHead:
            drawSignalHead(world, shape.size.y, shape.colour, list);
            return true;
        case Shape::Look::SignalLamp: {
            // A lens facing the traffic: a short cylinder on its side.
            const glm::mat4 lens =
                glm::rotate(glm::translate(world, shape.offset), glm::radians(90.0f), {1, 0, 0});
            list.add(MeshId::Cylinder, glm::scale(lens, shape.size), glowing(shape.colour));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace corvel::window
