/*
 * Builds triangle meshes centred on the origin and one unit across, so that a model matrix alone
 * can size and place them. Positions and normals go in side by side, and the indices count from
 * the vertices already present, which lets faces be appended one after another. Triangles run
 * counter-clockwise seen from the side their normals point to, except in the mirrored box, whose
 * winding is swapped to suit a frame that facingTheEye reports as mirrored.
 */
#include "window/Meshes.h"

#include <cmath>
#include <utility>

namespace corvel::window {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// Give the corners counter-clockwise as seen from the side n points to; they become the triangles
// a b c and a c d. Corners are not shared between quads, because each face needs its own flat
// normal: a whole box takes 24 vertices, not 8.
void quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto base = static_cast<unsigned>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{a, n}, {b, n}, {c, n}, {d, n}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

MeshData unitBox() {
    MeshData m;
    const float h = 0.5f;
    quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    return m;
}

MeshData boxFacesTowardPlus(bool mirrored) {
    MeshData m;
    const float h = 0.5f;
    quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
    // Swapping two corners turns a triangle over, 0 1 2 becoming 0 2 1. A mirrored frame turns it
    // over once more, so the faces end up front side out.
    if (mirrored)
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    return m;
}

// The fourth column is the box's centre. Negating an axis maps the box onto itself because it is
// symmetric about that centre, so this suits no mesh without that symmetry.
bool facingTheEye(glm::mat4& model, const glm::vec3& eye) {
    const glm::vec3 toEye = eye - glm::vec3(model[3]);
    for (int axis = 0; axis < 3; ++axis)
        if (glm::dot(toEye, glm::vec3(model[axis])) < 0.0f) model[axis] = -model[axis];
    // Tests the final frame, not the flips made here: from an unmirrored frame one or three flips
    // give true and two give false, while a frame that came in mirrored gives the opposite.
    return glm::determinant(glm::mat3(model)) < 0.0f;
}

MeshData unitCylinder(int sides) {
    MeshData m;
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const glm::vec3 p0{std::sin(a0) * 0.5f, 0.0f, std::cos(a0) * 0.5f};
        const glm::vec3 p1{std::sin(a1) * 0.5f, 0.0f, std::cos(a1) * 0.5f};
        const auto base = static_cast<unsigned>(m.vertices.size());
        // The side normals follow the angle, not the flat facet, so neighbouring sides agree along
        // their shared edge and shade as one round surface.
        const glm::vec3 n0 = glm::normalize(p0);
        const glm::vec3 n1 = glm::normalize(p1);
        m.vertices.insert(m.vertices.end(), {{p0 + glm::vec3(0, -0.5f, 0), n0},
                                             {p1 + glm::vec3(0, -0.5f, 0), n1},
                                             {p1 + glm::vec3(0, 0.5f, 0), n1},
                                             {p0 + glm::vec3(0, 0.5f, 0), n0}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // The caps, as fans around their centres.
        const auto cap = static_cast<unsigned>(m.vertices.size());
        // The caps repeat the rim points with vertical normals, which keeps the edge sharp. The
        // lower cap takes p1 before p0 so that it faces down.
        m.vertices.insert(m.vertices.end(), {{{0, 0.5f, 0}, {0, 1, 0}},
                                             {p0 + glm::vec3(0, 0.5f, 0), {0, 1, 0}},
                                             {p1 + glm::vec3(0, 0.5f, 0), {0, 1, 0}},
                                             {{0, -0.5f, 0}, {0, -1, 0}},
                                             {p1 + glm::vec3(0, -0.5f, 0), {0, -1, 0}},
                                             {p0 + glm::vec3(0, -0.5f, 0), {0, -1, 0}}});
        m.indices.insert(m.indices.end(), {cap, cap + 1, cap + 2, cap + 3, cap + 4, cap + 5});
    }
    return m;
}

MeshData unitSphere(int slices, int stacks) {
    MeshData m;
    // Both loops run one step past the count: the last column repeats the first at the full turn,
    // so no index has to wrap, and the rows include both poles. Both counts are divisors and must
    // be above zero.
    for (int s = 0; s <= stacks; ++s) {
        const float v = static_cast<float>(s) / static_cast<float>(stacks);
        const float phi = v * 3.14159265f;
        for (int i = 0; i <= slices; ++i) {
            const float theta = kTwoPi * static_cast<float>(i) / static_cast<float>(slices);
            const glm::vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi),
                              std::sin(phi) * std::cos(theta)};
            m.vertices.push_back({n * 0.5f, n});
        }
    }
    const auto row = static_cast<unsigned>(slices + 1);
    for (unsigned s = 0; s < static_cast<unsigned>(stacks); ++s)
        for (unsigned i = 0; i < static_cast<unsigned>(slices); ++i) {
            // b lies directly below a, one row on. With 8 slices a row holds 9 vertices, so s = 1
            // and i = 2 give a = 11 and b = 20. At the poles one of the two triangles shrinks to
            // nothing, as a whole row meets in one point.
            const unsigned a = s * row + i;
            const unsigned b = a + row;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

MeshData unitCone(int sides) {
    MeshData m;
    // The normal (sin, 0.5, cos) is at right angles to the slant (-0.5 sin, 1, -0.5 cos): the
    // products sum to -0.5 + 0.5 = 0.
    const float slope = 0.5f;  // radius 0.5 over height 1
    for (int i = 0; i < sides; ++i) {
        const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const glm::vec3 p0{std::sin(a0) * 0.5f, -0.5f, std::cos(a0) * 0.5f};
        const glm::vec3 p1{std::sin(a1) * 0.5f, -0.5f, std::cos(a1) * 0.5f};
        const float am = (a0 + a1) * 0.5f;
        // The tip has no single normal, so each side gets its own tip vertex, with the normal of
        // the side's middle angle.
        const glm::vec3 n = glm::normalize(glm::vec3(std::sin(am), slope, std::cos(am)));
        const auto base = static_cast<unsigned>(m.vertices.size());
        m.vertices.insert(m.vertices.end(),
                          {{p0, glm::normalize(glm::vec3(std::sin(a0), slope, std::cos(a0)))},
                           {p1, glm::normalize(glm::vec3(std::sin(a1), slope, std::cos(a1)))},
                           {{0, 0.5f, 0}, n},
                           {{0, -0.5f, 0}, {0, -1, 0}},
                           {p1, {0, -1, 0}},
                           {p0, {0, -1, 0}}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    return m;
}

MeshData sphereImpostor(int sides) {
    MeshData m;
    m.vertices.push_back({{0, 0, 0}, {0, 0, 1}});
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
        const glm::vec3 rim{std::cos(a), std::sin(a), 0.0f};
        m.vertices.push_back({rim * 0.5f, rim});
    }
    for (int i = 0; i < sides; ++i) {
        // Rim point i sits at index i + 1, after the centre. The remainder closes the fan: with 8
        // sides, i = 7 gives next = 1.
        const auto next = static_cast<unsigned>((i + 1) % sides + 1);
        m.indices.insert(m.indices.end(), {0u, static_cast<unsigned>(i + 1), next});
    }
    return m;
}

MeshData coneImpostor() {
    const float slope = 0.5f;  // as unitCone
    const glm::vec3 front = glm::normalize(glm::vec3(0.0f, slope, 1.0f));
    MeshData m;
    m.vertices = {{{-0.5f, -0.5f, 0}, glm::normalize(glm::vec3(-1.0f, slope, 0.0f))},
                  {{0.0f, -0.5f, 0}, front},
                  {{0.5f, -0.5f, 0}, glm::normalize(glm::vec3(1.0f, slope, 0.0f))},
                  {{0.0f, 0.5f, 0}, front}};
    // The middle column splits the triangle in two, so the normal can turn from left through front
    // to right across the width.
    m.indices = {0, 1, 3, 1, 2, 3};
    return m;
}

MeshData cylinderImpostor() {
    MeshData m;
    const glm::vec3 normals[] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    for (int column = 0; column < 3; ++column) {
        const float x = -0.5f + 0.5f * static_cast<float>(column);
        m.vertices.push_back({{x, -0.5f, 0}, normals[column]});
        m.vertices.push_back({{x, 0.5f, 0}, normals[column]});
    }
    for (unsigned column = 0; column < 2; ++column) {
        // Each column stores its bottom point, then its top one, so column 1 starts at b = 2 and
        // joins 2 4 5 and 2 5 3.
        const unsigned b = column * 2;
        m.indices.insert(m.indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
    }
    return m;
}

}  // namespace corvel::window
