// The world drawn below the window's size on a slow machine: the scale the frame times choose,
// and the picture a reduced scale gives.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "window/WindowFrontEnd.h"
#include "window/WorldTarget.h"

namespace corvel::window {
namespace {

TEST(ResolutionGovernor, FollowsTheFrameTimesBetweenItsFloorAndFullSize) {
    using G = ResolutionGovernor;
    const double fast = G::kBudget * 0.4;
    const double even = G::kBudget * 0.8;  // neither slow nor with room to grow
    const double slow = G::kBudget * 1.5;
    struct Phase {
        double seconds;
        int frames;
    };
    struct Case {
        const char* name;
        float fixed;  // 0: automatic
        std::vector<Phase> phases;
        float expected;
    };
    const Case cases[] = {
        {"a fast machine stays at full size", 0.0f, {{fast, 600}}, 1.0f},
        {"one settling period of slow frames takes one step",
         0.0f,
         {{slow, G::kSettleFrames}},
         0.9f},
        {"slow frames that get no faster below full size go back to it",
         0.0f,
         {{slow, 40 * G::kSettleFrames}},
         1.0f},
        {"a few slow frames among fast ones change nothing",
         0.0f,
         {{fast, 20}, {slow, 3}, {fast, 22}, {fast, 600}},
         1.0f},
        {"frames at the edge of the budget hold the scale",
         0.0f,
         {{slow, 2 * G::kSettleFrames}, {even, 20 * G::kSettleFrames}},
         0.8f},
        {"the scale comes back once the frames have room",
         0.0f,
         {{slow, 10 * G::kSettleFrames}, {fast, 10 * G::kSettleFrames}},
         1.0f},
        {"a fixed scale ignores the frame times", 0.0f + 0.7f, {{slow, 600}, {fast, 600}}, 0.7f},
        {"nonsense times are ignored",
         0.0f,
         {{std::nan(""), 600}, {-1.0, 600}, {INFINITY, 600}},
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G governor;
        if (c.fixed > 0.0f)
            governor.fix(c.fixed);
        else
            governor.automatic();
        for (const Phase& p : c.phases)
            for (int i = 0; i < p.frames; ++i) governor.frameTook(p.seconds);
        EXPECT_FLOAT_EQ(governor.scale(), c.expected);
    }
}

// Frames whose time follows the world's scale, as a machine's would: a part that does not
// shrink, the world's pixels that shrink with its area, and the stretch onto the window that
// drawing below full size adds.
TEST(ResolutionGovernor, StaysAtTheFloorOnlyWhereItPays) {
    using G = ResolutionGovernor;
    struct Machine {
        const char* name;
        double fixed, world, stretch;  // seconds
        float settled;                 // where the scale ends, whatever the start
    };
    const Machine machines[] = {
        {"pixels cost much, the stretch little", 0.006, 0.020, 0.001, 0.6f},
        {"the stretch eats what the smaller world saves", 0.010, 0.010, 0.008, 1.0f},
        {"fast enough at full size", 0.004, 0.004, 0.001, 1.0f},
    };
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.name);
        G governor;
        governor.automatic();
        float lowest = 1.0f;
        for (int frame = 0; frame < 30 * G::kSettleFrames; ++frame) {
            const double s = governor.scale();
            governor.frameTook(m.fixed + m.world * s * s + (s < 1.0 ? m.stretch : 0.0));
            lowest = std::min(lowest, governor.scale());
        }
        EXPECT_FLOAT_EQ(governor.scale(), m.settled);
        EXPECT_GE(lowest, G::kFloor);
    }
    // Held at full size, the governor tries the smaller sizes again after its holding periods.
    G governor;
    governor.automatic();
    int returns = 0;
    float last = 1.0f;
    // A try is four steps down and a period at the floor; then the hold.
    for (int frame = 0; frame < 2 * (5 + G::kHoldPeriods) * G::kSettleFrames; ++frame) {
        governor.frameTook(G::kBudget * 1.5);
        if (governor.scale() < 1.0f && last >= 1.0f) ++returns;
        last = governor.scale();
    }
    EXPECT_EQ(returns, 2) << "tried once, held, tried again";
}

TEST(ResolutionGovernor, AFixedScaleKeepsToTheReadableRange) {
    const struct {
        float asked, kept;
    } cases[] = {{0.2f, 0.6f}, {0.75f, 0.75f}, {1.0f, 1.0f}, {3.0f, 1.0f}, {NAN, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        ResolutionGovernor governor;
        governor.fix(c.asked);
        EXPECT_FALSE(governor.isAutomatic());
        EXPECT_FLOAT_EQ(governor.scale(), c.kept);
    }
    EXPECT_EQ(WorldTarget::scaled(1280, 0.6f), 768);
    EXPECT_EQ(WorldTarget::scaled(1, 0.6f), 1);
}

// A scene of a few coloured boxes on a ground, seen from above (the front end's view of a scene
// without a camera), drawn at full size and at 0.6: the same picture, only softer.
TEST(WorldScale, AReducedScaleDrawsTheSamePictureStretchedToTheWindow) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowFrontEnd frontEnd;
    WindowOptions options;
    options.width = 320;
    options.height = 180;
    options.vsync = false;
    options.pauseWhenAway = false;
    std::string failure;
    ASSERT_TRUE(frontEnd.open(options, failure)) << failure;
    EXPECT_FLOAT_EQ(frontEnd.worldScale(), 1.0f) << "a script's window draws at full size";
    Engine engine;
    engine.registerScene("Boxes", [](Engine& e) {
        GameObject* ground = e.createObject("Ground");
        ground->addComponent<Shape>(Shape::Kind::Box, Vector3{400.0f, 0.2f, 400.0f},
                                    Vector3{0.3f, 0.6f, 0.3f}, Shape::Look::Ground);
        const Vector3 colours[] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.9f}, {0.9f, 0.9f, 0.1f}};
        for (int i = 0; i < 3; ++i) {
            GameObject* box = e.createObject("Box" + std::to_string(i));
            box->transform().setPosition({-60.0f + 60.0f * static_cast<float>(i), 15.0f, 0.0f});
            box->addComponent<Shape>(Shape::Kind::Box, Vector3{40.0f, 30.0f, 40.0f}, colours[i],
                                     Shape::Look::Plain);
        }
    });
    engine.loadScene("Boxes");
    engine.runFrame(0.02);
    frontEnd.render(engine, 0.0f);  // the scene's dressing is made behind a loading frame
    const Picture full = frontEnd.capture(engine);
    frontEnd.setWorldScale(0.6f);
    const Picture reduced = frontEnd.capture(engine);
    ASSERT_EQ(full.width, 320);
    ASSERT_EQ(reduced.width, full.width);
    ASSERT_EQ(reduced.height, full.height);
    EXPECT_NE(reduced.rgb, full.rgb) << "the scale changed nothing";
    // Blocks of 16 x 16 pixels keep their colour within a few levels: the picture is stretched
    // onto the whole window, not drawn into a corner of it.
    int worst = 0;
    for (int by = 0; by < full.height / 16; ++by) {
        for (int bx = 0; bx < full.width / 16; ++bx) {
            for (int c = 0; c < 3; ++c) {
                long sumFull = 0, sumReduced = 0;
                for (int y = by * 16; y < by * 16 + 16; ++y) {
                    for (int x = bx * 16; x < bx * 16 + 16; ++x) {
                        const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 3 + c;
                        sumFull += full.rgb[at];
                        sumReduced += reduced.rgb[at];
                    }
                }
                worst = std::max(worst, static_cast<int>(std::labs(sumFull - sumReduced) / 256));
            }
        }
    }
    EXPECT_LE(worst, 24) << "a block's average colour moved by " << worst << " levels";
    frontEnd.setWorldScale(1.0f);
    EXPECT_EQ(frontEnd.capture(engine).rgb, full.rgb) << "full size again draws as before";
}

}  // namespace
}  // namespace corvel::window
