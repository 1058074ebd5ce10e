#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "window/Meshes.h"

namespace corvel::window {
namespace {

// The flat stand-ins face +z: every triangle winds counter-clockwise seen from there (as the
// solids' outsides do, so that culling keeps them), their outline spans the unit solid's side
// view, and their normals are of unit length and never turned away from the viewer.
TEST(Meshes, StandInsFaceForwardWithTheOutlineAndLightOfTheirSolid) {
    struct Case {
        const char* name;
        std::function<MeshData()> make;
        std::size_t triangles;
        float area;  // of the side view of the unit solid
    };
    const Case cases[] = {
        {"sphere", [] { return sphereImpostor(16); }, 16, 3.14159265f * 0.25f},
        {"cone", [] { return coneImpostor(); }, 2, 0.5f},
        {"cylinder", [] { return cylinderImpostor(); }, 4, 1.0f},
    };
    for (const Case& c : cases) {
        const MeshData m = c.make();
        ASSERT_EQ(m.indices.size(), c.triangles * 3) << c.name;
        float area = 0.0f;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}),
                      m.vertices.size())
                << c.name;
            const glm::vec3 a = m.vertices[m.indices[t]].position;
            const glm::vec3 b = m.vertices[m.indices[t + 1]].position;
            const glm::vec3 d = m.vertices[m.indices[t + 2]].position;
            const float twice = glm::cross(b - a, d - a).z;
            EXPECT_GT(twice, 0.0f) << c.name << ", triangle " << t / 3;
            area += twice * 0.5f;
        }
        // The 16-sided disc is within 3 % of the circle.
        EXPECT_NEAR(area, c.area, c.area * 0.03f) << c.name;
        for (const MeshData::Vertex& v : m.vertices) {
            EXPECT_FLOAT_EQ(v.position.z, 0.0f) << c.name;
            EXPECT_LE(std::max(std::abs(v.position.x), std::abs(v.position.y)), 0.5f + 1e-6f)
                << c.name;
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f) << c.name;
            EXPECT_GE(v.normal.z, 0.0f) << c.name;
        }
    }
}

}  // namespace
}  // namespace corvel::window
