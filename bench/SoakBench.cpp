// The soak: 100 levels played back to back in one run of the script runner, as a long session
// of the game plays them in one process: the level scripts of the tests, each five times, with
// the log kept as a run keeps it. It reports the memory in use after the first level and after
// the last. Target: growth under 1 MB.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/DriveToCommand.h"
#include "automation/ScriptRunner.h"
#include "platform/core/Engine.h"
#include "run/GameSceneSet.h"
#include "scenes/GameData.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

// Bytes the heap has handed out and not been given back.
double heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The resident size of the process, in bytes.
double residentSize() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

std::string hundredLevels() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(CORVEL_TESTS_DIR) / "scripts/levels"))
        if (entry.path().extension() == ".cbs") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::string script;
    for (int round = 0; round < 5; ++round) {
        for (const fs::path& file : files) {
            // Each level script starts as the suite runs it: in the main menu, started on a fresh
            // save with the run's seed. The level just played is left for the menu first: its
            // level controller writes the tank to the save every frame, the frame of the load
            // included, and would otherwise carry its fuel over the script's own.
            script += "load CorvelMainMenu\nstore clear\nsoak restart\nload CorvelMainMenu\n";
            std::ifstream in(file, std::ios::binary);
            script.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            script += "\nsoak sample\n";
        }
    }
    return script;
}

void BM_SoakHundredLevels(benchmark::State& state) {
    const std::string script = hundredLevels();
    struct Sample {
        double heap, resident;
    };
    std::vector<Sample> samples;
    int code = -1;
    std::ostringstream report;  // quiet: the failures and the summary only
    for (auto _ : state) {
        samples.clear();
        RunOptions options;
        options.dataDir = CORVEL_DATA_DIR;
        options.quiet = true;
        ScriptRunner runner(gameSceneSet(loadGameContent(CORVEL_DATA_DIR)), options);
        addDriveToCommand(runner);
        runner.addCommand("soak", [&](ScriptContext& context, const ScriptLine& line) {
            if (line.words.size() > 1 && line.words[1].text == "restart")
                context.engine().random().seed(options.seed);
            else
                samples.push_back({heapInUse(), residentSize()});
        });
        report.str("");
        code = runner.runText(script, report);
    }
    if (samples.size() < 2) {
        state.SkipWithError("the levels did not run");
        return;
    }
    if (code != ScriptRunner::kAllPassed) {
        std::fputs(report.str().c_str(), stderr);
        state.SkipWithError("a level's checks failed, so the soak did not play what it should");
        return;
    }
    const double kB = 1024.0;
    state.counters["levels"] = static_cast<double>(samples.size());
    state.counters["heap_start_kB"] = samples.front().heap / kB;
    state.counters["heap_end_kB"] = samples.back().heap / kB;
    state.counters["heap_growth_kB"] = (samples.back().heap - samples.front().heap) / kB;
    state.counters["rss_start_kB"] = samples.front().resident / kB;
    state.counters["rss_end_kB"] = samples.back().resident / kB;
    state.counters["rss_growth_kB"] = (samples.back().resident - samples.front().resident) / kB;
    state.counters["target_growth_kB"] = 1024;
}

}  // namespace

// One pass of 100 levels (minutes of game time each); run alone with
// ./corvel bench --benchmark_filter=Soak.
BENCHMARK(BM_SoakHundredLevels)->Iterations(1)->Unit(benchmark::kSecond);
