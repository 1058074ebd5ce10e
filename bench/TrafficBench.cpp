#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "city/CityLife.h"
#include "city/Traffic.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/GameData.h"
#include "scenes/GameScenes.h"
#include "window/WindowFrontEnd.h"

using namespace corvel;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first level with its opening cutscene over and the bus driving down the road, its traffic
// filled to `cars` (out of sight, as in play).
void startDriving(Engine& engine) {
    registerGameScenes(engine, std::make_shared<GameData>(loadGameData(CORVEL_DATA_DIR)));
    Store& store = engine.store();
    store.setInt("CurrentLevel", 0);
    store.setInt("isfirstgame", 1);
    engine.service<CityLife>().density = 0.0f;
    engine.loadScene("GameScene");
    for (int i = 0; i < 16 * 60; ++i) engine.runFrame(kFrame);  // the opening cutscene
    GameManager& level = GameManager::gameInstance.require();
    level.ok();
    level.startEngine();
    VehicleController* bus = VehicleController::activePlayer();
    if (!bus) throw std::runtime_error("no bus in play");
    bus->setDriverInput(0.0f, 1.0f, 0.0f, false);
}

// The bus in play drives on (measuring) or stands (while the streets fill).
void drive(bool on) {
    if (VehicleController* bus = VehicleController::activePlayer())
        bus->setDriverInput(on ? 0.35f : 0.0f, on ? 0.0f : 1.0f, 0.0f, false);
}

// Fills the streets to exactly `cars` and lets them settle; false when they never got there.
bool fillTo(Engine& engine, int cars) {
    Traffic* traffic = engine.findObjectOfType<Traffic>();
    if (!traffic) return false;
    traffic->cars = cars;
    traffic->levelDensity = 1.0f;
    engine.service<CityLife>().density = cars > 0 ? 1.0f : 0.0f;
    for (int i = 0; i < 60 * 60 && traffic->activeCars() != cars; ++i) engine.runFrame(kFrame);
    for (int i = 0; i < 120; ++i) engine.runFrame(kFrame);
    return traffic->activeCars() == cars;
}

// Puts cars out until there are `cars`, spread along the long lanes, wherever the camera looks
// (a benchmark needs the count exact); they drive on from there.
bool placeTo(Engine& engine, int cars) {
    Traffic* traffic = engine.findObjectOfType<Traffic>();
    if (!traffic) return false;
    traffic->fillAndEmpty = false;
    std::vector<int> lanes;
    for (std::size_t i = 0; i < traffic->lanes().size(); ++i)
        if (traffic->lanes()[i].length > 300.0f) lanes.push_back(static_cast<int>(i));
    if (lanes.empty()) return false;
    const int count = static_cast<int>(lanes.size());
    for (int j = traffic->activeCars(); j < cars; ++j) {
        const int lane = lanes[static_cast<std::size_t>(j % count)];
        if (!traffic->place(lane, 15.0f + 35.0f * static_cast<float>(j / count), 8.0f))
            return false;
    }
    for (int i = 0; i < 120; ++i) engine.runFrame(kFrame);
    return traffic->activeCars() == cars;
}

}  // namespace

// The headless frame of "GameScene" while the bus drives, with 0, 50 and 200 cars in the streets,
// all in one run so the figures stand beside each other: the median frame at each count, and the
// cost of one car (the difference between 200 cars and none, per car). Target: 200 cars cost less
// than 1 ms a frame.
static void BM_TrafficHeadlessFrame(benchmark::State& state) {
    Engine engine;
    startDriving(engine);
    const int counts[] = {0, 50, 200};
    double frame[3] = {0.0, 0.0, 0.0};
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            if (!placeTo(engine, counts[k])) {
                state.SkipWithError("the streets never held the cars asked for");
                return;
            }
            std::vector<double> times;
            drive(true);
            for (int i = 0; i < 600; ++i) {
                const Clock::time_point start = Clock::now();
                engine.runFrame(kFrame);
                times.push_back(millisecondsSince(start));
            }
            frame[k] = median(times);
            drive(false);
        }
    }
    state.counters["frame_ms_0_cars"] = frame[0];
    state.counters["frame_ms_50_cars"] = frame[1];
    state.counters["frame_ms_200_cars"] = frame[2];
    state.counters["ms_for_200_cars"] = frame[2] - frame[0];
    state.counters["us_per_car"] = (frame[2] - frame[0]) * 1000.0 / 200.0;
}
BENCHMARK(BM_TrafficHeadlessFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The window's frame (1280x720, the machine's GL, off-screen without a display) while the bus
// drives through the first level's streets: empty as today, with the level's own traffic, and with
// three times as many cars, in the same run. No target of its own: the window's frame targets
// (a median of at most 4 ms at 1280x720) hold with traffic as without.
static void BM_TrafficWindowFrame(benchmark::State& state) {
    if (window::WindowFrontEnd::missingDisplay().size()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window::WindowFrontEnd frontEnd;
    window::WindowOptions options;
    options.vsync = false;
    options.pauseWhenAway = false;
    options.width = 1280;
    options.height = 720;
    std::string failure;
    if (!frontEnd.open(options, failure)) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Engine engine;
    startDriving(engine);
    auto frames = [&](int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            const Clock::time_point start = Clock::now();
            engine.runFrame(kFrame);
            frontEnd.render(engine, static_cast<float>(kFrame));
            frontEnd.finish();
            frontEnd.present();
            times.push_back(millisecondsSince(start));
        }
        return median(times);
    };
    frames(20);  // shaders, dressing and buffers made
    const int cars[] = {0, 20, 60};
    const char* names[] = {"median_ms_empty", "median_ms_level_traffic", "median_ms_60_cars"};
    for (auto _ : state)
        for (int k = 0; k < 3; ++k) {
            if (!fillTo(engine, cars[k])) {
                state.SkipWithError("the streets never held the cars asked for");
                return;
            }
            drive(true);
            state.counters[names[k]] = frames(300);
            drive(false);
        }
    state.counters["solids"] = static_cast<double>(frontEnd.lastSolids());
}
BENCHMARK(BM_TrafficWindowFrame)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
