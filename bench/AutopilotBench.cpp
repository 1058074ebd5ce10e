#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>

#include <time.h>

#include "city/CityLife.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/roads/Autopilot.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "run/GameRun.h"
#include "run/GameSceneSet.h"

using namespace corvel;

namespace {

const GameContent& gameContent() {
    static const GameContent content = loadGameContent(CORVEL_DATA_DIR);
    return content;
}

// The processor time this thread has used: the figure a loaded machine disturbs least.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs frames of frame seconds until done holds or limit seconds of game time pass; returns the
// game time run.
template <class Done>
double runUntil(Engine& engine, double frame, double limit, Done done) {
    double t = 0.0;
    while (!done() && t < limit) {
        engine.runFrame(frame);
        t += frame;
    }
    return t;
}

// Drives the bus in play to the object named name with a fresh autopilot, as "drive to" does.
double driveTo(Engine& engine, double frame, const char* name) {
    GameObject* target = engine.findObject(name);
    VehicleController* bus = VehicleController::activePlayer();
    if (!target || !bus) throw std::runtime_error(std::string("nothing to drive to ") + name);
    GameObject* holder = engine.createObject("Autopilot");
    Autopilot* pilot = holder->addComponent<Autopilot>();
    pilot->drive(*bus, target->transform().position(), target->getComponent<Collider>());
    const double t = runUntil(engine, frame, 120.0,
                              [&] { return pilot->status() != Autopilot::Status::Driving; });
    if (!pilot->arrived())
        throw std::runtime_error(std::string("drive to ") + name + ": " + pilot->failure());
    engine.destroy(holder);
    return t;
}

// The first level, played as a player who has just started would, with the autopilot at the
// wheel: the level loaded, the cutscene and the information panel passed, the engine started, the
// first stop, the three passengers aboard, the arrival and its closing scene up to the
// level-complete panel. Returns the game seconds it took; adds the real seconds spent in the
// level's frames (after its load, before the run closes) to playing, in processor time, and the
// colliders of the level to colliders.
struct PlayTally {
    double playing = 0.0;
    std::size_t colliders = 0;
    std::uint64_t objectChanges = 0;  // objects and components that came or went while playing
};
double playFirstLevel(double frame, PlayTally& tally) {
    // Started as every front end starts the game, on a throwaway store.
    GameRun run(gameSceneSet(gameContent()));
    run.open();
    Engine& engine = run.engine();
    // The empty city, as the suite's scripts play it; the traffic's and the people's own
    // benchmarks measure the city's life.
    engine.service<CityLife>().density = 0.0f;
    Store& store = engine.store();
    store.setInt("CurrentLevel", 0);
    store.setInt("CurrentBus", 0);
    store.setInt("isfirstgame", 1);
    store.setInt("coins", 0);
    engine.loadScene("GameScene");
    // The opening cutscene; the load happens at the end of its first frame, and the clock of the
    // level's frames starts after it.
    double started = 0.0;
    std::uint64_t changesBefore = 0;
    int asked = 0;
    double t = runUntil(engine, frame, 16.0, [&] {
        if (++asked == 2) {
            started = threadSeconds();
            changesBefore = engine.objectChanges();
        }
        return false;
    });
    GameManager& level = GameManager::gameInstance.require();
    level.ok();
    level.startEngine();
    t += driveTo(engine, frame, "BusStop1");
    level.doorOpen();
    t += runUntil(engine, frame, 30.0, [&] { return level.totalPas >= 3; });
    t += driveTo(engine, frame, "Arrival 1");
    t += runUntil(engine, frame, 13.0,
                  [&] { return level.gameComPanel.require().activeInHierarchy(); });
    tally.playing += threadSeconds() - started;
    tally.colliders = PhysicsWorld::of(engine).colliderCount();
    tally.objectChanges += engine.objectChanges() - changesBefore;
    if (!level.gameComPanel->activeInHierarchy())
        throw std::runtime_error("the level did not end complete");
    return t;
}

}  // namespace

// A whole level played by the autopilot headless, at the runner's default frame of 1/60 s and at a
// coarse 0.1 s frame (the physics step stays 0.02 s). "s_per_game_min" is seconds of real time per
// minute of game time, the level's load and the run's closing included; "x_real_time" is how much
// faster than real time the level's frames run by the processor time they take, the load and
// the closing left out. Target: at least
// 10,000 times faster than real time.
static void BM_AutopilotPlaysTheFirstLevel(benchmark::State& state) {
    const double frame = 1.0 / static_cast<double>(state.range(0));
    double gameSeconds = 0.0;
    PlayTally tally;
    for (auto _ : state) gameSeconds += playFirstLevel(frame, tally);
    state.counters["x_real_time"] = tally.playing > 0.0 ? gameSeconds / tally.playing : 0.0;
    state.counters["colliders"] = static_cast<double>(tally.colliders);
    state.counters["object_changes"] = benchmark::Counter(static_cast<double>(tally.objectChanges),
                                                          benchmark::Counter::kAvgIterations);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["s_per_game_min"] = benchmark::Counter(
        gameSeconds / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutopilotPlaysTheFirstLevel)->Arg(60)->Arg(10)->Unit(benchmark::kMillisecond);
