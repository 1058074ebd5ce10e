/*
 * Builds each walking person from boxes and spheres and adds them to the frame's DrawList.
 * beginFrame advances the frame counter, which has to happen before the frame's draw calls, since
 * draw uses it to tell a figure's first view from a repeated one. Between frames the Gait kept per
 * object carries the last position, the leg phase and the eased pace, from which draw derives the
 * pose.
 */
#include "window/PedestrianFigures.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "window/ModelMath.h"

namespace corvel::window {

namespace {

const glm::vec3 kTrousers[] = {{0.20f, 0.22f, 0.30f}, {0.12f, 0.12f, 0.14f}, {0.35f, 0.30f, 0.22f},
                               {0.28f, 0.38f, 0.58f}, {0.45f, 0.45f, 0.48f}, {0.55f, 0.48f, 0.36f}};
const glm::vec3 kSkin[] = {
    {0.92f, 0.76f, 0.64f}, {0.80f, 0.62f, 0.48f}, {0.60f, 0.42f, 0.30f}, {0.40f, 0.27f, 0.18f}};
const glm::vec3 kHair[] = {{0.10f, 0.08f, 0.06f},
                           {0.35f, 0.22f, 0.12f},
                           {0.75f, 0.62f, 0.35f},
                           {0.55f, 0.55f, 0.55f},
                           {0.22f, 0.14f, 0.10f}};

template <std::size_t N>
const glm::vec3& pick(const glm::vec3 (&from)[N], unsigned key) {
    return from[key % N];
}

}  // namespace

void PedestrianFigures::beginFrame() {
    ++frame_;
    if (frame_ % 120 != 0) return;
    // The sweep runs every 120 frames and drops gaits unseen for more than 60. The keys are
    // compared but never dereferenced, so an entry may outlive its object until then.
    for (auto it = gaits_.begin(); it != gaits_.end();)
        it = frame_ - it->second.seen > 60 ? gaits_.erase(it) : std::next(it);
}

void PedestrianFigures::draw(const GameObject& o, const Shape& shape, DrawList& list, float dt) {
    const glm::mat4 world = o.transform().localToWorld();
    const glm::vec3 feet = glm::vec3(world[3]);
    const float height = std::max(shape.size.y, 0.5f);
    if (!list.visible(feet + glm::vec3(0.0f, 0.5f * height, 0.0f), height)) return;

    // How far it walked since the last frame swings its legs: a stride of about 1.4 m.
    auto [it, fresh] = gaits_.try_emplace(&o);
    Gait& gait = it->second;
    // Without this a new figure would seem to have walked here from the world's origin.
    if (fresh) gait.last = feet;
    // A second view of the same frame (a mirror) shows the gait as it is.
    const bool newFrame = gait.seen != frame_;
    const float moved = glm::length(glm::vec2(feet.x - gait.last.x, feet.z - gait.last.z));
    gait.last = feet;
    gait.seen = frame_;
    // A jump of 5 m or more is a relocation and not a step, so it moves neither phase nor pace.
    // With dt at zero the pose holds still, and the division below is avoided.
    if (newFrame && dt > 0.0f && moved < 5.0f) {
        gait.phase += moved * (2.0f * 3.14159265f / 1.4f);
        const float pace = moved / dt;
        // At 60 frames a second the pace closes about 13% of the gap each frame; from dt = 0.125 s
        // on it takes the new pace at once, never overshooting.
        gait.pace += (pace - gait.pace) * std::min(1.0f, dt * 8.0f);
    }
    const float stride = std::clamp(gait.pace / 1.3f, 0.0f, 1.0f);
    const float swing = std::sin(gait.phase) * 0.55f * stride;
    // The body is highest when the legs pass each other (phase 0, swing 0) and lowest when they
    // are furthest apart.
    const float bob = std::fabs(std::cos(gait.phase)) * 0.03f * stride;

    // The frame on the ground, facing where the object faces.
    glm::vec3 z = glm::vec3(world[2]);
    z.y = 0.0f;
    // An object facing straight up or down has no direction on the ground, and normalising it
    // would give NaN; it faces +z instead.
    z = glm::length(z) < 1e-4f ? glm::vec3(0, 0, 1) : glm::normalize(z);
    const glm::vec3 x{z.z, 0.0f, -z.x};
    glm::mat4 f(1.0f);
    f[0] = glm::vec4(x, 0.0f);
    f[2] = glm::vec4(z, 0.0f);
    f[3] = glm::vec4(feet.x, std::max(feet.y, 0.0f) + bob, feet.z, 1.0f);

    const float k = height / 1.7f;
    // The same height gives the same clothes every frame. A height of 1.75 gives key 1750:
    // trousers 1750 % 6 = 4, skin 250 % 4 = 2, hair 583 % 5 = 3.
    const unsigned key = static_cast<unsigned>(height * 1000.0f);
    const glm::vec3& trousers = pick(kTrousers, key);
    const glm::vec3& skin = pick(kSkin, key / 7u);
    const glm::vec3& hair = pick(kHair, key / 3u);
    const glm::vec3 top = shape.colour;
    for (float side : {-1.0f, 1.0f}) {
        // Each limb turns about its upper joint, so its parts hang at negative y. The legs swing
        // opposite ways, and each arm swings against the leg on its side.
        const glm::mat4 hip = glm::rotate(glm::translate(f, {side * 0.10f * k, 0.82f * k, 0}),
                                          side * swing, {1, 0, 0});
        list.add(MeshId::Box, part(hip, {0, -0.40f * k, 0}, {0.15f * k, 0.82f * k, 0.18f * k}),
                 plain(trousers));
        list.add(MeshId::Box,
                 part(hip, {0, -0.80f * k, 0.04f * k}, {0.14f * k, 0.07f * k, 0.26f * k}),
                 plain({0.10f, 0.09f, 0.09f}));
        const glm::mat4 shoulder = glm::rotate(glm::translate(f, {side * 0.28f * k, 1.38f * k, 0}),
                                               -side * swing * 0.8f, {1, 0, 0});
        list.add(MeshId::Box, part(shoulder, {0, -0.26f * k, 0}, {0.11f * k, 0.52f * k, 0.12f * k}),
                 plain(top * 0.88f));
        list.add(MeshId::Box, part(shoulder, {0, -0.57f * k, 0}, {0.09f * k, 0.12f * k, 0.10f * k}),
                 plain(skin));
    }
    list.add(MeshId::Box, part(f, {0, 1.12f * k, 0}, {0.42f * k, 0.60f * k, 0.25f * k}),
             plain(top));
    list.add(MeshId::Sphere, part(f, {0, 1.56f * k, 0}, {0.27f * k, 0.30f * k, 0.27f * k}),
             plain(skin));
    list.add(MeshId::Sphere, part(f, {0, 1.64f * k, -0.02f * k}, {0.29f * k, 0.18f * k, 0.29f * k}),
             plain(hair));
}

}  // namespace corvel::window
