#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "run/TemporaryFolder.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

// A prefix of this test process alone, so that the sweeps here meet no real run's folders.
std::string testPrefix() {
    return "corvel-tmptest-" + std::to_string(::getpid()) + "-";
}

// Makes a folder in a child process that is then killed, as a run killed with SIGKILL would be;
// returns the folder it left behind.
fs::path folderOfAKilledRun(const std::string& prefix) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::optional<TemporaryFolder> folder = TemporaryFolder::create(prefix);
        const std::string path = folder ? folder->path().string() : std::string();
        if (::write(pipeEnds[1], path.data(), path.size()) < 0) ::_exit(2);
        ::close(pipeEnds[1]);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(pipeEnds[1]);
    std::string path;
    char chunk[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;) path.append(chunk, n);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return path;
}

}  // namespace

TEST(TemporaryFolder, IsPrivateAndGoesWithEverythingInIt) {
    fs::path made;
    {
        std::optional<TemporaryFolder> folder = TemporaryFolder::create(testPrefix());
        ASSERT_TRUE(folder);
        made = folder->path();
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        std::ofstream(made / "store.db") << "data";
        fs::create_directory(made / "inner");
    }
    EXPECT_FALSE(fs::exists(made));
}

// A killed run leaves its folder; the next run deletes it, but never the folder of a run that
// still lives, nor a folder with the same prefix that is not one of ours.
TEST(TemporaryFolder, TheNextRunDeletesTheFoldersOfKilledRunsOnly) {
    const std::string prefix = testPrefix();
    const fs::path killed = folderOfAKilledRun(prefix);
    ASSERT_FALSE(killed.empty());
    ASSERT_TRUE(fs::exists(killed));
    std::ofstream(killed / "store.db") << "left behind";

    std::optional<TemporaryFolder> living = TemporaryFolder::create(prefix);
    ASSERT_TRUE(living);
    EXPECT_FALSE(fs::exists(killed));

    const fs::path foreign = fs::temp_directory_path() / (prefix + "notours");
    fs::create_directory(foreign);
    std::ofstream(foreign / "keep.txt") << "kept";

    std::optional<TemporaryFolder> next = TemporaryFolder::create(prefix);
    ASSERT_TRUE(next);
    EXPECT_TRUE(fs::exists(living->path()));
    EXPECT_TRUE(fs::exists(foreign / "keep.txt"));
    EXPECT_NE(next->path(), living->path());
    fs::remove_all(foreign);
}
