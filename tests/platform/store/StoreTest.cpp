#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/Store.h"

using namespace corvel;
namespace fs = std::filesystem;

namespace {

// A scratch folder per test, and the log lines of the stores made in it.
class StoreFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvel-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "store.db";
    }
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }

    Store::LogFn logger() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool logged(const std::string& part) const {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::string allLines() const {
        std::string all;
        for (const auto& line : lines) all += line + "\n";
        return all;
    }
    // Files (or folders) that a bad store was moved to.
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("store.db.bad-", 0) == 0 && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir;
    fs::path file;
    std::vector<std::string> lines;
};

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0xFFFF;
    return info.st_mode & 07777;
}

// Values compared exactly: floats by their bits, so NaN and -0 count.
bool sameStored(const std::optional<Store::StoredValue>& a, const Store::StoredValue& b) {
    if (!a || a->index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&*a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return *a == b;
}

}  // namespace

// ---------------------------------------------------------------- reads and writes

TEST_F(StoreFiles, FreshFileReadsDefaults) {
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.getInt("coins", 7), 7);
    EXPECT_EQ(store.getFloat("CurrentFuel", 62.0f), 62.0f);
    EXPECT_EQ(store.getString("Name", "nobody"), "nobody");
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_FALSE(store.get("coins").has_value());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(lines.empty()) << allLines();
}

TEST_F(StoreFiles, ReadOfAnotherTypeGivesTheDefault) {
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    store.setInt("n", 5);
    store.setFloat("f", 1.5f);
    store.setString("s", "text");
    store.close();

    // Also after a reopen: the type column keeps each value's kind.
    Store reopened(logger());
    ASSERT_TRUE(reopened.open(file));
    EXPECT_EQ(reopened.getFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(reopened.getString("n", "d"), "d");
    EXPECT_EQ(reopened.getInt("f", -1), -1);
    EXPECT_EQ(reopened.getString("f", "d"), "d");
    EXPECT_EQ(reopened.getInt("s", -1), -1);
    EXPECT_EQ(reopened.getFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(reopened.getInt("n", -1), 5);

    // A write of another type replaces the value and its type.
    reopened.setString("n", "five");
    EXPECT_EQ(reopened.getInt("n", -1), -1);
    EXPECT_EQ(reopened.getString("n"), "five");
}

TEST_F(StoreFiles, EveryKindOfValueSurvivesAReopenExactly) {
    const std::vector<std::pair<std::string, Store::StoredValue>> cases = {
        {"zero", 0},
        {"negative", -5},
        {"intMax", std::numeric_limits<int>::max()},
        {"intMin", std::numeric_limits<int>::min()},
        {"CurrentFuel", 62.0f},
        {"tenth", 0.1f},  // not exact as a double written in decimal
        {"negativeZero", -0.0f},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"floatMax", std::numeric_limits<float>::max()},
        {"empty", std::string()},
        {"quotes", std::string("he said \"hi\" and 'bye'")},
        {"backslashes", std::string("C:\\bus\\\\")},
        {"unicode", std::string("Ünïcødé 🚌 バス")},
        {"embeddedNul", std::string("a\0b", 3)},
        {"injection", std::string("'); DROP TABLE prefs; --")},
        {"key with \"quotes\" and ünïcode", 3},
        {std::string("nul\0key", 7), 4},
        {"'; DELETE FROM prefs; --", std::string("still here")},
    };
    {
        Store store(logger());
        ASSERT_TRUE(store.open(file));
        for (const auto& [key, value] : cases) {
            if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
            if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
            if (const std::string* s = std::get_if<std::string>(&value)) store.setString(key, *s);
        }
        store.close();
    }
    Store reopened(logger());
    ASSERT_TRUE(reopened.open(file));
    EXPECT_EQ(reopened.entries().size(), cases.size());
    for (const auto& [key, value] : cases) EXPECT_TRUE(sameStored(reopened.get(key), value)) << key;
    EXPECT_TRUE(std::signbit(reopened.getFloat("negativeZero", 1.0f)));
    EXPECT_TRUE(lines.empty()) << allLines();
}

TEST_F(StoreFiles, DeletionsSurviveAReopen) {
    {
        Store store(logger());
        ASSERT_TRUE(store.open(file));
        store.setInt("a", 1);
        store.setInt("b", 2);
        store.setInt("c", 3);
        ASSERT_TRUE(store.flush());
        store.deleteKey("b");
        store.setInt("c", 30);
        store.deleteKey("c");  // changed then deleted before the flush: deleted
        store.deleteKey("never");
        store.setInt("d", 4);
        store.deleteKey("d");
        store.setInt("d", 40);  // deleted then written again: written
        store.close();
    }
    {
        Store store(logger());
        ASSERT_TRUE(store.open(file));
        EXPECT_EQ(store.getInt("a"), 1);
        EXPECT_FALSE(store.hasKey("b"));
        EXPECT_FALSE(store.hasKey("c"));
        EXPECT_EQ(store.getInt("d"), 40);
        EXPECT_EQ(store.entries().size(), 2u);

        // Every key goes, and what is written after the clear stays.
        store.deleteAll();
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(store.dirty());
        store.setString("e", "after");
        store.close();
    }
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.getString("e"), "after");
}

