#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/roads/Minimap.h"
#include "platform/roads/RoadNavigator.h"
#include "platform/roads/RoadNetwork.h"
#include "window/MinimapDrawing.h"

namespace corvel::window {
namespace {

using Kind = Minimap::MarkKind;

// An ImGui context of its own with the default font, so a draw list can be filled without a
// window or GL.
class MinimapDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file left behind
        io.DisplaySize = ImVec2(1280, 720);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        bus_ = engine_.createObject("Bus");
        map_ = engine_.createObject("Minimap")->addComponent<Minimap>();
        map_->viewSize = 120.0f;  // 2 pixels a metre in a 240-pixel box
        map_->follow(&bus_->transform());
        navigator_ = engine_.createObject("Navigator")->addComponent<RoadNavigator>();
        navigator_->follow(&bus_->transform());
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }

    // Draws the map into a 240 x 240 box at the origin; returns the texts written on it.
    std::vector<std::string> draw(ImDrawList& list) {
        std::vector<std::string> texts;
        drawMinimap(engine_, list, 0.0f, 0.0f, 240.0f, 240.0f, 1.0f, 0.0f,
                    [&](const std::string& s, float, float, float, float, float, unsigned, bool) {
                        texts.push_back(s);
                    });
        return texts;
    }
    // The centre of the vertices drawn in a colour, and how many there are.
    static ImVec2 centreOf(const ImDrawList& list, unsigned colour, int& count) {
        ImVec2 sum(0, 0);
        count = 0;
        for (const ImDrawVert& v : list.VtxBuffer)
            if (v.col == colour) {
                sum.x += v.pos.x;
                sum.y += v.pos.y;
                ++count;
            }
        return count ? ImVec2(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count))
                     : sum;
    }

    ImGuiContext* context_ = nullptr;
    Engine engine_;
    GameObject* bus_ = nullptr;
    Minimap* map_ = nullptr;
    RoadNavigator* navigator_ = nullptr;
};

// Each kind of place is drawn where it lies around the bus (north up, 2 pixels a metre from the
// centre); one out of view sits at the edge on its side; the heading names the objective and its
// distance.
TEST_F(MinimapDrawingTest, PlacesAreMarkedWhereTheyLieAndTheObjectiveIsNamed) {
    struct Case {
        const char* name;
        Kind kind;
        Vector3 offset;  // from the bus, metres
        ImVec2 drawnAt;  // pixels in the box
        const char* heading;
    };
    const Case cases[] = {
        {"a pump 20 m east", Kind::Pump, {20, 0, 0}, {160, 120}, "Fuel 20 m"},
        {"the toll 30 m north", Kind::Toll, {0, 0, 30}, {120, 60}, "Toll 30 m"},
        {"a stop 25 m south-west", Kind::Stop, {-15, 0, -20}, {90, 160}, "Stop 25 m"},
        // Far away east: at the right edge, level with the bus.
        {"the end 1.5 km east", Kind::End, {1500, 0, 0}, {240 - 6.3f, 120}, "End 1.5 km"},
    };
    const Vector3 busAt{100.0f, 0.0f, -50.0f};
    bus_->transform().setPosition(busAt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        navigator_->setTarget(busAt + c.offset);
        // Another kind somewhere else, not the objective.
        const Kind other = c.kind == Kind::Pump ? Kind::Stop : Kind::Pump;
        map_->setMarks(
            {{other, busAt + Vector3{-40, 0, 40}, false}, {c.kind, busAt + c.offset, true}});
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        const std::vector<std::string> texts = draw(list);

        int count = 0;
        const ImVec2 at = centreOf(list, markColour(c.kind), count);
        ASSERT_GT(count, 0) << "the place is marked";
        EXPECT_NEAR(at.x, c.drawnAt.x, 1.0f);
        EXPECT_NEAR(at.y, c.drawnAt.y, 1.0f);
        const ImVec2 elsewhere = centreOf(list, markColour(other), count);
        ASSERT_GT(count, 0) << "the other place is marked too";
        EXPECT_NEAR(elsewhere.x, 40.0f, 1.0f);
        EXPECT_NEAR(elsewhere.y, 40.0f, 1.0f);
        bool named = false;
        for (const std::string& t : texts) named = named || t == c.heading;
        EXPECT_TRUE(named) << "the heading says " << (texts.empty() ? "nothing" : texts.back());
    }
}

