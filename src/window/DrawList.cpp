/*
 * Takes a frame's instances in, drops those out of view, too far or too small, and files the rest
 * in one list per surface and mesh, round solids of small apparent size under cheaper meshes. Call
 * begin first in each frame: it empties the lists and sets the eye, planes and draw distance that
 * every later test measures against. The add calls follow, and sortForDrawing comes last, since
 * anything added after it would sit unsorted at the end of its list.
 */
#include "window/DrawList.h"

#include <algorithm>
#include <cmath>

namespace corvel::window {

Surface surfaceOf(float material) {
    // Each surface owns a band two wide, so a full glow of 1 stays inside it: 4.6 and 5.0 both
    // give 2, a facade. Lamps (8 and up) give 4 and fall through to Plain.
    const float kind = std::floor(material / 2.0f);
    if (kind == 1.0f) return Surface::Grass;
    if (kind == 2.0f) return Surface::Facade;
    if (kind == 3.0f) return Surface::Asphalt;
    return Surface::Plain;
}

Frustum::Frustum(const glm::mat4& m) {
    // Rows of the matrix give the planes (Gribb and Hartmann): left, right, bottom, top, near, far.
    const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    // glm indexes by column first, so a row takes one element from each of the four columns.
    const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    // With unit normals the plane test yields a distance in metres, which mayContain can compare
    // with a radius.
    for (glm::vec4& p : planes_) p /= glm::length(glm::vec3(p));
}

// Errs towards keeping: a sphere just outside a corner of the volume may pass, as no single plane
// has it wholly outside.
bool Frustum::mayContain(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

void DrawList::begin(const glm::mat4& viewProjection, const glm::vec3& eye, float farDistance,
                     float fogDensity) {
    frustum_ = Frustum(viewProjection);
    eye_ = eye;
    farDistance_ = farDistance;
    // exp(-x^2) < 1/256 from x = sqrt(ln 256) on.
    if (fogDensity > 0.0f) farDistance_ = std::min(farDistance_, 2.3548f / fogDensity);
    for (auto& surface : solids_)
        for (auto& list : surface) list.clear();
    for (auto& list : seeThrough_) list.clear();
    kept_ = 0;
    culled_ = 0;
}

bool DrawList::visible(const glm::vec3& centre, float radius) const {
    const float distance = glm::length(centre - eye_);
    // Measured to the sphere's nearest point: with a limit of 200 m, a radius of 10 m at 205 m
    // still passes.
    if (distance - radius > farDistance_) return false;
    // Things smaller than about a pixel at their distance are left out.
    if (radius < distance * 0.0015f) return false;
    return frustum_.mayContain(centre, radius);
}

float DrawList::keep(const glm::mat4& model) {
    // The unit solids fit in a sphere of radius 0.5 * sqrt(3) before scaling; the scaled axes
    // bound the scaled one.
    const float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                          glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                          glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
    const glm::vec3 centre(model[3]);
    // The floor on the distance avoids dividing by zero when the eye is at the centre; the large
    // result then keeps the full mesh.
    if (visible(centre, radius)) return radius / std::max(glm::length(centre - eye_), 1e-3f);
    ++culled_;
    return -1.0f;
}

namespace {

bool standsUpright(const glm::mat4& model) {
    const glm::vec3 up(model[1]);
    // Compares squared cosines, allowing a tilt of about 2.5 degrees. Squaring loses the sign, so
    // the first test is what rejects a solid standing on its head.
    return up.y > 0.0f && up.y * up.y >= 0.998f * glm::dot(up, up);
}

// The stand-in's matrix for an upright round solid: as wide as the solid's widest side, as high
// as the solid, turned about the vertical to face the eye and brought forward by `forward` of its
// width, so that what stands inside the solid (a trunk in a crown) stays hidden behind it.
glm::mat4 facing(const glm::mat4& model, const glm::vec3& eye, float forward) {
    const glm::vec3 centre(model[3]);
    const float width = std::sqrt(std::max(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                           glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))));
    glm::vec3 toEye(eye.x - centre.x, 0.0f, eye.z - centre.z);
    const float away = glm::length(toEye);
    // From straight above or below there is no horizontal direction to normalise, so a fixed one
    // is used.
    toEye = away > 1e-4f ? toEye / away : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 side = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), toEye);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(side * width, 0.0f);
    m[1] = model[1];
    m[2] = glm::vec4(toEye * width, 0.0f);
    m[3] = glm::vec4(centre + toEye * (width * forward), 1.0f);
    return m;
}

}  // namespace

bool DrawList::add(MeshId mesh, const glm::mat4& model, const glm::vec4& colour) {
    const float size = keep(model);
    if (size < 0.0f) return false;
    glm::mat4 drawn = model;
    if (size < kCoarseBelow) {
        const bool round =
            mesh == MeshId::Cylinder || mesh == MeshId::Sphere || mesh == MeshId::Cone;
        if (round && standsUpright(model)) {
            if (mesh == MeshId::Cylinder) {
                const float thin =
                    std::sqrt(std::min(glm::dot(model[0], model[0]), glm::dot(model[2], model[2])));
                if (thin < kThinBelow * glm::length(glm::vec3(model[3]) - eye_)) {
                    // keep let this one through without counting it, so it is counted here; each
                    // add thus raises exactly one of the two counts.
                    ++culled_;
                    return false;
                }
            }
            // Read before mesh is overwritten below. A crown sphere 4 m wide moves 1.2 m towards
            // the eye.
            const float forward = mesh == MeshId::Sphere ? 0.3f
                                  : mesh == MeshId::Cone ? 0.25f
                                                         : 0.0f;
            drawn = facing(model, eye_, forward);
            mesh = mesh == MeshId::Sphere
                       ? (size < kFarBelow ? MeshId::FarSphereImpostor : MeshId::SphereImpostor)
                   : mesh == MeshId::Cone ? MeshId::ConeImpostor
                                          : MeshId::CylinderImpostor;
        } else if (mesh == MeshId::Cylinder) {
            mesh = MeshId::CoarseCylinder;
        } else if (mesh == MeshId::Sphere) {
            // A tilted cone matches no branch and keeps its full mesh, as a box does.
            mesh = MeshId::CoarseSphere;
        }
    }
    ++kept_;
    solids_[static_cast<std::size_t>(surfaceOf(colour.a))][static_cast<std::size_t>(mesh)]
        .push_back({drawn, colour});
    return true;
}

bool DrawList::addSeeThrough(MeshId mesh, const glm::mat4& model, const glm::vec4& colour) {
    if (keep(model) < 0.0f) return false;
    seeThrough_[static_cast<std::size_t>(mesh)].push_back({model, colour});
    return true;
}

void DrawList::sortForDrawing() {
    const glm::vec3 eye = eye_;
    auto distance = [eye](const Instance& i) {
        const glm::vec3 d = glm::vec3(i.model[3]) - eye;
        return glm::dot(d, d);
    };
    auto nearFirst = [&](const Instance& a, const Instance& b) {
        return distance(a) < distance(b);
    };
    for (auto& surface : solids_)
        for (auto& list : surface) std::sort(list.begin(), list.end(), nearFirst);
    // Swapping the arguments reverses the order; it holds within one mesh's list, not across
    // meshes.
    for (auto& list : seeThrough_)
        std::sort(list.begin(), list.end(),
                  [&](const Instance& a, const Instance& b) { return nearFirst(b, a); });
}

}  // namespace corvel::window
