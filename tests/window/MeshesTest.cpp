#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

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

// A box drawn by the three faces it shows: from every side, its frame turned toward the eye and
// the mesh it names show the very faces of the whole box that face the eye, wound outwards as
// the whole box's are, so that culling keeps them; turned, scaled and mirrored boxes alike.
TEST(Meshes, ABoxShowsTheEyeTheFacesOfTheWholeBox) {
    struct Case {
        const char* name;
        glm::mat4 model;
    };
    glm::mat4 turned = glm::rotate(glm::translate(glm::mat4(1.0f), {3.0f, 1.0f, -2.0f}), 0.7f,
                                   glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f)));
    const Case cases[] = {
        {"a unit box", glm::mat4(1.0f)},
        {"a long kerb", glm::scale(glm::translate(glm::mat4(1.0f), {0, 0.1f, 5}), {0.3f, 0.2f, 9})},
        {"turned and scaled", glm::scale(turned, {2.0f, 0.5f, 4.0f})},
        {"mirrored", glm::scale(turned, {-1.5f, 1.0f, 1.0f})},
    };
    const glm::vec3 eyes[] = {{10, 3, 2},     {-7, 9, -8}, {0.1f, 20, 0},  {4, -6, 12},
                              {-30, 0.5f, 1}, {2, 1, -40}, {0, 0.2f, 5.5f}};
    const MeshData whole = unitBox();
    for (const Case& c : cases)
        for (const glm::vec3& eye : eyes) {
            SCOPED_TRACE(std::string(c.name) + " seen from " + std::to_string(eye.x) + ", " +
                         std::to_string(eye.y) + ", " + std::to_string(eye.z));
            struct Face {
                glm::vec3 centre;
                bool facesEye;
            };
            // Each triangle's face: its middle, and whether the eye lies on its outer side. The
            // winding is checked where asked: the GL culls by how a triangle winds in the world.
            auto faces = [&](const MeshData& mesh, const glm::mat4& model, bool checkWinding) {
                std::vector<Face> out;
                const glm::vec3 middle(model[3]);
                for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                    glm::vec3 p[3];
                    for (int k = 0; k < 3; ++k)
                        p[k] = glm::vec3(
                            model * glm::vec4(mesh.vertices[mesh.indices[t + k]].position, 1.0f));
                    const glm::vec3 at = (p[0] + p[1] + p[2]) / 3.0f;
                    glm::vec3 outward = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
                    if (checkWinding) {
                        EXPECT_GT(glm::dot(outward, at - middle), 0.0f)
                            << "triangle " << t / 3 << " is wound inwards";
                    }
                    if (glm::dot(outward, at - middle) < 0.0f) outward = -outward;
                    out.push_back({middle + outward * glm::dot(at - middle, outward),
                                   glm::dot(eye - at, outward) > 0.0f});
                }
                return out;
            };
            glm::mat4 facing = c.model;
            const bool flipped = facingTheEye(facing, eye);
            EXPECT_EQ(flipped, glm::determinant(glm::mat3(facing)) < 0.0f);
            // The whole box is drawn only in frames that do not mirror.
            const bool mirrors = glm::determinant(glm::mat3(c.model)) < 0.0f;
            const std::vector<Face> full = faces(whole, c.model, !mirrors);
            const std::vector<Face> shown = faces(boxFacesTowardPlus(flipped), facing, true);
            // Every face of the whole box toward the eye is among those shown.
            for (const Face& f : full) {
                if (!f.facesEye) continue;
                bool found = false;
                for (const Face& g : shown)
                    found = found || (g.facesEye && glm::length(g.centre - f.centre) < 1e-3f);
                EXPECT_TRUE(found) << "a face toward the eye at " << f.centre.x << ", "
                                   << f.centre.y << ", " << f.centre.z << " is not shown";
            }
        }
}

}  // namespace
}  // namespace corvel::window
