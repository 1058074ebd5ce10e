// The corvelbus executable stopped by real signals: headless runs, runs with a window and the game
// in play each end as on quitting (the store made durable), with one line naming the signal and
// the exit status 128 + its number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/Store.h"
#include "run/StopSignals.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

// A folder of this test alone, removed with it.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "corvel-stopsig-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }
};

// One corvelbus process with its output (standard output and error together) on a pipe.
struct Game {
    pid_t pid = -1;
    int output = -1;
    std::string seen;

    // Starts corvelbus with arguments; extra environment entries NAME=VALUE are added.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& env) {
        int ends[2];
        if (::pipe(ends) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(ends[1], 1);
            ::dup2(ends[1], 2);
            ::close(ends[0]);
            ::close(ends[1]);
            for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv{const_cast<char*>(CORVELBUS_EXE)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(CORVELBUS_EXE, argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        output = ends[0];
        return pid > 0;
    }
    // Reads the output until it holds text (false at its end first).
    bool readUntil(const std::string& text) {
        while (seen.find(text) == std::string::npos) {
            char chunk[4096];
            const ssize_t n = ::read(output, chunk, sizeof chunk);
            if (n <= 0) return false;
            seen.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }
    // Reads the rest of the output and waits for the process; its wait status.
    int finish() {
        readUntil(std::string(1, '\0'));  // to the end: the output never holds a NUL
        ::close(output);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    std::string lastLine() const {
        std::string text = seen;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }
};

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// A script that writes a key, says so, and then prints far more than a pipe holds before it
// waits: a run stopped while its output is not read sits in the prints, where no frame runs, so
// no periodic save can have made the key durable before the signal; only the save on the way
// out can.
std::string writeScript(const fs::path& dir) {
    const fs::path file = dir / "stop.cbs";
    std::ofstream script(file);
    script << "store set written int 7\nstore get written\n";
    for (int i = 0; i < 8000; ++i) script << "store get written\n";
    script << "wait 100000\n";
    return file.string();
}

}  // namespace

TEST(StopSignals, AStoppedRunSavesSaysSoAndExitsWithTheSignal) {
    struct Case {
        int signal;
        bool window;
    };
    const std::vector<Case> cases = {
        {SIGHUP, false},  {SIGINT, false},  {SIGQUIT, false}, {SIGTERM, false},
        {SIGPIPE, false}, {SIGALRM, false}, {SIGUSR1, false}, {SIGXCPU, false},
        {SIGINT, true},   {SIGTERM, true},  {SIGHUP, true},
    };
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    const std::string script = writeScript(scratch.dir);
    // Every run starts at once; each then waits, its pipe full, for its turn.
    std::vector<Game> games(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> args = {
            "run",           "--quiet", "--data",
            CORVEL_DATA_DIR, "--store", (scratch.dir / ("s" + std::to_string(i) + ".db")).string()};
        if (cases[i].window) args.push_back("--window");
        args.push_back(script);
        // Mesa and SDL keep a few allocations until exit: no leak checking with a window.
        std::vector<std::string> env;
        if (cases[i].window) env = {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"};
        ASSERT_TRUE(games[i].start(args, env));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string name = StopSignals::name(c.signal) + (c.window ? " --window" : "");
        Game& game = games[i];
        ASSERT_TRUE(game.readUntil("store written = int 7\n")) << name << ": " << game.seen;
        ::kill(game.pid, c.signal);
        const int status = game.finish();
        EXPECT_EQ(describe(status), "exit " + std::to_string(128 + c.signal)) << name;
        const std::string last = game.lastLine();
        EXPECT_EQ(last.rfind("error: line ", 0), 0u) << name << ": " << last;
        const std::string said = "the run was interrupted (" + StopSignals::name(c.signal) + ")";
        EXPECT_TRUE(last.ends_with(said)) << name << ": " << last;

        Store saved;
        ASSERT_TRUE(saved.open(scratch.dir / ("s" + std::to_string(i) + ".db"))) << name;
        EXPECT_EQ(saved.getInt("written", -1), 7) << name << ": the key was not saved";
    }
}

// The game in its window, stopped by the terminal closing or by Ctrl-\ (which once skipped the
// save), and by SIGTERM: it ends as on closing the window and says why.
TEST(StopSignals, ThePlayedGameEndsAsOnClosingItsWindow) {
    const std::vector<int> signals = {SIGHUP, SIGQUIT, SIGTERM};
    Scratch scratch;
    ASSERT_FALSE(scratch.dir.empty());
    std::vector<Game> games(signals.size());
    std::vector<fs::path> stores;
    for (std::size_t i = 0; i < signals.size(); ++i) {
        stores.push_back(scratch.dir / ("p" + std::to_string(i) + ".db"));
        ASSERT_TRUE(
            games[i].start({"play", "--data", CORVEL_DATA_DIR, "--store", stores[i].string()},
                           {"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"}));
    }
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const std::string name = StopSignals::name(signals[i]);
        // The store is opened after the signals are caught: once it exists, the game is up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(stores[i]) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(stores[i])) << name;
        ::kill(games[i].pid, signals[i]);
        const int status = games[i].finish();
        EXPECT_EQ(describe(status), "exit " + std::to_string(128 + signals[i])) << name;
        EXPECT_EQ(games[i].lastLine(), "corvelbus play: stopped by " + name +
                                           "; the game ended as on closing its window")
            << name << ": " << games[i].seen;
    }
}