// The roads drawn are those of the scene shown, though the sources are found once per scene and
// kept from frame to frame: a network destroyed is no longer drawn from, and the next scene's
// (each scene with its road in another place) is found when that scene is loaded.
TEST_F(MinimapDrawingTest, TheRoadsDrawnAreThoseOfTheSceneShown) {
    const unsigned roadColour = ImGui::ColorConvertFloat4ToU32(ImVec4(0.55f, 0.55f, 0.58f, 1.0f));
    // A road running east-west 20 m north (scene A) or 20 m south (scene B) of the bus.
    for (const char* scene : {"A", "B"}) {
        const float north = scene[0] == 'A' ? 20.0f : -20.0f;
        engine_.registerScene(scene, [north](Engine& e) {
            GameObject* bus = e.createObject("Bus");
            Minimap* map = e.createObject("Minimap")->addComponent<Minimap>();
            map->viewSize = 120.0f;
            map->follow(&bus->transform());
            RoadGraph graph;
            graph.addRoad(graph.addNode("west", {-200, 0, north}),
                          graph.addNode("east", {200, 0, north}));
            e.createObject("Roads")->addComponent<RoadNetwork>(std::move(graph));
        });
    }
    MinimapSources sources;
    auto roadDrawnAt = [&](int& count) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        drawMinimap(sources, engine_, list, 0.0f, 0.0f, 240.0f, 240.0f, 1.0f, 0.0f,
                    [](const std::string&, float, float, float, float, float, unsigned, bool) {});
        return centreOf(list, roadColour, count);
    };
    int count = 0;
    engine_.loadScene("A");
    engine_.runFrame(1.0 / 60.0);
    for (int frame = 0; frame < 3; ++frame) {
        const ImVec2 at = roadDrawnAt(count);
        ASSERT_GT(count, 0) << "scene A, frame " << frame;
        EXPECT_NEAR(at.y, 120.0f - 40.0f, 1.0f) << "scene A, frame " << frame;
        engine_.runFrame(1.0 / 60.0);
    }
    engine_.destroy(engine_.findObject("Roads"));
    engine_.runFrame(1.0 / 60.0);
    roadDrawnAt(count);
    EXPECT_EQ(count, 0) << "the destroyed network is not drawn";

    engine_.loadScene("B");
    engine_.runFrame(1.0 / 60.0);
    const ImVec2 at = roadDrawnAt(count);
    ASSERT_GT(count, 0) << "scene B";
    EXPECT_NEAR(at.y, 120.0f + 40.0f, 1.0f) << "scene B";
}

// A town's roads run far beyond the map: those far from it are not drawn at all, and a long road
// through it is drawn only near it, though still across the whole map.
TEST_F(MinimapDrawingTest, RoadsAreDrawnOnlyNearTheMap) {
    const unsigned roadColour = ImGui::ColorConvertFloat4ToU32(ImVec4(0.55f, 0.55f, 0.58f, 1.0f));
    // Through the bus, west to east in 50 m roads over 4 km; another line 500 m north.
    RoadGraph graph;
    for (const float north : {0.0f, 500.0f}) {
        int from = graph.addNode("w" + std::to_string(north), {-2000, 0, north});
        for (float x = -1950; x <= 2000; x += 50) {
            const int to =
                graph.addNode(std::to_string(x) + "," + std::to_string(north), {x, 0, north});
            graph.addRoad(from, to);
            from = to;
        }
    }
    engine_.createObject("Roads")->addComponent<RoadNetwork>(std::move(graph));
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    draw(list);
    float low = 1e9f, high = -1e9f, top = 1e9f, bottom = -1e9f;
    int count = 0;
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (v.col != roadColour) continue;
        ++count;
        low = std::min(low, v.pos.x);
        high = std::max(high, v.pos.x);
        top = std::min(top, v.pos.y);
        bottom = std::max(bottom, v.pos.y);
    }
    ASSERT_GT(count, 0);
    // Across the map and at most a road's length (100 pixels) and its width beyond it.
    EXPECT_LE(low, 0.0f);
    EXPECT_GE(high, 240.0f);
    EXPECT_GE(low, -130.0f);
    EXPECT_LE(high, 370.0f);
    // The line to the north is 1,000 pixels above the map.
    EXPECT_GT(top, 100.0f);
    EXPECT_LT(bottom, 140.0f);
}

// The stretches of a line that may show in a 240-pixel box grown by 5 pixels: each keeps one
// segment beyond what is near on either side, and stretches that meet are one.
TEST(MinimapStretches, OnlyWhatIsNearTheBoxIsKept) {
    using Stretches = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<glm::vec2> points;
        Stretches kept;
    };
    const Case cases[] = {
        {"no point", {}, {}},
        {"one point inside", {{100, 100}}, {}},
        {"wholly inside", {{10, 10}, {100, 20}, {200, 200}}, {{0, 2}}},
        {"wholly away", {{-900, 0}, {-500, 0}, {-300, 50}}, {}},
        // West to east in 200-pixel steps: the segment from 0 to 200 and the one from 200 to 400
        // cross the box; one more on each side.
        {"crossing",
         {{-600, 100},
          {-400, 100},
          {-200, 100},
          {0, 100},
          {200, 100},
          {400, 100},
          {600, 100},
          {800, 100}},
         {{1, 6}}},
        // Through the box without a point in it.
        {"passing over", {{-1000, 120}, {1000, 120}}, {{0, 1}}},
        {"within the margin", {{-50, 244}, {300, 244}}, {{0, 1}}},
        {"beyond the margin", {{-50, 246}, {300, 246}, {300, 600}}, {}},
        // Out, far away and back: two stretches, each with its neighbours.
        {"out and back",
         {{100, 100},
          {100, 1000},
          {100, 2000},
          {100, 3000},
          {200, 3000},
          {200, 2000},
          {200, 1000},
          {200, 100}},
         {{0, 2}, {5, 7}}},
        // Out and back with only one far segment between: the two stretches are one.
        {"out and back close", {{100, 100}, {100, 1000}, {200, 1000}, {200, 100}}, {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stretchesNear(c.points, 0, 0, 240, 240, 5.0f), c.kept);
    }
}

}  // namespace
}  // namespace corvel::window
