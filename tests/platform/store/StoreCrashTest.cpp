// The store under a game that is killed: a child process plays (frames, scene loads, writes to
// the store every frame, flushes as the engine does them) and is killed with SIGKILL at random
// moments. After every kill the file must pass SQLite's integrity check, open without being moved
// aside, and hold every value that had been made durable before the kill.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/PreferenceStore.h"
#include "platform/store/Store.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

constexpr int kSlots = 30;

// Everything a frame writes is a function of its generation, so a store read back after a kill
// must show one whole generation.
float fuelOf(int generation) {
    return static_cast<float>(62.0 - (generation % 6200) * 0.01);
}
std::string nameOf(int generation) {
    return "player " + std::to_string(generation) + std::string(generation % 40, '*');
}

// Plays like a level: writes the fuel, a counter and a text every frame, and loads the other
// scene every few frames.
class Player : public Component {
    CORVEL_COMPONENT(Player)

  public:
    static int generation;
    int framesHere = 0;
    void update() override {
        ++generation;
        PreferenceStore::setInt("frame", generation);
        PreferenceStore::setFloat("CurrentFuel", fuelOf(generation));
        PreferenceStore::setString("Name", nameOf(generation));
        for (int i = 0; i < kSlots; ++i)
            PreferenceStore::setInt("slot" + std::to_string(i), generation + i);
        if (++framesHere == 9)
            Engine::require().loadScene(Engine::require().activeSceneName() == "A" ? "B" : "A");
    }
};
int Player::generation = 0;

// The child: opens the store, plays, and after every frame that left nothing pending reports
// the generation that is now durable. Never returns.
[[noreturn]] void play(const fs::path& file, int report) {
    Engine engine(7);
    if (!engine.store().open(file) || engine.store().readOnly()) ::_exit(2);
    const int start = engine.store().getInt("frame");
    Player::generation = start;
    for (const char* scene : {"A", "B"})
        engine.registerScene(scene,
                             [](Engine& e) { e.createObject("bus")->addComponent<Player>(); });
    engine.loadScene("A");
    for (;;) {
        engine.runFrame(0.25);  // a flush every few frames, besides the ones at scene loads
        if (!engine.store().dirty() && Player::generation > start &&
            ::write(report, &Player::generation, sizeof(int)) != sizeof(int))
            ::_exit(3);
    }
}

std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace

TEST(StoreCrash, AGameKilledAtRandomMomentsKeepsEveryFlushedValue) {
    std::string pattern = (fs::temp_directory_path() / "corvel-crash-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "store.db";
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> killAfterMicros(0, 15000);

    int previous = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            play(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);

        // Reads the reports until the child has made its first flush and the chosen moment has
        // come, then kills it; what it reported before dying is read to the end.
        int lastReported = 0;
        auto drain = [&](int timeoutMs) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (::poll(&ready, 1, timeoutMs) <= 0) return false;
            int reports[256];
            const ssize_t n = ::read(pipeEnds[0], reports, sizeof reports);
            if (n <= 0) return false;
            for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(int)); ++i)
                lastReported = std::max(lastReported, reports[i]);
            return true;
        };
        while (lastReported == 0 && drain(10000)) {
        }
        ASSERT_GT(lastReported, 0) << "the child never flushed";
        const auto killAt =
            std::chrono::steady_clock::now() + std::chrono::microseconds(killAfterMicros(random));
        while (std::chrono::steady_clock::now() < killAt) drain(0);
        ::kill(child, SIGKILL);
        while (drain(10000)) {
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exit " << status;

        EXPECT_EQ(integrityOf(file), "ok");
        std::vector<std::string> lines;
        Store store([&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(store.open(file));
        EXPECT_FALSE(store.readOnly());
        EXPECT_TRUE(lines.empty()) << lines.front();
        const int generation = store.getInt("frame", -1);
        EXPECT_GE(generation, lastReported);
        EXPECT_GT(generation, previous);
        EXPECT_EQ(store.getFloat("CurrentFuel"), fuelOf(generation));
        EXPECT_EQ(store.getString("Name"), nameOf(generation));
        for (int i = 0; i < kSlots; ++i)
            ASSERT_EQ(store.getInt("slot" + std::to_string(i)), generation + i) << "slot " << i;
        store.close();
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos)
                << entry.path();
        previous = generation;
    }
    fs::remove_all(dir);
}
