// The start of corvelbus play, as a player meets it: the game launched as a process of its own,
// off-screen where there is no display, with a fresh store, until its first main-menu frame is
// presented; and what it holds after a while on the menu. Play prints its own figures under
// CORVELBUS_PLAY_PROBE (window/PlayProbe.h); the launch is timed from here.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "window/WindowFrontEnd.h"

extern char** environ;

namespace {

struct PlayFigures {
    std::string failure;           // empty when play ran and printed its lines
    double launchToFirstMs = 0.0;  // from before the launch to the first frame's line
    double ownFirstMs = 0.0;       // what play measured from its own start
    double residentMb = 0.0;       // after the frames
    double peakMb = 0.0;
};

// Launches play for frames presented frames and reads its probe lines from its standard error.
PlayFigures launchPlay(int frames) {
    PlayFigures figures;
    if (corvel::window::WindowFrontEnd::missingDisplay().size())
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("CORVELBUS_PLAY_PROBE", std::to_string(frames).c_str(), 1);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("corvel-startbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "store.db").string();
    std::filesystem::remove(store);

    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        figures.failure = "no pipe";
        return figures;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
    std::vector<std::string> args = {CORVELBUS_EXE, "play", "--store", store};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto launched = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, CORVELBUS_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        figures.failure = "corvelbus cannot be launched";
        return figures;
    }
    FILE* err = ::fdopen(pipeEnds[0], "r");
    char line[512];
    std::string said;
    bool first = false, memory = false;
    while (err && std::fgets(line, sizeof line, err)) {
        said += line;
        double ms = 0.0;
        unsigned long long n = 0, resident = 0, peak = 0;
        if (!first && std::sscanf(line, "play: first frame after %lf ms", &ms) == 1) {
            figures.launchToFirstMs = std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - launched)
                                          .count();
            figures.ownFirstMs = ms;
            first = true;
        }
        if (std::sscanf(line, "play: %llu frames, resident %llu kB, peak %llu kB", &n, &resident,
                        &peak) == 3) {
            figures.residentMb = static_cast<double>(resident) / 1024.0;
            figures.peakMb = static_cast<double>(peak) / 1024.0;
            memory = true;
        }
    }
    if (err) std::fclose(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    if (!first || !memory || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        figures.failure = "play did not show its menu: " + said;
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

// Cold start: launch to the first presented menu frame, each launch a fresh process and store.
// Target: a median of at most 150 ms.
static void BM_LaunchToTheFirstMenuFrame(benchmark::State& state) {
    std::vector<double> launch, own;
    for (auto _ : state) {
        const PlayFigures figures = launchPlay(1);
        if (!figures.failure.empty()) {
            state.SkipWithError(figures.failure.c_str());
            return;
        }
        state.SetIterationTime(figures.launchToFirstMs / 1000.0);
        launch.push_back(figures.launchToFirstMs);
        own.push_back(figures.ownFirstMs);
    }
    state.counters["median_ms"] = median(launch);
    state.counters["min_ms"] = *std::min_element(launch.begin(), launch.end());
    state.counters["own_median_ms"] = median(own);
}
BENCHMARK(BM_LaunchToTheFirstMenuFrame)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Play's memory after 600 frames on the main menu (ten seconds of it at 60 frames a second).
// Target: at most 150 MB resident.
static void BM_LaunchMemoryAfterMenuFrames(benchmark::State& state) {
    PlayFigures figures;
    for (auto _ : state) {
        figures = launchPlay(600);
        if (!figures.failure.empty()) {
            state.SkipWithError(figures.failure.c_str());
            return;
        }
    }
    state.counters["resident_mb"] = figures.residentMb;
    state.counters["peak_mb"] = figures.peakMb;
}
BENCHMARK(BM_LaunchMemoryAfterMenuFrames)->Iterations(1)->Unit(benchmark::kMillisecond);
