// The services of the game as a player plays it: "More games" and "Rate us" hand their page to
// the desktop's opener, found on the PATH, with the address as its one argument; a scripted run
// opens nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "menu/CorvelMainMenu.h"
#include "platform/core/Engine.h"
#include "run/GameRun.h"
#include "run/GameSceneSet.h"
#include "window/PlayLoop.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMoreGames = "https://play.example.com/store/apps/developer?id=Corvel+Games";
constexpr const char* kRateUs =
    "https://play.example.com/store/apps/details?id=com.corvelgames.bus";

// A folder put first on the PATH for as long as this lives, holding a stand-in for the desktop's
// opener (or none) that writes down how many arguments it got and each of them.
class StandInOpener {
  public:
    explicit StandInOpener(bool present) {
        std::string pattern = (fs::temp_directory_path() / "corvel-opener-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        if (present) {
            const fs::path program = dir_ / "xdg-open";
            // One line a launch, in one write, so that two launches at once do not mix; last,
            // the signals it started with ignored (its SigIgn mask).
            std::ofstream(program)
                << "#!/bin/sh\nignored=$(grep SigIgn /proc/$$/status | cut -f2)\n"
                   "printf '%s %s %s\\n' \"$#\" \"$*\" \"$ignored\" >> \"" +
                       (dir_ / "opened.txt").string() + "\"\n";
            ::chmod(program.c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        // Only the stand-in's folder without one: no opener anywhere.
        const std::string newPath = present ? dir_.string() + ":" + oldPath_ : dir_.string();
        ::setenv("PATH", newPath.c_str(), 1);
    }
    ~StandInOpener() {
        ::setenv("PATH", oldPath_.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // What the stand-in wrote (its number of arguments, a space, the arguments), once it has
    // written count lines (or after a few seconds).
    std::vector<std::string> opened(std::size_t count) const {
        std::vector<std::string> lines;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (true) {
            lines.clear();
            std::ifstream in(dir_ / "opened.txt");
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            if (lines.size() >= count || std::chrono::steady_clock::now() > giveUp) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

  private:
    fs::path dir_;
    std::string oldPath_;
};

// The game at its main menu, set up as play sets it up or as a scripted run does.
struct MenuGame {
    GameRun run;
    explicit MenuGame(bool play) : run(gameSceneSet(loadGameContent(CORVEL_DATA_DIR))) {
        run.open();
        if (play) window::preparePlayServices(run.engine());
        run.requestStart();
        for (int i = 0; i < 10 && !CorvelMainMenu::corvelMainMenu; ++i)
            run.engine().runFrame(1.0 / 60.0);
    }
    CorvelMainMenu& menu() { return *CorvelMainMenu::corvelMainMenu; }
    std::vector<std::string> errors() {
        std::vector<std::string> found;
        for (const std::string& line : run.engine().log().lines())
            if (line.starts_with("error: ")) found.push_back(line);
        return found;
    }
};

}  // namespace

TEST(PlayServices, TheMenusStorePagesOpenInTheDesktopsBrowserInPlayOnly) {
    StandInOpener standIn(true);
    {
        // A scripted run only logs the page.
        MenuGame scripted(false);
        ASSERT_TRUE(CorvelMainMenu::corvelMainMenu);
        scripted.menu().MoreGames();
        EXPECT_TRUE(scripted.errors().empty());
    }
    MenuGame played(true);
    ASSERT_TRUE(CorvelMainMenu::corvelMainMenu);
    // What the game ignores for itself (a file-size limit reached, a closed pipe) the browser
    // it starts does not.
    struct sigaction ignore {
    }, before[2];
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before[0]);
    ::sigaction(SIGPIPE, &ignore, &before[1]);
    played.menu().MoreGames();
    played.menu().RateUs();
    ::sigaction(SIGXFSZ, &before[0], nullptr);
    ::sigaction(SIGPIPE, &before[1], nullptr);
    // Each address reaches the opener whole, as its only argument; the scripted run's never did.
    std::vector<std::string> opened = standIn.opened(2);
    // The two openers run at once: their lines may come in either order.
    std::sort(opened.begin(), opened.end());
    // The classic signals (1 to 31) start at their defaults: none of them ignored. (The C
    // library keeps two signals above them ignored in every child it spawns.)
    for (std::string& line : opened) {
        const std::size_t space = line.rfind(' ');
        ASSERT_NE(space, std::string::npos) << line;
        EXPECT_EQ(std::stoull(line.substr(space + 1), nullptr, 16) & 0x7fffffffULL, 0u) << line;
        line.erase(space);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{std::string("1 ") + kRateUs,
                                                std::string("1 ") + kMoreGames}));
    EXPECT_TRUE(played.errors().empty());
}

TEST(PlayServices, WithoutAnOpenerOneLineSaysSo) {
    StandInOpener none(false);
    MenuGame played(true);
    ASSERT_TRUE(CorvelMainMenu::corvelMainMenu);
    played.menu().RateUs();
    EXPECT_EQ(played.errors(),
              std::vector<std::string>{"error: store page opener: there is no xdg-open here to "
                                       "open the page " +
                                       std::string(kRateUs) + " with (xdg-utils provides it)"});
}
