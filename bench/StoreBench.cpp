#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"
#include "progress/_Player_Prefs.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

// A scratch folder for a real store file, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "corvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    fs::path file() const { return path_ / "store.db"; }

  private:
    fs::path path_;
};

// An engine whose store is a real file holding what a player who has been playing a while has:
// progress, owned buses and accessories, the fitted slot of every bus.
void fillLikeASave(Engine& engine, const fs::path& file, benchmark::State& state) {
    if (!engine.store().open(file)) state.SkipWithError("cannot open the store file");
    _Player_Prefs::SetStatus(1);
    _Player_Prefs::SetCurrentLevel(6);
    _Player_Prefs::SetMode1Level(7);
    _Player_Prefs::addCoins(1250);
    _Player_Prefs::setName("Ana");
    for (int bus = 0; bus < 8; ++bus) {
        _Player_Prefs::SetUnLockBus(bus);
        for (int category = 0; category < 10; ++category) {
            _Player_Prefs::setEquipped(bus, category, 1);
            _Player_Prefs::SetUnLockAcessorie(1, category, bus);
        }
    }
    _Player_Prefs::SetFuel(62.0f);
    engine.store().flush();
}

}  // namespace

// The level stores the fuel level every frame. Target: at most 50 ns.
static void BM_StoreSetFuelEveryFrame(benchmark::State& state) {
    ScratchDir dir;
    Engine engine;
    fillLikeASave(engine, dir.file(), state);
    float fuel = 62.0f;
    for (auto _ : state) {
        fuel -= 0.0001f;  // a new value each frame, as while driving
        _Player_Prefs::SetFuel(fuel);
    }
    benchmark::DoNotOptimize(engine.store().getFloat("CurrentFuel"));
}
BENCHMARK(BM_StoreSetFuelEveryFrame);

// The once-a-second flush of a typical dirty set: the fuel and the coins. Target: at most 200 us.
static void BM_StoreFlushFuelAndCoins(benchmark::State& state) {
    ScratchDir dir;
    Engine engine;
    fillLikeASave(engine, dir.file(), state);
    float fuel = 62.0f;
    for (auto _ : state) {
        fuel -= 0.01f;
        _Player_Prefs::SetFuel(fuel);
        _Player_Prefs::addCoins(1);
        if (!engine.store().flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreFlushFuelAndCoins)->Unit(benchmark::kMicrosecond);

// The alternative the store avoids: committing every fuel write to SQLite at once. No target;
// "ratio" is how many in-memory writes one such commit costs.
static void BM_StoreCommitEveryFuelWrite(benchmark::State& state) {
    ScratchDir dir;
    Engine engine;
    fillLikeASave(engine, dir.file(), state);
    float fuel = 62.0f;
    const auto loopStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        fuel -= 0.0001f;
        _Player_Prefs::SetFuel(fuel);
        engine.store().flush();
    }
    const auto loopElapsed = std::chrono::steady_clock::now() - loopStart;
    const double commitNs = std::chrono::duration<double, std::nano>(loopElapsed).count() /
                            static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);

    // The in-memory write on the same store, timed here so the ratio needs no other benchmark.
    constexpr int kWrites = 1'000'000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kWrites; ++i) {
        fuel -= 0.0001f;
        _Player_Prefs::SetFuel(fuel);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double memoryNs = std::chrono::duration<double, std::nano>(elapsed).count() / kWrites;
    engine.store().flush();
    state.counters["commit_ns"] = commitNs;
    state.counters["memory_ns"] = memoryNs;
    state.counters["ratio"] = commitNs / memoryNs;
}
BENCHMARK(BM_StoreCommitEveryFuelWrite)->Unit(benchmark::kMicrosecond);
