#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "window/DrawList.h"

namespace corvel::window {
namespace {

glm::mat4 boxAt(const glm::vec3& at, float size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(size));
}

// A camera at the origin looking along +z (the world's forward), 60 degrees high, 16:9.
DrawList lookingForward(float farDistance) {
    DrawList list;
    const glm::mat4 view = glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.5f, farDistance);
    list.begin(projection * view, glm::vec3(0), farDistance);
    return list;
}

TEST(DrawList, OnlyWhatMayBeSeenIsKept) {
    struct Case {
        const char* name;
        glm::vec3 at;
        float size;
        bool kept;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 20}, 2, true},
        {"behind", {0, 0, -20}, 2, false},
        {"far to the right", {200, 0, 20}, 2, false},
        {"beyond the draw distance", {0, 0, 900}, 2, false},
        {"big, its centre just behind", {0, 0, -3}, 20, true},
        {"a speck far away", {0, 0, 500}, 0.05f, false},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        EXPECT_EQ(list.add(MeshId::Box, boxAt(c.at, c.size), glm::vec4(1)), c.kept) << c.name;
        EXPECT_EQ(list.solids(Surface::Plain, MeshId::Box).size(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(list.culledCount(), c.kept ? 0u : 1u) << c.name;
    }
}

TEST(DrawList, SolidsAndGlowsAreKeptApartByMesh) {
    DrawList list = lookingForward(700.0f);
    list.add(MeshId::Cylinder, boxAt({0, 0, 10}, 1), glm::vec4(1));
    list.add(MeshId::Box, boxAt({0, 0, 10}, 1), glm::vec4(1));
    list.addSeeThrough(MeshId::Cylinder, boxAt({0, 0, 10}, 1), glm::vec4(1, 1, 1, 0.2f));
    EXPECT_EQ(list.solids(Surface::Plain, MeshId::Cylinder).size(), 1u);
    EXPECT_EQ(list.solids(Surface::Plain, MeshId::Box).size(), 1u);
    EXPECT_EQ(list.seeThrough(MeshId::Cylinder).size(), 1u);
    EXPECT_TRUE(list.seeThrough(MeshId::Box).empty());
    EXPECT_EQ(list.keptCount(), 2u);
    // A new frame starts empty.
    list.begin(glm::mat4(1.0f), glm::vec3(0), 700.0f);
    EXPECT_TRUE(list.solids(Surface::Plain, MeshId::Box).empty());
    EXPECT_EQ(list.keptCount(), 0u);
}

TEST(DrawList, RoundSolidsSmallOnScreenAreDrawnCoarse) {
    struct Case {
        const char* name;
        MeshId mesh;
        float distance;
        MeshId drawn;
    };
    // A 3 m solid looks like its coarse mesh from about 80 m on.
    const Case cases[] = {
        {"a sphere near", MeshId::Sphere, 30, MeshId::Sphere},
        {"a sphere far", MeshId::Sphere, 150, MeshId::CoarseSphere},
        {"a cylinder near", MeshId::Cylinder, 30, MeshId::Cylinder},
        {"a cylinder far", MeshId::Cylinder, 150, MeshId::CoarseCylinder},
        {"a box far", MeshId::Box, 150, MeshId::Box},
        {"a cone far", MeshId::Cone, 150, MeshId::Cone},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        ASSERT_TRUE(list.add(c.mesh, boxAt({0, 0, c.distance}, 3), glm::vec4(1))) << c.name;
        EXPECT_EQ(list.solids(Surface::Plain, c.drawn).size(), 1u) << c.name;
    }
}

TEST(DrawList, SolidsAreKeptApartBySurfaceOfTheirMaterial) {
    struct Case {
        float material;
        Surface surface;
    };
    const Case cases[] = {
        {material::kPlain, Surface::Plain},          {material::kPlain + 0.7f, Surface::Plain},
        {material::kGlow, Surface::Plain},           {material::kGrass, Surface::Grass},
        {material::kFacade + 0.5f, Surface::Facade}, {material::kAsphalt, Surface::Asphalt},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        list.add(MeshId::Box, boxAt({0, 0, 10}, 1), glm::vec4(1, 1, 1, c.material));
        for (std::size_t s = 0; s < kSurfaceCount; ++s)
            EXPECT_EQ(list.solids(static_cast<Surface>(s), MeshId::Box).size(),
                      static_cast<Surface>(s) == c.surface ? 1u : 0u)
                << "material " << c.material << ", surface " << s;
    }
}

TEST(DrawList, SolidsAreDrawnNearestFirstAndGlowsFarthestFirst) {
    DrawList list = lookingForward(700.0f);
    for (float z : {40.0f, 10.0f, 80.0f, 20.0f}) {
        list.add(MeshId::Box, boxAt({0, 0, z}, 1), glm::vec4(1, 1, 1, material::kFacade));
        list.addSeeThrough(MeshId::Box, boxAt({1, 0, z}, 1), glm::vec4(1, 1, 1, 0.2f));
    }
    list.sortForDrawing();
    const auto& solids = list.solids(Surface::Facade, MeshId::Box);
    const auto& glows = list.seeThrough(MeshId::Box);
    ASSERT_EQ(solids.size(), 4u);
    ASSERT_EQ(glows.size(), 4u);
    const float near[] = {10, 20, 40, 80};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(solids[i].model[3].z, near[i]) << i;
        EXPECT_FLOAT_EQ(glows[i].model[3].z, near[3 - i]) << i;
    }
}

}  // namespace
}  // namespace corvel::window
