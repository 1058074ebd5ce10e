#include <benchmark/benchmark.h>

#include "city/CityLife.h"
#include "city/PedestrianCrowd.h"
#include "level/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "platform/vehicle/VehicleController.h"
#include "run/GameRun.h"
#include "run/GameSceneSet.h"

using namespace corvel;

namespace {

const GameContent& peopleContent() {
    static const GameContent content = loadGameContent(CORVEL_DATA_DIR);
    return content;
}

}  // namespace

// The headless frame of the first level while the bus drives down a street, with 0 and 100
// people on the pavements round it (a full city): the difference over 100 is what one person adds
// to a frame (walking, keeping out of the bus's way, its solid body in the physics step, appearing
// and vanishing). Target: 100 people cost at most 0.5 ms a frame (5 us each).
static void BM_PedestriansHeadlessFrame(benchmark::State& state) {
    GameRun run(gameSceneSet(peopleContent()));
    run.open();
    Engine& engine = run.engine();
    engine.store().setInt("CurrentLevel", 0);
    engine.store().setInt("CurrentBus", 0);
    // An empty city for the figure without people, a full one for the rest.
    engine.service<CityLife>().density = state.range(0) > 0 ? 1.0f : 0.0f;
    engine.loadScene("GameScene");
    const double frame = 1.0 / 60.0;
    for (int i = 0; i < 60 * 16; ++i) engine.runFrame(frame);  // the opening cutscene
    GameManager& level = GameManager::gameInstance.require();
    level.ok();
    level.startEngine();
    PedestrianCrowd* crowd = engine.findObjectOfType<PedestrianCrowd>(true);
    if (!crowd) {
        state.SkipWithError("the level has no crowd");
        return;
    }
    crowd->people = static_cast<int>(state.range(0));
    for (int i = 0; i < 120; ++i) engine.runFrame(frame);  // the pavements filled
    VehicleController* bus = VehicleController::activePlayer();
    if (bus) bus->setDriverInput(0.3f, 0.0f, 0.0f, false);
    int frames = 0;
    for (auto _ : state) {
        engine.runFrame(frame);
        // Held to a gentle pace along the street, so the crowd round it keeps changing.
        if (bus && ++frames % 60 == 0)
            bus->setDriverInput(bus->speedKmh() < 30.0f ? 0.3f : 0.0f, 0.0f, 0.0f, false);
    }
    state.counters["people"] = crowd->live();
}
BENCHMARK(BM_PedestriansHeadlessFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);
