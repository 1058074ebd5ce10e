#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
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
#include <map>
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

// A float is a new value when its bits differ: -0 written over 0 (or 0 over -0) is kept and
// saved, though the two compare equal as numbers.
TEST_F(StoreFiles, ANegativeZeroWrittenOverZeroIsSavedAndTheOtherWayRound) {
    struct Case {
        const char* name;
        const char* file;
        float first;
        float then;
    };
    for (const Case& c :
         {Case{"-0 over 0", "a.db", 0.0f, -0.0f}, Case{"0 over -0", "b.db", -0.0f, 0.0f}}) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.file;
        {
            Store store(logger());
            ASSERT_TRUE(store.open(path));
            store.setFloat("CurrentFuel", c.first);
            ASSERT_TRUE(store.flush());
            store.setFloat("CurrentFuel", c.then);
            EXPECT_TRUE(store.dirty());
            EXPECT_EQ(std::signbit(store.getFloat("CurrentFuel", 1.0f)), std::signbit(c.then));
            store.close();
        }
        Store reopened(logger());
        ASSERT_TRUE(reopened.open(path));
        EXPECT_EQ(std::signbit(reopened.getFloat("CurrentFuel", 1.0f)), std::signbit(c.then));
    }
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

namespace {

// Our own store with its last page cut short by `cut` bytes: a file whose size is not a whole
// number of pages.
void writeCutStore(const fs::path& file, std::size_t cut) {
    writeRealStore(file);
    const std::string bytes = readBytes(file);
    ASSERT_GT(bytes.size(), cut);
    writeBytes(file, bytes.substr(0, bytes.size() - cut));
}

// A file that carries the store's own marks (application id and format) but whose table has
// the right columns and no primary key, so nothing could ever be saved to it.
void writeStoreWithoutPrimaryKey(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA application_id=1128420691; PRAGMA user_version=1;"
                           "CREATE TABLE prefs(key TEXT NOT NULL, type TEXT NOT NULL, value);"
                           "INSERT INTO prefs VALUES('coins', 'int', 500);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

// A file that is recognisably one of the game's stores but cannot be used is kept, byte for
// byte, under a new name, and the game starts from defaults on a new store.
TEST_F(StoreFiles, ADamagedStoreIsMovedAsideAndTheGameStartsFromDefaults) {
    const std::vector<BadFileCase> cases = {
        {"truncated to half",
         [](const fs::path& f) {
             writeRealStore(f);
             const std::string bytes = readBytes(f);
             ASSERT_GT(bytes.size(), 8192u);
             writeBytes(f, bytes.substr(0, bytes.size() / 2));
         },
         false},
        // Cut inside its last page, the file can still look readable; its size gives it away.
        {"last page cut by one byte", [](const fs::path& f) { writeCutStore(f, 1); }, false},
        {"last page cut by 100 bytes", [](const fs::path& f) { writeCutStore(f, 100); }, false},
        {"table without a primary key", writeStoreWithoutPrimaryKey, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        lines.clear();
        c.make(file);
        const std::string before = readBytes(file);

        Store store(logger());
        ASSERT_TRUE(store.open(file)) << allLines();
        EXPECT_TRUE(store.entries().empty());
        EXPECT_TRUE(logged("moved it to")) << allLines();
        EXPECT_TRUE(logged(file.string())) << allLines();

        const auto aside = movedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(logged(aside[0].string())) << allLines();
        EXPECT_EQ(readBytes(aside[0]), before);

        // The new store works and persists.
        store.setInt("coins", 100);
        EXPECT_TRUE(store.flush()) << allLines();
        store.close();
        Store reopened(logger());
        ASSERT_TRUE(reopened.open(file));
        EXPECT_EQ(reopened.getInt("coins"), 100);
        EXPECT_EQ(movedAside().size(), 1u);
    }
}

// What is not recognisably one of the game's stores is never renamed, changed or followed: the
// store refuses it with a message and the game plays without saving.
TEST_F(StoreFiles, WhatIsNotAStoreOfTheGameIsLeftAloneAndNothingIsSaved) {
    const fs::path outside = dir / "outside";
    fs::create_directory(outside);
    const fs::path notes = outside / "notes.txt";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;  // a part of the message
    };
    const std::vector<Case> cases = {
        {"a text file", [&] { writeBytes(file, std::string(3000, 'Z') + " my notes"); },
         "not a store of this game"},
        {"a database of another program", [&] { writeOtherSchema(file); },
         "not a store of this game"},
        {"a cut-off header",
         [&] {
             writeRealStore(file);
             writeBytes(file, readBytes(file).substr(0, 60));
         },
         "not a store of this game"},
        {"a folder",
         [&] {
             fs::create_directory(file);
             writeBytes(file / "keep.txt", "kept");
         },
         "a folder"},
        {"a link to a file of the user",
         [&] {
             writeBytes(notes, "the user's notes");
             ::chmod(notes.c_str(), 0644);
             fs::create_symlink(notes, file);
         },
         "symbolic link"},
        {"a link to a store",
         [&] {
             writeRealStore(notes);
             ::chmod(notes.c_str(), 0644);
             fs::create_symlink(notes, file);
         },
         "symbolic link"},
        {"a dangling link", [&] { fs::create_symlink(outside / "nothing-here", file); },
         "symbolic link"},
    };
    // Every file and folder under dir, with its content and mode.
    auto snapshot = [&] {
        std::map<std::string, std::string> seen;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            std::string what = std::to_string(info.st_mode) + ":";
            if (S_ISLNK(info.st_mode))
                what += fs::read_symlink(entry.path()).string();
            else if (S_ISREG(info.st_mode))
                what += std::to_string(std::hash<std::string>{}(readBytes(entry.path())));
            seen[entry.path().string()] = what;
        }
        return seen;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        fs::remove_all(outside);
        fs::create_directory(outside);
        lines.clear();
        c.make();
        const auto before = snapshot();

        Store store(logger());
        EXPECT_FALSE(store.open(file)) << allLines();
        EXPECT_FALSE(store.isOpen());
        ASSERT_EQ(lines.size(), 1u) << allLines();
        EXPECT_TRUE(logged(file.string())) << allLines();
        EXPECT_TRUE(logged(c.reason)) << allLines();
        EXPECT_TRUE(logged("will not be saved")) << allLines();
        store.setInt("coins", 5);
        EXPECT_EQ(store.getInt("coins"), 5);
        EXPECT_FALSE(store.flush());
        store.close();
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(StoreFiles, AMovedAsideFileIsNeverOverwritten) {
    // Two bad files within the same second get two different names.
    for (int i = 0; i < 2; ++i) {
        writeRealStore(file);
        writeBytes(file, readBytes(file) + "cut page " + std::to_string(i));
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

// ---------------------------------------------------------------- other instances

// Several games (two windows, a script beside the game) start at the same moment on a store that
// does not exist yet: each of them opens it, saves, and nothing is moved aside.
TEST_F(StoreFiles, InstancesStartingTogetherOnANewStoreAllSave) {
    constexpr int kInstances = 6;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path shared = dir / ("shared" + std::to_string(round) + ".db");
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kInstances; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(gate[1]);
                char ignored;
                (void)::read(gate[0], &ignored, 1);  // returns once the parent closes the gate
                bool quiet = true;
                Store store([&](const std::string& line) {
                    quiet = false;
                    std::fprintf(stderr, "instance %d: %s\n", i, line.c_str());
                });
                if (!store.open(shared)) ::_exit(2);
                store.setInt("instance" + std::to_string(i), i + 1);
                if (!store.flush()) ::_exit(3);
                store.close();
                ::_exit(quiet ? 0 : 4);
            }
            children.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        Store store(logger());
        ASSERT_TRUE(store.open(shared));
        for (int i = 0; i < kInstances; ++i)
            EXPECT_EQ(store.getInt("instance" + std::to_string(i)), i + 1) << "instance " << i;
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".bad-"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(lines.empty()) << allLines();
}

// ---------------------------------------------------------------- read-only stores

namespace {

// The user id the game runs as in the read-only cases: with root's privileges every file is
// writable, so the game then runs as an unprivileged user in a child process.
constexpr uid_t kUnprivileged = 65534;

uid_t playerUid() {
    return ::geteuid() == 0 ? kUnprivileged : ::geteuid();
}

// Runs check in a child process as the player; true when every expectation in it held.
bool asPlayer(const std::function<void()>& check) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kUnprivileged) != 0 || ::setuid(kUnprivileged) != 0))
            ::_exit(3);
        check();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets or clears the immutable flag; false when the file system or our privileges do not allow it.
bool setImmutable(const fs::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

// A valid store the game cannot write to (the file read-only, its folder read-only, the file
// immutable) is still read: the player's progress shows, they are told once that it will not be
// saved, and the file stays as it was.
TEST_F(StoreFiles, AReadableStoreThatCannotBeWrittenIsLoadedAndLeftAsItIs) {
    struct Case {
        const char* name;
        bool crashed;  // the last run was killed, so the newest values are in the write-ahead log
        std::function<bool()> lock;  // false when this machine cannot set the case up
        std::function<void()> unlock;
    };
    const fs::path folder = dir / "save";
    const fs::path saved = folder / "store.db";
    const uid_t player = playerUid();
    const std::vector<Case> cases = {
        {"read-only file", false, [&] { return ::chmod(saved.c_str(), 0400) == 0; },
         [&] { ::chmod(saved.c_str(), 0600); }},
        {"read-only file of a killed run", true, [&] { return ::chmod(saved.c_str(), 0400) == 0; },
         [&] { ::chmod(saved.c_str(), 0600); }},
        {"read-only folder", false, [&] { return ::chmod(folder.c_str(), 0500) == 0; },
         [&] { ::chmod(folder.c_str(), 0700); }},
        {"immutable file", false, [&] { return setImmutable(saved, true); },
         [&] { setImmutable(saved, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), player, player), 0);
        ::chmod(folder.c_str(), 0700);
        ::chmod(dir.c_str(), 0755);  // the player reaches the folder
        ASSERT_TRUE(asPlayer([&] {
            Store store;
            ASSERT_TRUE(store.open(saved));
            store.setInt("coins", 420);
            store.setFloat("CurrentFuel", 31.5f);
            store.setString("Name", "Ana");
            if (c.crashed) {
                ASSERT_TRUE(store.flush());
                std::fflush(stdout);
                ::_exit(0);  // no close: the values stay in the write-ahead log
            }
        }));
        if (!c.lock()) {
            std::printf("[  SKIPPED ] %s: cannot be set up here\n", c.name);
            continue;
        }
        // The saved data: the shared-memory index beside a write-ahead log is not part of it,
        // nor an empty log that SQLite may leave beside the file.
        auto savedFiles = [&] {
            std::map<std::string, std::size_t> files;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string bytes = readBytes(entry.path());
                if (!entry.path().string().ends_with("-shm") && !bytes.empty())
                    files[entry.path().string()] = std::hash<std::string>{}(bytes);
            }
            return files;
        };
        const auto before = savedFiles();
        const bool held = asPlayer([&] {
            std::vector<std::string> seen;
            Store store([&](const std::string& line) { seen.push_back(line); });
            EXPECT_TRUE(store.open(saved));
            EXPECT_TRUE(store.readOnly());
            EXPECT_EQ(store.getInt("coins"), 420);
            EXPECT_EQ(store.getFloat("CurrentFuel"), 31.5f);
            EXPECT_EQ(store.getString("Name"), "Ana");
            store.setInt("coins", 500);
            EXPECT_FALSE(store.flush());
            store.tick(100.0);
            store.tick(200.0);
            store.close();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_NE(seen[0].find(saved.string()), std::string::npos) << seen[0];
            EXPECT_NE(seen[0].find("will not be saved"), std::string::npos) << seen[0];
        });
        const auto after = savedFiles();
        c.unlock();
        EXPECT_TRUE(held);
        EXPECT_EQ(after, before);
    }
}
