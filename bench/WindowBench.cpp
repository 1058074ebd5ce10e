#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Shape.h"
#include "platform/physics/Collider.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"
#include "window/DrawList.h"
#include "window/Gl.h"
#include "window/Renderer.h"
#include "window/WindowFrontEnd.h"
#include "window/WorldTarget.h"

using namespace corvel;

namespace {

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A level in the window (the first unless told; 1280x720 or 1920x1080, the benchmark's arguments)
// on whatever GL the machine has (Mesa's software renderer here, off-screen when there is no
// display), its opening cutscene over and the bus driving down the road; the first frames (shader
// compilation, the world's dressing) are done.
class DrivingInWindow {
  public:
    bool open(benchmark::State& state, int levelIndex = 0) {
        // Without a display the off-screen driver still renders with the same GL.
        if (window::WindowFrontEnd::missingDisplay().size())
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window::WindowOptions options;
        options.vsync = false;
        options.pauseWhenAway = false;
        // The window's size in pixels from the benchmark's arguments.
        options.width = static_cast<int>(state.range(0));
        options.height = static_cast<int>(state.range(1));
        std::string failure;
        if (!frontEnd.open(options, failure)) {
            state.SkipWithError(failure.c_str());
            return false;
        }
        registerGameScenes(engine, std::make_shared<GameData>(loadGameData(CORVEL_DATA_DIR)));
        Store& store = engine.store();
        store.setInt("CurrentLevel", levelIndex);
        store.setInt("isfirstgame", 1);
        engine.loadScene("GameScene");
        for (int i = 0; i < 16 * 60; ++i) engine.runFrame(kFrame);  // the opening cutscene
        GameManager& level = GameManager::gameInstance.require();
        level.ok();
        level.startEngine();
        bus = VehicleController::activePlayer();
        if (!bus) throw std::runtime_error("no bus in play");
        bus->setDriverInput(0.7f, 0.0f, 0.0f, false);
        // The world's scale in hundredths from the third argument (100 where none is given).
        frontEnd.setWorldScale(state.range(2) > 0 ? static_cast<float>(state.range(2)) / 100.0f
                                                  : 1.0f);
        for (int i = 0; i < 20; ++i) {  // shaders, dressing and buffers made
            engine.runFrame(kFrame);
            frontEnd.render(engine, static_cast<float>(kFrame));
            frontEnd.finish();
        }
        return true;
    }

    static constexpr double kFrame = 1.0 / 60.0;
    window::WindowFrontEnd frontEnd;
    Engine engine;
    VehicleController* bus = nullptr;
};

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// The arguments of the window's benchmarks: width, height and the world's scale in hundredths
// (the panels are drawn at full size whatever it is).
void windowSizes(benchmark::internal::Benchmark* b) {
    b->Args({1280, 720, 100})
        ->Args({1280, 720, 80})
        ->Args({1280, 720, 60})
        ->Args({1920, 1080, 100});
}

// A frame of "GameScene" in the window while the bus drives: the engine's frame, the world and
// the panels drawn, and the GL finished. The figures are over 400 frames; the CPU time is the
// whole process's, the software renderer's threads included, so it shows the work a frame costs
// whatever else the machine is doing.
// Targets: a median of at most 4 ms at 1280x720 and 6 ms at 1920x1080; on two cores (taskset -c
// 0,1 with LP_NUM_THREADS=2, the smallest machine the game runs on) a 99th percentile of at most
// 16.7 ms (60 frames a second) at 1280x720. The world's scale is fixed by the third argument;
// play chooses it from the frame time (1 on a machine that keeps up).
static void BM_WindowFrameWhileDriving(benchmark::State& state) {
    DrivingInWindow run;
    if (!run.open(state)) return;
    std::vector<double> total, simulation, drawing;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            const Clock::time_point start = Clock::now();
            run.engine.runFrame(DrivingInWindow::kFrame);
            simulation.push_back(millisecondsSince(start));
            const Clock::time_point simulated = Clock::now();
            run.frontEnd.render(run.engine, static_cast<float>(DrivingInWindow::kFrame));
            run.frontEnd.finish();
            run.frontEnd.present();
            drawing.push_back(millisecondsSince(simulated));
            total.push_back(millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = percentile(total, 0.5);
    state.counters["p99_ms"] = percentile(total, 0.99);
    state.counters["engine_median_ms"] = percentile(simulation, 0.5);
    state.counters["draw_median_ms"] = percentile(drawing, 0.5);
    // Where the slow frames come from: the game's frame or the drawing.
    state.counters["engine_p99_ms"] = percentile(simulation, 0.99);
    state.counters["draw_p99_ms"] = percentile(drawing, 0.99);
    state.counters["solids"] = static_cast<double>(run.frontEnd.lastSolids());
    state.counters["culled"] = static_cast<double>(run.frontEnd.lastCulled());
    state.counters["draw_calls"] = static_cast<double>(run.frontEnd.lastDrawCalls());
    state.counters["triangles"] = static_cast<double>(run.frontEnd.lastTriangles());
    state.counters["panel_triangles"] = static_cast<double>(run.frontEnd.lastPanelTriangles());
    state.counters["kmh"] = run.bus->speedKmh();
}
BENCHMARK(BM_WindowFrameWhileDriving)
    ->Apply(windowSizes)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Where the window's frame goes: the same frames with the GL waited for between the passes, the
// world (solids, sky, glows) and the panels timed apart. No target; waiting between the passes
// keeps them from overlapping, so their sum is above the frame above.
static void BM_WindowPassesWhileDriving(benchmark::State& state) {
    DrivingInWindow run;
    if (!run.open(state)) return;
    run.frontEnd.timePasses(true);
    std::vector<double> world, panels;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            run.engine.runFrame(DrivingInWindow::kFrame);
            run.frontEnd.render(run.engine, static_cast<float>(DrivingInWindow::kFrame));
            run.frontEnd.present();
            world.push_back(run.frontEnd.lastWorldMs());
            panels.push_back(run.frontEnd.lastPanelsMs());
        }
    }
    state.counters["world_median_ms"] = percentile(world, 0.5);
    state.counters["world_p99_ms"] = percentile(world, 0.99);
    state.counters["panels_median_ms"] = percentile(panels, 0.5);
    state.counters["panels_p99_ms"] = percentile(panels, 0.99);
}
BENCHMARK(BM_WindowPassesWhileDriving)
    ->Apply(windowSizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

namespace {

// The floors' window: 1280x720 on whatever GL the machine has, unpaced.
bool openFloorWindow(benchmark::State& state, window::WindowFrontEnd& frontEnd) {
    if (window::WindowFrontEnd::missingDisplay().size()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowOptions options;
    options.vsync = false;
    options.pauseWhenAway = false;
    options.width = 1280;
    options.height = 720;
    std::string failure;
    if (frontEnd.open(options, failure)) return true;
    state.SkipWithError(failure.c_str());
    return false;
}

// A floor's frames: 20 first, then 400 timed, their median and 99th percentile.
void timeFloorFrames(benchmark::State& state, const std::function<void()>& frame) {
    for (int i = 0; i < 20; ++i) frame();
    std::vector<double> total;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            const Clock::time_point start = Clock::now();
            frame();
            total.push_back(millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = percentile(total, 0.5);
    state.counters["p99_ms"] = percentile(total, 0.99);
}

}  // namespace

// The floor under the frames above, on the same GL in the same window: a frame that only clears
// and presents (0 boxes), and one of 1,000 lit boxes drawn instanced by the game's renderer, with
// its sky, on a cleared screen. No target: it says what any frame costs on this machine.
static void BM_WindowFloor(benchmark::State& state) {
    window::WindowFrontEnd frontEnd;
    if (!openFloorWindow(state, frontEnd)) return;
    std::string failure;
    window::Renderer renderer;
    if (!renderer.init(window::GlslDialect::Core330, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const int boxes = static_cast<int>(state.range(0));
    window::View view;
    view.eye = {0.0f, 30.0f, -60.0f};
    view.view = glm::lookAtLH(view.eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
    view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1280.0f / 720.0f, 0.5f, 700.0f);
    const window::Atmosphere air;
    window::DrawList list;
    auto frame = [&] {
        glViewport(0, 0, 1280, 720);
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (boxes > 0) {
            list.begin(view.projection * view.view, view.eye, view.farDistance);
            // A grid of boxes of 2 m on a side, 40 across, filling the view.
            for (int i = 0; i < boxes; ++i) {
                const glm::vec3 at{static_cast<float>(i % 40 - 20) * 3.0f, 1.0f,
                                   static_cast<float>(i / 40) * 3.0f - 30.0f};
                list.add(window::MeshId::Box,
                         glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(2.0f)),
                         {0.6f, 0.5f, 0.4f, window::material::kPlain});
            }
            renderer.draw(list, view, air, 1280, 720, 0.0f);
        }
        frontEnd.finish();
        frontEnd.present();
    };
    timeFloorFrames(state, frame);
    state.counters["drawn"] = static_cast<double>(list.keptCount());
}
BENCHMARK(BM_WindowFloor)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// What the world's smaller size costs before anything is drawn in it, on the same GL: a frame that
// clears the off-screen target at the given share of 1280x720 (hundredths) and stretches it onto
// the window, as the frames of a world drawn below full size do. No target: beside the floor of 0
// boxes it says what the stretch takes away from what the smaller world saves (on a software GL
// with few cores it is about what drawing the world at full size costs).
static void BM_WindowStretchFloor(benchmark::State& state) {
    window::WindowFrontEnd frontEnd;
    if (!openFloorWindow(state, frontEnd)) return;
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const int width = window::WorldTarget::scaled(1280, scale);
    const int height = window::WorldTarget::scaled(720, scale);
    window::WorldTarget target;
    if (!target.begin(width, height)) {
        state.SkipWithError("this GL cannot draw off-screen");
        return;
    }
    target.finish(1280, 720);
    timeFloorFrames(state, [&] {
        target.begin(width, height);
        glViewport(0, 0, width, height);
        glClearColor(0.5f, 0.6f, 0.7f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        target.finish(1280, 720);
        frontEnd.finish();
        frontEnd.present();
    });
}
BENCHMARK(BM_WindowStretchFloor)
    ->Arg(60)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

namespace {

// True when everything in object's tree is drawn or solid and nothing more (no scripts, no
// bodies): a part of the city that a copy of adds only what stands there.
bool onlyShapesAndColliders(const GameObject& object) {
    for (const auto& c : object.components())
        if (!dynamic_cast<const Shape*>(c.get()) && !dynamic_cast<const Collider*>(c.get()))
            return false;
    for (const Transform* child : object.transform().children())
        if (!onlyShapesAndColliders(child->gameObject())) return false;
    return true;
}

}  // namespace

// The frame of the benchmark above while the level's city exists 1, 2 or 4 times: the copies of
// its buildings, grounds and other standing parts lie 3 km apart along x, out of the view and
// beyond the draw distance. A frame that grows with what exists rather than with what is seen
// grows here. No target yet: it is the figure that culling by cells brings down.
static void BM_WindowCityScaling(benchmark::State& state) {
    DrivingInWindow run;
    if (!run.open(state)) return;
    std::vector<const GameObject*> standing;
    run.engine.forEachObject([&](const GameObject& o) {
        if (!o.parent() && o.activeInHierarchy() && onlyShapesAndColliders(o))
            standing.push_back(&o);
    });
    for (int copy = 1; copy < state.range(3); ++copy) {
        const Vector3 away{3000.0f * static_cast<float>(copy), 0.0f, 0.0f};
        for (const GameObject* o : standing)
            run.engine.instantiate(*o, o->transform().position() + away, o->transform().rotation());
    }
    for (int i = 0; i < 20; ++i) {  // the copies woken, the buffers grown
        run.engine.runFrame(DrivingInWindow::kFrame);
        run.frontEnd.render(run.engine, static_cast<float>(DrivingInWindow::kFrame));
        run.frontEnd.finish();
    }
    std::vector<double> total, simulation;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            const Clock::time_point start = Clock::now();
            run.engine.runFrame(DrivingInWindow::kFrame);
            simulation.push_back(millisecondsSince(start));
            run.frontEnd.render(run.engine, static_cast<float>(DrivingInWindow::kFrame));
            run.frontEnd.finish();
            run.frontEnd.present();
            total.push_back(millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = percentile(total, 0.5);
    state.counters["engine_median_ms"] = percentile(simulation, 0.5);
    state.counters["copied_roots"] = static_cast<double>(standing.size());
    state.counters["solids"] = static_cast<double>(run.frontEnd.lastSolids());
    state.counters["culled"] = static_cast<double>(run.frontEnd.lastCulled());
}
BENCHMARK(BM_WindowCityScaling)
    ->Args({1280, 720, 100, 1})
    ->Args({1280, 720, 100, 2})
    ->Args({1280, 720, 100, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The drawing alone, measured so that a busy machine disturbs it little: the bus stops at four
// places along its drive and each view is drawn 120 times over without the game moving on, the
// GL waited for between the passes. The figures are the lower tenth and the median of each view's
// frames (the world pass, and the whole frame), averaged over the four views. No target: it is
// the figure to compare two builds by, run after run, when the frame above swings with the load.
// Arguments: width, height, the world's scale in hundredths and the level (13 is played after
// dark: the street lamps, the headlights and the lit windows).
static void BM_WindowStillViews(benchmark::State& state) {
    DrivingInWindow run;
    if (!run.open(state, static_cast<int>(state.range(3)))) return;
    run.frontEnd.timePasses(true);
    constexpr int kViews = 4;
    double worldLow = 0, frameLow = 0, worldMedian = 0, frameMedian = 0;
    for (auto _ : state) {
        for (int view = 0; view < kViews; ++view) {
            for (int i = 0; i < 90; ++i) run.engine.runFrame(DrivingInWindow::kFrame);
            std::vector<double> world, frame;
            for (int i = 0; i < 120; ++i) {
                const Clock::time_point start = Clock::now();
                run.frontEnd.render(run.engine, 0.0f);
                run.frontEnd.finish();
                run.frontEnd.present();
                frame.push_back(millisecondsSince(start));
                world.push_back(run.frontEnd.lastWorldMs());
            }
            worldLow += percentile(world, 0.1) / kViews;
            frameLow += percentile(frame, 0.1) / kViews;
            worldMedian += percentile(world, 0.5) / kViews;
            frameMedian += percentile(frame, 0.5) / kViews;
        }
    }
    state.counters["world_p10_ms"] = worldLow;
    state.counters["world_median_ms"] = worldMedian;
    state.counters["frame_p10_ms"] = frameLow;
    state.counters["frame_median_ms"] = frameMedian;
}
BENCHMARK(BM_WindowStillViews)
    ->Args({1280, 720, 100, 0})
    ->Args({1280, 720, 60, 0})
    ->Args({1280, 720, 100, 13})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