// ---------------------------------------------------------------- durability

// The child saves generations N of a, b and filler keys as fast as it can and reports each
// generation once flush() has returned; it is killed at a random point, mostly inside a flush.
TEST_F(StoreFiles, KillDuringAFlushKeepsTheLastFlushedGeneration) {
    constexpr int kFillers = 40;
    auto fillerText = [](int generation) {
        return std::string(120, static_cast<char>('a' + generation % 26));
    };
    int previous = 0;
    for (int round = 0; round < 5; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            Store store;
            if (!store.open(file)) ::_exit(2);
            for (int n = store.getInt("a") + 1;; ++n) {
                store.setInt("a", n);
                for (int i = 0; i < kFillers; ++i)
                    store.setString("fill" + std::to_string(i), fillerText(n));
                store.setInt("b", n);
                if (!store.flush()) ::_exit(3);
                if (::write(pipeEnds[1], &n, sizeof n) != sizeof n) ::_exit(4);
            }
        }
        ::close(pipeEnds[1]);
        int lastReported = 0;
        int reports = 0;
        const int killAfter = 20 + round * 37;
        int n = 0;
        while (::read(pipeEnds[0], &n, sizeof n) == sizeof n) {
            lastReported = n;
            if (++reports == killAfter) {
                // Land somewhere inside one of the next flushes, a different place each round.
                ::usleep(static_cast<useconds_t>(137 + round * 211));
                ::kill(child, SIGKILL);
            }
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exit " << status;
        ASSERT_GE(reports, killAfter);

        Store store(logger());
        ASSERT_TRUE(store.open(file)) << allLines();
        const int a = store.getInt("a", -1);
        EXPECT_EQ(store.getInt("b", -2), a);
        EXPECT_GE(a, lastReported);      // every reported flush is there
        EXPECT_LE(a, lastReported + 1);  // at most the one committed just before the kill
        EXPECT_GT(a, previous);
        for (int i = 0; i < kFillers; ++i)
            ASSERT_EQ(store.getString("fill" + std::to_string(i)), fillerText(a)) << "filler " << i;
        EXPECT_TRUE(movedAside().empty());
        previous = a;
    }
    EXPECT_TRUE(lines.empty()) << allLines();
}

