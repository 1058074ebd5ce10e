/*
 * Checks which solids a DrawList keeps for a camera, which mesh it picks for them and in what
 * order it hands them out. A list is started with begin, filled through add or addSeeThrough and
 * read back through solids, seeThrough and the counters; sortForDrawing has to run before the
 * order means anything. Most tests place one solid in front of the same forward-looking camera,
 * with a fresh list for each case so that counts start at zero. The distances and sizes are chosen
 * on both sides of the list's limits, so changing a limit may mean choosing new ones.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "window/DrawList.h"

namespace corvel::window {
namespace {

// The scale applies before the move, so `at` remains the centre whatever the size.
glm::mat4 boxAt(const glm::vec3& at, float size) {
    return glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(size));
}

// A camera at the origin looking along +z (the world's forward), 60 degrees high, 16:9.
DrawList lookingForward(float farDistance) {
    DrawList list;
    // View and projection both use the left-handed forms, where +z is ahead. Mixing in a
    // right-handed one would put the solids of these tests behind the camera.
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
    // At 20 m the view reaches about 20 * tan(30°) * 16/9 = 20.5 m to each side, so 200 m is far
    // outside. The box of size 20 at z = -3 extends to z = 7, so testing only its centre would
    // wrongly drop it. The speck is inside the 700 m range and is dropped for its size alone.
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
        // The return value, the stored solid and the culled count must agree: a dropped solid is
        // counted but not stored.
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
    // Three were added, but the see-through one is not part of this count.
    EXPECT_EQ(list.keptCount(), 2u);
    // A new frame starts empty.
    list.begin(glm::mat4(1.0f), glm::vec3(0), 700.0f);
    // The same list is reused, so begin has to clear both the stored solids and the counters.
    EXPECT_TRUE(list.solids(Surface::Plain, MeshId::Box).empty());
    EXPECT_EQ(list.keptCount(), 0u);
}

// A solid of `size` at `at`, lying on its side (turned a quarter about the view's axis, as a
// wheel is) when asked.
glm::mat4 solidAt(const glm::vec3& at, const glm::vec3& size, bool lying) {
    // Each call multiplies on the right, so a point is scaled first, then turned, then moved. The
    // size therefore follows the solid's own axes, and `at` is not turned about the origin.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    // A quarter turn about z lays the solid's own y axis along x, so its height becomes
    // horizontal.
    if (lying) m = glm::rotate(m, glm::radians(90.0f), glm::vec3(0, 0, 1));
    return glm::scale(m, size);
}

TEST(DrawList, RoundSolidsSmallOnScreenAreDrawnCheaper) {
    struct Case {
        const char* name;
        MeshId mesh;
        float distance;
        bool lying;
        MeshId drawn;
    };
    // A 3 m solid is small enough for a cheaper mesh from about 80 m on: upright, a stand-in
    // facing the camera; lying, its coarse mesh; upright and round from about 220 m on, a
    // stand-in of fewer sides.
    const Case cases[] = {
        {"a sphere near", MeshId::Sphere, 30, false, MeshId::Sphere},
        {"a sphere far", MeshId::Sphere, 150, false, MeshId::SphereImpostor},
        // Seen across the town, its stand-in has fewer sides.
        {"a sphere very far", MeshId::Sphere, 250, false, MeshId::FarSphereImpostor},
        {"a cylinder very far", MeshId::Cylinder, 250, false, MeshId::CylinderImpostor},
        {"a sphere far, lying", MeshId::Sphere, 150, true, MeshId::CoarseSphere},
        {"a cylinder near", MeshId::Cylinder, 30, false, MeshId::Cylinder},
        {"a cylinder far", MeshId::Cylinder, 150, false, MeshId::CylinderImpostor},
        {"a cylinder far, lying", MeshId::Cylinder, 150, true, MeshId::CoarseCylinder},
        {"a cone near", MeshId::Cone, 30, false, MeshId::Cone},
        {"a cone far", MeshId::Cone, 150, false, MeshId::ConeImpostor},
        {"a cone far, lying", MeshId::Cone, 150, true, MeshId::Cone},
        {"a box far", MeshId::Box, 150, false, MeshId::Box},
    };
    // At 150 m a lying cone and a box still use their own mesh, unlike a lying sphere or cylinder,
    // which change to a coarse one.
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        ASSERT_TRUE(
            list.add(c.mesh, solidAt({0, 0, c.distance}, glm::vec3(3), c.lying), glm::vec4(1)))
            << c.name;
        for (std::size_t m = 0; m < kMeshCount; ++m)
            EXPECT_EQ(list.solids(Surface::Plain, static_cast<MeshId>(m)).size(),
                      static_cast<MeshId>(m) == c.drawn ? 1u : 0u)
                << c.name << ", mesh " << m;
    }
}

TEST(DrawList, StandInsFaceTheEyeAsWideAndHighAsTheirSolid) {
    struct Case {
        const char* name;
        MeshId mesh;
        glm::vec3 at;
        glm::vec3 size;
        MeshId drawn;
        float forward;  // of its width towards the eye
    };
    const Case cases[] = {
        {"a crown ahead", MeshId::Sphere, {0, 5, 200}, {4, 3.6f, 4}, MeshId::SphereImpostor, 0.3f},
        {"a crown to the right",
         MeshId::Sphere,
         {90, 5, 160},
         {5, 4, 3},
         MeshId::SphereImpostor,
         0.3f},
        {"a fir to the left", MeshId::Cone, {-80, 4, 180}, {3, 6, 3}, MeshId::ConeImpostor, 0.25f},
        {"a trunk",
         MeshId::Cylinder,
         {40, 1, 120},
         {0.5f, 2.4f, 0.5f},
         MeshId::CylinderImpostor,
         0.0f},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        ASSERT_TRUE(list.add(c.mesh, solidAt(c.at, c.size, false), glm::vec4(1))) << c.name;
        const auto& drawn = list.solids(Surface::Plain, c.drawn);
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        const glm::mat4& m = drawn[0].model;
        const float width = std::max(c.size.x, c.size.z);
        // Its face (local z) looks level at the eye, its height stays upright.
        const glm::vec3 toEye = glm::normalize(glm::vec3(-c.at.x, 0.0f, -c.at.z));
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(m[2])), toEye), 1.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::length(glm::vec3(m[0])), width, 1e-4f) << c.name;
        // The y part alone equals the height here and the full length equals it below; only an
        // upright axis satisfies both.
        EXPECT_NEAR(m[1].y, c.size.y, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(glm::vec3(m[1])), c.size.y, 1e-4f) << c.name;
        // A right-handed frame, as the solids have: the triangles wind the same way.
        EXPECT_GT(glm::determinant(glm::mat3(m)), 0.0f) << c.name;
        const glm::vec3 expected = c.at + toEye * (width * c.forward);
        EXPECT_NEAR(glm::length(glm::vec3(m[3]) - expected), 0.0f, 1e-3f) << c.name;
    }
}

TEST(DrawList, FarTrunksAndPolesThinnerThanAboutAPixelAreLeftOut) {
    struct Case {
        const char* name;
        float width;
        float distance;
        bool lying;
        bool kept;
    };
    // The limit is on width over distance: 0.35 / 120 is about 0.0029 and is kept, 0.35 / 200 is
    // about 0.0018 and is dropped, and a 0.12 pole is dropped at 70 m already. The height of 2.4
    // does not save an upright one. The lying bar has the dropped trunk's size and distance but is
    // kept, so the rule is for upright cylinders.
    const Case cases[] = {
        {"a trunk at 120 m", 0.35f, 120, false, true},
        {"a trunk at 200 m", 0.35f, 200, false, false},
        {"a thick trunk at 200 m", 0.6f, 200, false, true},
        {"a pole at 70 m", 0.12f, 70, false, false},
        {"a lying bar at 200 m", 0.35f, 200, true, true},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        EXPECT_EQ(
            list.add(MeshId::Cylinder,
                     solidAt({0, 0, c.distance}, {c.width, 2.4f, c.width}, c.lying), glm::vec4(1)),
            c.kept)
            << c.name;
        // Leaving out a thin trunk counts as culling, just like being outside the view.
        EXPECT_EQ(list.keptCount(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(list.culledCount(), c.kept ? 0u : 1u) << c.name;
    }
}

TEST(DrawList, TheFogCapsTheDrawDistance) {
    struct Case {
        const char* name;
        float fogDensity;
        float distance;
        bool kept;
    };
    // exp(-(d * density)^2) falls below 1/256 at d = 2.35 / density.
    const Case cases[] = {
        {"no fog, 600 m", 0.0f, 600, true},
        {"thin fog, 600 m", 1.0f / 520.0f, 600, true},
        {"thick fog, 200 m", 1.0f / 100.0f, 200, true},
        {"thick fog, 260 m", 1.0f / 100.0f, 260, false},
        {"thick fog, anything, 600 m", 1.0f / 100.0f, 600, false},
    };
    for (const Case& c : cases) {
        DrawList list;
        const glm::mat4 view = glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
        const glm::mat4 projection =
            glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.5f, 700.0f);
        list.begin(projection * view, glm::vec3(0), 700.0f, c.fogDensity);
        EXPECT_EQ(list.add(MeshId::Box, boxAt({0, 0, c.distance}, 20), glm::vec4(1)), c.kept)
            << c.name;
        // Fog may only shorten the distance given to begin, never lengthen it.
        EXPECT_LE(list.farDistance(), 700.0f) << c.name;
    }
}

TEST(DrawList, SolidsAreKeptApartBySurfaceOfTheirMaterial) {
    struct Case {
        float material;
        Surface surface;
    };
    // Adding a fraction to a material, such as 0.7 or 0.5, must not move it to another surface.
    // Glow has no surface of its own and goes with Plain.
    const Case cases[] = {
        {material::kPlain, Surface::Plain},          {material::kPlain + 0.7f, Surface::Plain},
        {material::kGlow, Surface::Plain},           {material::kGrass, Surface::Grass},
        {material::kFacade + 0.5f, Surface::Facade}, {material::kAsphalt, Surface::Asphalt},
    };
    for (const Case& c : cases) {
        DrawList list = lookingForward(700.0f);
        // For a solid the fourth colour component carries the material, not an opacity. The other
        // tests pass 1 there and find their solids under Plain.
        list.add(MeshId::Box, boxAt({0, 0, 10}, 1), glm::vec4(1, 1, 1, c.material));
        // Looks at each surface, so a solid stored under two of them fails as well.
        for (std::size_t s = 0; s < kSurfaceCount; ++s)
            EXPECT_EQ(list.solids(static_cast<Surface>(s), MeshId::Box).size(),
                      static_cast<Surface>(s) == c.surface ? 1u : 0u)
                << "material " << c.material << ", surface " << s;
    }
}

// Near solids first let the depth test skip what they hide; see-through ones have to be blended
// over what lies behind them, so they go the other way.
TEST(DrawList, SolidsAreDrawnNearestFirstAndGlowsFarthestFirst) {
    DrawList list = lookingForward(700.0f);
    // The distances are added out of order, so a list that kept the order of adding would fail.
    for (float z : {40.0f, 10.0f, 80.0f, 20.0f}) {
        list.add(MeshId::Box, boxAt({0, 0, z}, 1), glm::vec4(1, 1, 1, material::kFacade));
        list.addSeeThrough(MeshId::Box, boxAt({1, 0, z}, 1), glm::vec4(1, 1, 1, 0.2f));
    }
    // Without this call the lists are not promised to be in drawing order.
    list.sortForDrawing();
    const auto& solids = list.solids(Surface::Facade, MeshId::Box);
    const auto& glows = list.seeThrough(MeshId::Box);
    ASSERT_EQ(solids.size(), 4u);
    ASSERT_EQ(glows.size(), 4u);
    const float near[] = {10, 20, 40, 80};
    for (std::size_t i = 0; i < 4; ++i) {
        // Column 3 of the model matrix is the position, so its z is the distance the solid was
        // added at. One table serves both orders: at i = 0 the solid is at 10 and the glow at
        // near[3] = 80.
        EXPECT_FLOAT_EQ(solids[i].model[3].z, near[i]) << i;
        EXPECT_FLOAT_EQ(glows[i].model[3].z, near[3 - i]) << i;
    }
}

}  // namespace
}  // namespace corvel::window
