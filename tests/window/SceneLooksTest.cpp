// What the renderer draws comes from each solid's look, said by the scene builders: every solid
// of every scene says one, the same look is drawn the same whatever the object is called, and a
// different look is drawn differently at the same size.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "run/GameRun.h"
#include "run/GameSceneSet.h"
#include "window/DrawList.h"
#include "window/SceneDrawables.h"
#include "window/WorldDressing.h"

namespace corvel::window {
namespace {

// A list that keeps what lies within reach metres of the origin, seen from above (what looks a
// mere speck from that height is left out, as on screen).
DrawList everything(float reach = 2000.0f) {
    DrawList list;
    const glm::vec3 eye{0.0f, 1.5f * reach, 0.0f};
    const glm::mat4 view = glm::lookAtLH(eye, glm::vec3(0.0f), glm::vec3(0, 0, 1));
    const glm::mat4 projection = glm::orthoLH_NO(-reach, reach, -reach, reach, 1.0f, 3.0f * reach);
    list.begin(projection * view, eye, 1e6f);
    return list;
}

// Every solid a list holds, surface by surface and mesh by mesh, then the glows.
std::vector<std::vector<Instance>> contents(const DrawList& list) {
    std::vector<std::vector<Instance>> groups;
    for (std::size_t s = 0; s < kSurfaceCount; ++s)
        for (std::size_t m = 0; m < kMeshCount; ++m)
            groups.push_back(list.solids(static_cast<Surface>(s), static_cast<MeshId>(m)));
    for (std::size_t m = 0; m < kMeshCount; ++m)
        groups.push_back(list.seeThrough(static_cast<MeshId>(m)));
    return groups;
}

bool same(const std::vector<std::vector<Instance>>& a,
          const std::vector<std::vector<Instance>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t g = 0; g < a.size(); ++g) {
        if (a[g].size() != b[g].size()) return false;
        for (std::size_t i = 0; i < a[g].size(); ++i)
            if (a[g][i].model != b[g][i].model || a[g][i].colour != b[g][i].colour) return false;
    }
    return true;
}

std::size_t total(const DrawList& list) {
    std::size_t n = 0;
    for (const std::vector<Instance>& group : contents(list)) n += group.size();
    return n;
}

// The scene's solids and its dressing, every object shown or not drawn as it is.
std::vector<std::vector<Instance>> drawScene(const Engine& engine) {
    SceneDrawables drawables;
    WorldDressing dressing;
    dressing.build(engine, 7u);
    DrawList list = everything();
    drawables.collect(engine, list, 0.1f, 2.0f, false);
    dressing.draw(list);
    return contents(list);
}

// Every scene the game has, each as it stands a few frames after its load.
class GameScenes : public ::testing::TestWithParam<const char*> {};

TEST_P(GameScenes, EverySolidSaysItsLookAndIsDrawnTheSameUnderAnyName) {
    GameRun run(gameSceneSet(loadGameContent(CORVEL_DATA_DIR)));
    run.open();
    Engine& engine = run.engine();
    engine.loadScene(GetParam());
    for (int i = 0; i < 5; ++i) engine.runFrame(1.0 / 60.0);
    ASSERT_EQ(engine.activeSceneName(), GetParam());

    std::string unsaid;
    std::size_t solids = 0;
    engine.forEachObject([&](const GameObject& o) {
        if (const Shape* shape = o.getComponent<Shape>()) {
            ++solids;
            if (shape->look == Shape::Look::Unset) unsaid += " \"" + o.name() + "\"";
        }
    });
    EXPECT_GT(solids, 0u);
    EXPECT_EQ(unsaid, "") << "solids without a look in " << GetParam();

    const std::vector<std::vector<Instance>> before = drawScene(engine);
    std::size_t drawn = 0;
    for (const std::vector<Instance>& group : before) drawn += group.size();
    EXPECT_GT(drawn, 0u) << "the scene is seen at all";
    int n = 0;
    engine.forEachObject([&](const GameObject& o) {
        const_cast<GameObject&>(o).setName("x" + std::to_string(++n));
    });
    EXPECT_TRUE(same(before, drawScene(engine)))
        << "renaming changed what " << GetParam() << " draws";
}

INSTANTIATE_TEST_SUITE_P(Looks, GameScenes,
                         ::testing::Values("CorvelMainMenu", "GameScene", "GameScene1",
                                           "GameScene2"));

// One solid in an empty engine, under a name that once decided how it was drawn.
struct Solid {
    const char* name;
    Shape::Kind kind;
    glm::vec3 size;
    Shape::Look look;
};

std::vector<std::vector<Instance>> drawOne(const Solid& s, DrawList* out = nullptr) {
    Engine engine;
    GameObject* o = engine.createObject(s.name);
    o->transform().setPosition({0.0f, 1.0f, 0.0f});
    o->addComponent<Shape>(s.kind, s.size, glm::vec3(0.6f, 0.4f, 0.2f), s.look);
    SceneDrawables drawables;
    DrawList list = everything(20.0f);
    drawables.collect(engine, list, 0.1f, 2.0f, false);
    if (out) *out = list;
    return contents(list);
}

TEST(SceneLooks, TheLookAloneDecidesWhatIsDrawn) {
    const glm::vec3 busSize{2.5f, 3.0f, 10.0f};
    const glm::vec3 figureSize{0.6f, 1.7f, 0.6f};
    const glm::vec3 slab{8.0f, 0.1f, 8.0f};
    using K = Shape::Kind;
    using L = Shape::Look;
    struct Case {
        Solid solid;
        std::size_t parts;  // 1: drawn as its own solid
        Surface surface;    // of a single solid
    };
    const Case cases[] = {
        // Names and sizes that look like something else are drawn as one plain solid.
        {{"Bus 1", K::Box, busSize, L::Plain}, 1, Surface::Plain},
        {{"Passenger 1", K::Cylinder, figureSize, L::Plain}, 1, Surface::Plain},
        {{"Exhaust pipe", K::Cylinder, {0.14f, 2.0f, 0.14f}, L::Plain}, 1, Surface::Plain},
        {{"Road a-b", K::Box, slab, L::Plain}, 1, Surface::Plain},
        {{"House 1", K::Box, slab, L::Unset}, 1, Surface::Plain},
        // The surfaces of single solids follow their look, whatever their name.
        {{"Lawn", K::Box, slab, L::Ground}, 1, Surface::Grass},
        {{"Street", K::Box, slab, L::Road}, 1, Surface::Asphalt},
        {{"Yard", K::Box, slab, L::Paving}, 1, Surface::Asphalt},
        {{"Office", K::Box, slab, L::House}, 1, Surface::Facade},
        {{"Ground", K::Box, slab, L::Tower}, 1, Surface::Plain},
        // Looks drawn as several parts.
        {{"Coach", K::Box, busSize, L::Bus}, 2, Surface::Plain},
        {{"Walker", K::Cylinder, figureSize, L::Passenger}, 2, Surface::Plain},
        {{"Greeter", K::Cylinder, figureSize, L::WavingPassenger}, 2, Surface::Plain},
        {{"Hut", K::Box, {6.0f, 3.0f, 1.5f}, L::Shelter}, 2, Surface::Plain},
        {{"Marker", K::Box, {1.0f, 2.0f, 1.0f}, L::StopMarker}, 2, Surface::Plain},
        {{"End", K::Box, slab, L::Destination}, 2, Surface::Plain},
        {{"Kiosk", K::Box, {2.5f, 3.0f, 4.0f}, L::TollBooth}, 2, Surface::Plain},
        {{"Arm", K::Box, {4.5f, 0.3f, 0.3f}, L::Barrier}, 2, Surface::Plain},
        {{"Dispenser", K::Box, {1.2f, 2.4f, 0.8f}, L::Pump}, 2, Surface::Plain},
        {{"Roof", K::Box, {28.0f, 0.4f, 33.0f}, L::Canopy}, 2, Surface::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solid.name);
        DrawList list;
        drawOne(c.solid, &list);
        if (c.parts == 1) {
            ASSERT_EQ(total(list), 1u);
            const MeshId mesh = c.solid.kind == K::Box ? MeshId::Box : MeshId::Cylinder;
            EXPECT_EQ(list.solids(c.surface, mesh).size(), 1u);
        } else {
            EXPECT_GE(total(list), c.parts);
        }
    }
}

TEST(SceneLooks, LooksOfTheSameSizeAreDrawnApart) {
    using K = Shape::Kind;
    using L = Shape::Look;
    struct Pair {
        Solid a, b;
    };
    const Pair pairs[] = {
        {{"Figure", K::Cylinder, {0.6f, 1.7f, 0.6f}, L::Passenger},
         {"Figure", K::Cylinder, {0.6f, 1.7f, 0.6f}, L::WavingPassenger}},
        {{"Box", K::Box, {2.5f, 3.0f, 4.0f}, L::TollBooth},
         {"Box", K::Box, {2.5f, 3.0f, 4.0f}, L::Pump}},
        {{"Slab", K::Box, {8.0f, 0.1f, 8.0f}, L::Destination},
         {"Slab", K::Box, {8.0f, 0.1f, 8.0f}, L::Canopy}},
        {{"Block", K::Box, {2.5f, 3.0f, 10.0f}, L::Bus},
         {"Block", K::Box, {2.5f, 3.0f, 10.0f}, L::Van}},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(std::string(p.a.name) + ": " + std::to_string(static_cast<int>(p.a.look)) +
                     " and " + std::to_string(static_cast<int>(p.b.look)));
        EXPECT_FALSE(same(drawOne(p.a), drawOne(p.b)));
    }
}

}  // namespace
}  // namespace corvel::window