TEST_F(StoreFiles, TickFlushesAtMostOnceASecondWhileDirty) {
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    // A second reader of the same file sees only what has been flushed.
    auto durable = [&](const std::string& key) {
        Store reader;
        EXPECT_TRUE(reader.open(file));
        return reader.getInt(key, -1);
    };

    store.tick(10.0);
    store.setInt("k", 1);
    EXPECT_TRUE(store.dirty());
    store.tick(10.02);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(durable("k"), 1);

    store.setInt("k", 2);
    store.tick(10.5);
    store.tick(11.0);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(durable("k"), 1);
    store.tick(11.03);
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(durable("k"), 2);

    // An explicit flush (a scene load) restarts the second.
    store.tick(20.0);
    store.setInt("k", 3);
    ASSERT_TRUE(store.flush());
    store.setInt("k", 4);
    store.tick(20.9);
    EXPECT_EQ(durable("k"), 3);
    store.tick(21.0);
    EXPECT_EQ(durable("k"), 4);

    // Writing the value a key already holds leaves nothing to flush.
    store.setInt("k", 4);
    store.setFloat("CurrentFuel", 31.5f);
    ASSERT_TRUE(store.flush());
    store.setFloat("CurrentFuel", 31.5f);
    EXPECT_FALSE(store.dirty());
}

TEST_F(StoreFiles, AFailedFlushKeepsTheChangesAndRetries) {
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    store.setInt("coins", 10);
    ASSERT_TRUE(store.flush());

    // Another connection holds the write lock, so the flush cannot commit.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.setInt("coins", 20);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(logged("cannot save")) << allLines();
    EXPECT_EQ(store.getInt("coins"), 20);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    EXPECT_TRUE(logged("works again")) << allLines();
    store.close();
    Store reopened;
    ASSERT_TRUE(reopened.open(file));
    EXPECT_EQ(reopened.getInt("coins"), 20);
}

// ---------------------------------------------------------------- bad files

namespace {

// A store file of many keys, closed, so the whole database sits in the main file.
void writeRealStore(const fs::path& file) {
    Store store;
    ASSERT_TRUE(store.open(file));
    for (int i = 0; i < 300; ++i) store.setString("key" + std::to_string(i), std::string(100, 'x'));
    store.close();
}

void writeOtherSchema(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE scores(player TEXT, points INTEGER);"
                           "INSERT INTO scores VALUES('ana', 12);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

struct BadFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool folder;
};

}  // namespace

