#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"
#include "window/WindowFrontEnd.h"

using namespace corvel;

namespace {

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

}  // namespace

// A frame of "GameScene" in the window at 1280x720 on whatever GL the machine has (Mesa's software
// renderer here, off-screen when there is no display): the engine's frame, the world and the
// panels drawn, and the GL finished, while the bus drives down the first level's road. The first
// frames (shader compilation, the world's dressing) are left out; the figures are over 400 frames.
// Target: a median of at most 8.3 ms (120 frames a second).
static void BM_WindowFrameWhileDriving(benchmark::State& state) {
    // Without a display the off-screen driver still renders with the same GL.
    if (window::WindowFrontEnd::missingDisplay().size()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowFrontEnd frontEnd;
    window::WindowOptions options;
    options.vsync = false;
    options.pauseWhenAway = false;
    std::string failure;
    if (!frontEnd.open(options, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Engine engine;
    registerGameScenes(engine, std::make_shared<GameData>(loadGameData(CORVEL_DATA_DIR)));
    Store& store = engine.store();
    store.setInt("CurrentLevel", 0);
    store.setInt("isfirstgame", 1);
    engine.loadScene("GameScene");
    const double frame = 1.0 / 60.0;
    for (int i = 0; i < 16 * 60; ++i) engine.runFrame(frame);  // the opening cutscene
    GameManager& level = GameManager::gameInstance.require();
    level.ok();
    level.startEngine();
    VehicleController* bus = VehicleController::activePlayer();
    if (!bus) throw std::runtime_error("no bus in play");
    bus->setDriverInput(0.7f, 0.0f, 0.0f, false);
    for (int i = 0; i < 20; ++i) {  // shaders, dressing and buffers made
        engine.runFrame(frame);
        frontEnd.render(engine, static_cast<float>(frame));
        frontEnd.finish();
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> total, simulation, drawing;
    for (auto _ : state) {
        for (int i = 0; i < 400; ++i) {
            const Clock::time_point start = Clock::now();
            engine.runFrame(frame);
            const Clock::time_point simulated = Clock::now();
            frontEnd.render(engine, static_cast<float>(frame));
            frontEnd.finish();
            frontEnd.present();
            const Clock::time_point end = Clock::now();
            simulation.push_back(
                std::chrono::duration<double, std::milli>(simulated - start).count());
            drawing.push_back(std::chrono::duration<double, std::milli>(end - simulated).count());
            total.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    state.counters["median_ms"] = percentile(total, 0.5);
    state.counters["p99_ms"] = percentile(total, 0.99);
    state.counters["engine_median_ms"] = percentile(simulation, 0.5);
    state.counters["draw_median_ms"] = percentile(drawing, 0.5);
    state.counters["solids"] = static_cast<double>(frontEnd.lastSolids());
    state.counters["culled"] = static_cast<double>(frontEnd.lastCulled());
    state.counters["draw_calls"] = static_cast<double>(frontEnd.lastDrawCalls());
    state.counters["kmh"] = bus->speedKmh();
}
BENCHMARK(BM_WindowFrameWhileDriving)->Iterations(1)->Unit(benchmark::kMillisecond);
