// The scene's shapes filed by ground cells: a frame visits what its view may hold, whatever moved,
// came, went, hid or grew since the cells were made, and nothing from cells out of view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "window/DrawList.h"
#include "window/SceneCells.h"

namespace corvel::window {
namespace {

// A camera at the origin looking along +z, 60 degrees high, 16:9, drawing to 700 m.
DrawList lookingForward() {
    DrawList list;
    const glm::mat4 view = glm::lookAtLH(glm::vec3(0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9.0f, 0.5f, 700.0f);
    list.begin(projection * view, glm::vec3(0), 700.0f);
    return list;
}

GameObject* shapeAt(Engine& engine, const std::string& name, const Vector3& at,
                    Shape::Look look = Shape::Look::House, float size = 4.0f) {
    GameObject* o = engine.createObject(name);
    o->transform().setPosition(at);
    o->addComponent<Shape>(Shape::Kind::Box, Vector3{size}, Vector3{0.5f}, look);
    return o;
}

std::vector<std::string> drawn(SceneCells& cells, const Engine& engine) {
    cells.update(engine);
    std::vector<std::string> names;
    const DrawList list = lookingForward();
    cells.visit(list, [&](const GameObject& o, const Shape&) { names.push_back(o.name()); });
    return names;
}

TEST(SceneCells, DrawsWhatTheViewMayHoldAfterAnyChange) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> change;
        std::vector<std::string> expected;
    };
    // Ahead stands in view; Behind and FarRight do not; Bus (drawn with parts beyond its box)
    // and Ground (larger than a cell) are always visited.
    const std::vector<std::string> before = {"Ground", "Ahead", "Bus"};
    const Case cases[] = {
        {"nothing changes", [](Engine&) {}, before},
        {"a shape behind moves into view",
         [](Engine& e) {
             e.findObject("Behind")->transform().setPosition({2, 0, 40});
         },
         {"Ground", "Ahead", "Behind", "Bus"}},
        {"its parent carries a shape into view",
         [](Engine& e) {
             GameObject* carrier = e.createObject("Carrier");
             e.findObject("FarRight")->setParent(carrier);
             carrier->transform().setPosition({-300, 0, 0});
         },
         {"Ground", "Ahead", "FarRight", "Bus"}},
        // Once moved it is one that moves: visited every frame, the draw list culling its parts.
        {"a shape in view moves out of it",
         [](Engine& e) {
             e.findObject("Ahead")->transform().setPosition({0, 0, -50});
         },
         {"Ground", "Ahead", "Bus"}},
        {"a shape in view is hidden",
         [](Engine& e) { e.findObject("Ahead")->setActive(false); },
         {"Ground", "Bus"}},
        {"a shape's size grows into view",
         [](Engine& e) { e.findObject("Behind")->getComponent<Shape>()->size = Vector3{90.0f}; },
         {"Ground", "Ahead", "Behind", "Bus"}},
        {"a shape joins in view",
         [](Engine& e) {
             shapeAt(e, "New", {-3, 0, 60});
         },
         {"Ground", "Ahead", "Bus", "New"}},
        {"a shape in view is destroyed",
         [](Engine& e) {
             e.destroy(e.findObject("Ahead"));
             e.runFrame(0.02);
         },
         {"Ground", "Bus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        shapeAt(engine, "Ground", {0, -1, 0}, Shape::Look::Ground, 400.0f);
        shapeAt(engine, "Ahead", {0, 0, 30});
        shapeAt(engine, "Behind", {0, 0, -60});
        shapeAt(engine, "FarRight", {300, 0, 30});
        shapeAt(engine, "Bus", {0, 0, -20}, Shape::Look::Bus);
        SceneCells cells;
        ASSERT_EQ(drawn(cells, engine), before);
        EXPECT_EQ(cells.lastSkipped(), 2u) << "the cells out of view are skipped";
        c.change(engine);
        EXPECT_EQ(drawn(cells, engine), c.expected);
    }
}

}  // namespace
}  // namespace corvel::window