TEST_F(StoreFiles, AnUnreadableStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::vector<BadFileCase> cases = {
        {"garbage",
         [](const fs::path& f) { writeBytes(f, std::string(3000, '\x5a') + "not a database"); },
         false},
        {"truncated database",
         [](const fs::path& f) {
             writeRealStore(f);
             const std::string bytes = readBytes(f);
             ASSERT_GT(bytes.size(), 8192u);
             writeBytes(f, bytes.substr(0, bytes.size() / 2));
         },
         false},
        {"truncated header",
         [](const fs::path& f) {
             writeRealStore(f);
             writeBytes(f, readBytes(f).substr(0, 60));
         },
         false},
        {"database of another schema", writeOtherSchema, false},
        {"folder in its place",
         [](const fs::path& f) {
             fs::create_directory(f);
             writeBytes(f / "keep.txt", "kept");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        lines.clear();
        c.make(file);
        const std::string before = c.folder ? readBytes(file / "keep.txt") : readBytes(file);

        Store store(logger());
        ASSERT_TRUE(store.open(file)) << allLines();
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(logged("moved it to")) << allLines();
        EXPECT_TRUE(logged(file.string())) << allLines();

        // The bad file is kept, byte for byte, beside the new store.
        const auto aside = movedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(logged(aside[0].string())) << allLines();
        EXPECT_EQ(c.folder ? readBytes(aside[0] / "keep.txt") : readBytes(aside[0]), before);

        // The new store works and persists.
        store.setInt("coins", 100);
        store.close();
        Store reopened(logger());
        ASSERT_TRUE(reopened.open(file));
        EXPECT_EQ(reopened.getInt("coins"), 100);
        EXPECT_EQ(movedAside().size(), 1u);
    }
}

TEST_F(StoreFiles, AMovedAsideFileIsNeverOverwritten) {
    // Two bad files within the same second get two different names.
    for (int i = 0; i < 2; ++i) {
        writeBytes(file, "garbage number " + std::to_string(i) + std::string(600, '#'));
        Store store(logger());
        ASSERT_TRUE(store.open(file));
        store.close();
        fs::remove(file);
    }
    const auto aside = movedAside();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(readBytes(aside[0]), readBytes(aside[1]));
}

TEST_F(StoreFiles, AFolderThatCannotBeWrittenIsReportedAndTheStoreWorksInMemory) {
    struct Case {
        const char* name;
        std::function<fs::path()> make;  // the store path; empty when the case cannot be set up
    };
    const std::vector<Case> cases = {
        {"a file where the folder should be",
         [&] {
             writeBytes(dir / "plain", "x");
             return dir / "plain" / "corvel-bus" / "store.db";
         }},
        {"read-only folder",
         [&]() -> fs::path {
             const fs::path locked = dir / "locked";
             fs::create_directory(locked);
             ::chmod(locked.c_str(), 0500);
             // With root's privileges the folder stays writable; nothing to test then.
             if (::access(locked.c_str(), W_OK) == 0) return {};
             return locked / "store.db";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        const fs::path target = c.make();
        if (target.empty()) continue;
        Store store(logger());
        EXPECT_FALSE(store.open(target));
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(logged("cannot write to the folder")) << allLines();
        EXPECT_TRUE(logged("memory only")) << allLines();
        store.setInt("coins", 5);
        EXPECT_EQ(store.getInt("coins"), 5);
        EXPECT_FALSE(store.flush());
        EXPECT_TRUE(store.dirty());
        store.close();
        EXPECT_FALSE(fs::exists(target));
    }
}

// ---------------------------------------------------------------- the file itself

TEST_F(StoreFiles, FolderAndFilesAreReadableByTheOwnerOnly) {
    const fs::path nested = dir / "share" / "corvel-bus" / "store.db";
    Store store(logger());
    ASSERT_TRUE(store.open(nested));
    store.setFloat("CurrentFuel", 20.0f);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(modeOf(dir / "share"), 0700u);
    EXPECT_EQ(modeOf(dir / "share" / "corvel-bus"), 0700u);
    EXPECT_EQ(modeOf(nested), 0600u);
    EXPECT_EQ(modeOf(fs::path(nested.string() + "-wal")), 0600u);
    EXPECT_EQ(modeOf(fs::path(nested.string() + "-shm")), 0600u);
    store.close();

    // A store left readable by others is tightened when opened.
    ::chmod(nested.c_str(), 0644);
    Store reopened(logger());
    ASSERT_TRUE(reopened.open(nested));
    EXPECT_EQ(modeOf(nested), 0600u);
    EXPECT_EQ(reopened.getFloat("CurrentFuel"), 20.0f);
}

TEST(StorePath, DefaultLivesInTheUsersDataFolder) {
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::optional<std::string> savedData =
        oldData ? std::optional<std::string>(oldData) : std::nullopt;
    const std::optional<std::string> savedHome =
        oldHome ? std::optional<std::string>(oldHome) : std::nullopt;

    ::setenv("XDG_DATA_HOME", "/data/home", 1);
    ::setenv("HOME", "/home/ana", 1);
    EXPECT_EQ(Store::defaultPath(), fs::path("/data/home/corvel-bus/store.db"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(Store::defaultPath(), fs::path("/home/ana/.local/share/corvel-bus/store.db"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Store::defaultPath(), fs::path("/home/ana/.local/share/corvel-bus/store.db"));

    if (savedData) ::setenv("XDG_DATA_HOME", savedData->c_str(), 1);
    if (savedHome)
        ::setenv("HOME", savedHome->c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(StoreMemory, WithoutAFileWritesStayInMemoryAndFlushSucceeds) {
    Store store;
    EXPECT_FALSE(store.isOpen());
    store.setInt("coins", 3);
    EXPECT_TRUE(store.dirty());
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(store.getInt("coins"), 3);
}
