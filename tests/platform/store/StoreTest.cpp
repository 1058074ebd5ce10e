#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A reader that follows one key every frame is told of every change of that key's value, and
// of no other key's: whatever wrote it, deleted it, emptied or loaded the store.
TEST_F(StoreFiles, AWatchedKeyTellsOfEveryChangeOfItsValueAndOfNoOtherKey) {
    struct Step {
        const char* name;
        std::function<void(Store&)> act;
        bool changed;
    };
    const std::vector<Step> steps = {
        {"another key written", [](Store& s) { s.setInt("coins", 5); }, false},
        {"the key written", [](Store& s) { s.setFloat("SteerSensitivity0", 0.7f); }, true},
        {"the same value again", [](Store& s) { s.setFloat("SteerSensitivity0", 0.7f); }, false},
        {"minus zero over zero",
         [](Store& s) {
             s.setFloat("SteerSensitivity0", 0.0f);
             s.setFloat("SteerSensitivity0", -0.0f);
         },
         true},
        {"another type", [](Store& s) { s.setInt("SteerSensitivity0", 1); }, true},
        {"another key deleted", [](Store& s) { s.deleteKey("coins"); }, false},
        {"the key deleted", [](Store& s) { s.deleteKey("SteerSensitivity0"); }, true},
        // Writing deletions frees their slots: the watch looks for its key again, and says so.
        {"the deletions written", [](Store& s) { ASSERT_TRUE(s.flush()); }, true},
        {"written again", [](Store& s) { s.setFloat("SteerSensitivity0", 1.5f); }, true},
        {"saved", [](Store& s) { ASSERT_TRUE(s.flush()); }, false},
        {"everything deleted", [](Store& s) { s.deleteAll(); }, true},
        {"written after that", [](Store& s) { s.setFloat("SteerSensitivity0", 0.9f); }, true},
        {"loaded from the file again",
         [this](Store& s) {
             ASSERT_TRUE(s.flush());
             s.close();
             ASSERT_TRUE(s.open(file));
         },
         true},
    };
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    Store::KeyWatch watch;
    EXPECT_TRUE(store.changedSince("SteerSensitivity0", watch)) << "the first time";
    EXPECT_FALSE(store.changedSince("SteerSensitivity0", watch));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(store);
        EXPECT_EQ(store.changedSince("SteerSensitivity0", watch), step.changed);
        EXPECT_FALSE(store.changedSince("SteerSensitivity0", watch)) << "told once";
    }
    EXPECT_FLOAT_EQ(store.getFloat("SteerSensitivity0", -1.0f), 0.9f);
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

// Runs sql on a database of its own at file, closing it without writing its log back into the
// file: what a program that has the database open (or was killed) leaves on disk, a -wal included.
void writeWithLog(const fs::path& file, const char* before, const char* inLog) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, before, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, inLog, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

// One of the game's stores with sql run on it afterwards.
void writeRealStoreWith(const fs::path& file, const char* sql) {
    writeRealStore(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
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
        // Another database's log beside a store of the game would be merged into the store by
        // the first write, and then the store would be lost too.
        {"a store with another database's -wal beside it",
         [&] {
             writeRealStore(file);
             const fs::path other = outside / "other.db";
             writeWithLog(other, "CREATE TABLE t(x)",
                          "CREATE TABLE scores(player TEXT, points INTEGER);"
                          "INSERT INTO scores VALUES('ana', 12)");
             fs::rename(other.string() + "-wal", file.string() + "-wal");
             fs::remove(other);
         },
         "store.db-wal, holds another database's changes"},
        {"another program's database with its -wal",
         [&] {
             writeWithLog(file, "CREATE TABLE scores(player TEXT, points INTEGER)",
                          "INSERT INTO scores VALUES('ana', 12)");
         },
         "not a store of this game"},
        {"a store with a -wal that is not a log",
         [&] {
             writeRealStore(file);
             writeBytes(file.string() + "-wal", "not a log at all, but the user's own notes");
         },
         "store.db-wal, is not a write-ahead log"},
        {"a store with a -wal that is a link",
         [&] {
             writeRealStore(file);
             writeBytes(notes, "the user's notes");
             fs::create_symlink(notes, file.string() + "-wal");
         },
         "store.db-wal, is a symbolic link"},
        {"a missing store with a -shm that is a link",
         [&] {
             writeBytes(notes, "the user's notes");
             fs::create_symlink(notes, file.string() + "-shm");
         },
         "store.db-shm, is a symbolic link"},
        // The game makes its one table and nothing else: a trigger would run on every save.
        {"a store with a trigger",
         [&] {
             writeRealStoreWith(file,
                                "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN "
                                "DELETE FROM prefs; END");
         },
         "the trigger \"wipe\""},
        {"a store with a view",
         [&] { writeRealStoreWith(file, "CREATE VIEW coins AS SELECT value FROM prefs"); },
         "the view \"coins\""},
        {"a store with another table and its index",
         [&] {
             writeRealStoreWith(file, "CREATE TABLE extra(x); CREATE INDEX extra_x ON extra(x)");
         },
         "the table \"extra\""},
        {"a store with an index on its table",
         [&] { writeRealStoreWith(file, "CREATE INDEX by_type ON prefs(type)"); },
         "the index \"by_type\""},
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
        for (const char* companion : {"-wal", "-shm", "-journal", "-lock"})
            fs::remove(file.string() + companion);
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

    // So is an empty file that becomes a store.
    const fs::path empty = dir / "empty.db";
    writeBytes(empty, "");
    ::chmod(empty.c_str(), 0644);
    Store takenOver(logger());
    ASSERT_TRUE(takenOver.open(empty));
    takenOver.setInt("coins", 1);
    ASSERT_TRUE(takenOver.flush());
    EXPECT_EQ(modeOf(empty), 0600u);
    EXPECT_EQ(modeOf(fs::path(empty.string() + "-wal")), 0600u);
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

// ---------------------------------------------------------------- where the store lives

namespace {

// Sets an environment variable for the life of the object, then puts back what was there.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace

// The folders on the way to the store are the user's business (a home folder on another disk
// through a link is common), except where other users could have put them there. The store file
// itself must be named as a file.
TEST_F(StoreFiles, StorePathsThroughLinksWorkAndUntrustedFoldersAreRefused) {
    const fs::path shared = dir / "shared";  // a data folder every user can write to
    struct Case {
        const char* name;
        std::function<fs::path()> make;  // the store path
        const char* refusal;             // a part of the message; nullptr: the store is saved
        fs::path savedAt;                // where a saved store must land (empty: the path)
        bool givesAway = false;          // gives a file to another user: only root can
    };
    const std::vector<Case> cases = {
        {"a link to a folder on the way",
         [&] {
             fs::create_directories(dir / "disk2" / "saves");
             fs::create_directory_symlink(dir / "disk2", dir / "home");
             return dir / "home" / "saves" / "store.db";
         },
         nullptr, dir / "disk2" / "saves" / "store.db"},
        {"a data folder through a link, its corvel-bus folder made by the game",
         [&] {
             fs::create_directories(dir / "disk2");
             fs::create_directory_symlink(dir / "disk2", dir / "data");
             const ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
             return Store::defaultPath();
         },
         nullptr, dir / "disk2" / "corvel-bus" / "store.db"},
        {"a link to a link to a folder",
         [&] {
             fs::create_directories(dir / "real");
             fs::create_directory_symlink(dir / "real", dir / "first");
             fs::create_directory_symlink(dir / "first", dir / "second");
             return dir / "second" / "store.db";
         },
         nullptr, dir / "real" / "store.db"},
        {"the user's own folder in a shared data folder",
         [&] {
             fs::create_directories(shared / "corvel-bus");
             ::chmod(shared.c_str(), 0777);
             ::chmod((shared / "corvel-bus").c_str(), 0700);
             return shared / "corvel-bus" / "store.db";
         },
         nullptr,
         {}},
        {"a sticky folder every user can write to, as /tmp",
         [&] {
             fs::create_directories(shared);
             ::chmod(shared.c_str(), 01777);
             return shared / "store.db";
         },
         nullptr,
         {}},
        {"a trailing slash",
         [&] { return fs::path(dir.string() + "/s.db/"); },
         "ends in \"/\"",
         {}},
        {"a path ending in a dot", [&] { return dir / "saves" / "."; }, "ends in \".\"", {}},
        {"another user's folder in a shared data folder",
         [&] {
             fs::create_directories(shared / "corvel-bus");
             ::chmod(shared.c_str(), 0777);
             EXPECT_EQ(::chown((shared / "corvel-bus").c_str(), 65534, 65534), 0);
             return shared / "corvel-bus" / "store.db";
         },
         "belongs to another user (uid 65534)",
         {},
         true},
        {"a link another user planted in a shared data folder",
         [&] {
             fs::create_directories(shared);
             fs::create_directories(dir / "planted");
             ::chmod(shared.c_str(), 0777);
             fs::create_directory_symlink(dir / "planted", shared / "corvel-bus");
             EXPECT_EQ(::lchown((shared / "corvel-bus").c_str(), 65534, 65534), 0);
             return shared / "corvel-bus" / "store.db";
         },
         "the link",
         {},
         true},
        {"the user's own link to another user's folder in a shared data folder",
         [&] {
             fs::create_directories(shared);
             fs::create_directories(dir / "theirs");
             ::chmod(shared.c_str(), 0777);
             EXPECT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
             fs::create_directory_symlink(dir / "theirs", shared / "corvel-bus");
             return shared / "corvel-bus" / "store.db";
         },
         "leads to a folder of another user",
         {},
         true},
        {"the user's folder open to everyone in a shared data folder",
         [&] {
             fs::create_directories(shared / "corvel-bus");
             ::chmod(shared.c_str(), 0777);
             ::chmod((shared / "corvel-bus").c_str(), 0777);
             return shared / "corvel-bus" / "store.db";
         },
         "can be written by every user",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A normal user cannot make another user's file: those cases run where the suite runs
        // as root (as in CI and the fresh-machine check's first pass).
        if (c.givesAway && ::geteuid() != 0) continue;
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        lines.clear();
        const fs::path path = c.make();
        const fs::path savedAt = c.savedAt.empty() ? path : c.savedAt;

        Store store(logger());
        const bool opened = store.open(path);
        store.setInt("coins", 190);
        const bool flushed = store.flush();
        store.close();
        if (!c.refusal) {
            EXPECT_TRUE(opened) << allLines();
            EXPECT_TRUE(flushed) << allLines();
            EXPECT_TRUE(lines.empty()) << allLines();
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(savedAt))) << savedAt;
            Store reopened(logger());
            ASSERT_TRUE(reopened.open(path)) << allLines();
            EXPECT_EQ(reopened.getInt("coins"), 190);
        } else {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(flushed);
            EXPECT_TRUE(store.lostChanges());
            ASSERT_EQ(lines.size(), 1u) << allLines();
            EXPECT_TRUE(logged(c.refusal)) << allLines();
            EXPECT_TRUE(logged("will not be saved")) << allLines();
            // Nothing was made where it was refused.
            std::error_code ignored;
            EXPECT_FALSE(fs::exists(fs::symlink_status(path, ignored))) << path;
            EXPECT_FALSE(fs::exists(dir / "s.db"));
            EXPECT_TRUE(!fs::exists(dir / "planted") || fs::is_empty(dir / "planted"));
            EXPECT_TRUE(!fs::exists(dir / "theirs") || fs::is_empty(dir / "theirs"));
        }
    }
}

// ---------------------------------------------------------------- a store that goes while playing

// The store's folder deleted, or the store renamed, while the game runs: the next save notices
// that the path names no file (or another one), says so once, and makes the store again at the
// path with everything the game holds.
TEST_F(StoreFiles, AStoreThatGoesWhilePlayingIsMadeAgainAtItsPath) {
    const fs::path folder = dir / "share" / "corvel-bus";
    const fs::path saved = folder / "store.db";
    struct Case {
        const char* name;
        std::function<void()> takeAway;
        fs::path renamedTo;  // where the old store went, when it still exists
    };
    const std::vector<Case> cases = {
        {"its folder deleted", [&] { fs::remove_all(dir / "share"); }, {}},
        {"the store renamed", [&] { fs::rename(saved, dir / "old.db"); }, dir / "old.db"},
        {"the store deleted", [&] { fs::remove(saved); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
        lines.clear();
        Store store(logger());
        ASSERT_TRUE(store.open(saved));
        store.setInt("coins", 380);
        store.setString("Name", "Ana");
        ASSERT_TRUE(store.flush());

        c.takeAway();
        store.setInt("coins", 570);
        store.setInt("mode1Level", 3);
        EXPECT_TRUE(store.flush()) << allLines();
        ASSERT_EQ(lines.size(), 1u) << allLines();
        EXPECT_TRUE(logged("removed or moved away")) << allLines();
        EXPECT_TRUE(logged(saved.string())) << allLines();
        store.setFloat("CurrentFuel", 20.5f);
        EXPECT_TRUE(store.flush()) << allLines();
        EXPECT_EQ(lines.size(), 1u) << allLines();  // said once
        store.close();
        EXPECT_FALSE(store.lostChanges());
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(saved), 0600u);

        Store reopened(logger());
        ASSERT_TRUE(reopened.open(saved)) << allLines();
        EXPECT_EQ(reopened.getInt("coins"), 570);
        EXPECT_EQ(reopened.getString("Name"), "Ana");
        EXPECT_EQ(reopened.getInt("mode1Level"), 3);
        EXPECT_EQ(reopened.getFloat("CurrentFuel"), 20.5f);
        reopened.close();
        if (!c.renamedTo.empty()) {
            // The file that was moved away keeps what it had.
            Store old(logger());
            ASSERT_TRUE(old.open(c.renamedTo));
            EXPECT_EQ(old.getInt("coins"), 380);
            EXPECT_FALSE(old.hasKey("mode1Level"));
        }
    }
}

// ---------------------------------------------------------------- two games at once

// Two games on one save: the first keeps it for as long as it runs; the second, a real process of
// its own, is told that the save is in use, shows the progress and plays without saving, so the
// first one's coins are never written over.
TEST_F(StoreFiles, ASecondGameOnTheSameSavePlaysWithoutSaving) {
    {
        Store first(logger());
        ASSERT_TRUE(first.open(file));
        first.setInt("coins", 380);
        ASSERT_TRUE(first.flush());
        int toSecond[2];
        int fromSecond[2];
        ASSERT_EQ(::pipe(toSecond), 0);
        ASSERT_EQ(::pipe(fromSecond), 0);
        std::fflush(stdout);
        const pid_t second = ::fork();
        ASSERT_GE(second, 0);
        if (second == 0) {
            std::vector<std::string> seen;
            Store store([&](const std::string& line) { seen.push_back(line); });
            const bool opened = store.open(file);
            const int coins = store.getInt("coins");
            store.setInt("coins", coins + 190);  // its own level won
            const bool flushed = store.flush();
            store.close();
            const bool told = seen.size() == 1 &&
                              seen[0].find("in use by another running game") != std::string::npos &&
                              seen[0].find(file.string()) != std::string::npos;
            for (const auto& line : seen) std::fprintf(stderr, "second game: %s\n", line.c_str());
            const int result = (opened ? 1 : 0) | (coins == 380 ? 2 : 0) | (flushed ? 4 : 0) |
                               (told ? 8 : 0) | (store.lostChanges() ? 16 : 0);
            (void)::write(fromSecond[1], &result, sizeof result);
            ::_exit(0);
        }
        ::close(fromSecond[1]);
        int result = 0;
        ASSERT_EQ(::read(fromSecond[0], &result, sizeof result),
                  static_cast<ssize_t>(sizeof result));
        int status = 0;
        ASSERT_EQ(::waitpid(second, &status, 0), second);
        ::close(toSecond[0]);
        ::close(toSecond[1]);
        ::close(fromSecond[0]);
        EXPECT_TRUE(result & 1) << "the second game could not read the save";
        EXPECT_TRUE(result & 2) << "the second game did not see the progress";
        EXPECT_FALSE(result & 4) << "the second game saved";
        EXPECT_TRUE(result & 8) << "the second game was not told why";
        EXPECT_TRUE(result & 16) << "the second game's lost progress was not reported";

        first.setInt("coins", 570);
        ASSERT_TRUE(first.flush());
        EXPECT_FALSE(first.readOnly());
    }
    // Once the first game has quit, the next one saves.
    Store next(logger());
    ASSERT_TRUE(next.open(file));
    EXPECT_EQ(next.getInt("coins"), 570);
    EXPECT_FALSE(next.readOnly());
    EXPECT_TRUE(lines.empty()) << allLines();
}

// ---------------------------------------------------------------- no room

namespace {

// A small file system of its own, unmounted when the test ends; mounted() is false where the
// test may not mount one.
class SmallDisk {
  public:
    SmallDisk(const fs::path& at, const char* size) : at_(at) {
        fs::create_directories(at);
        const std::string options = std::string("size=") + size + ",mode=0700";
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Writes a filler file until the disk is full.
    void fill() {
        const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    void makeRoom() { fs::remove(at_ / "filler"); }

  private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace

// A full disk: the saved progress is still read, the player is told it cannot be saved until
// there is room, saving starts again once there is, and what could not be saved by the end is
// reported rather than lost in silence.
TEST_F(StoreFiles, OnAFullDiskTheProgressIsReadAndSavedOnceThereIsRoom) {
    SmallDisk disk(dir / "disk", "256k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.why();
    const fs::path saved = dir / "disk" / "store.db";
    {
        Store store(logger());
        ASSERT_TRUE(store.open(saved));
        store.setInt("coins", 570);
        store.setString("Name", "Ana");
    }

    disk.fill();
    Store store(logger());
    ASSERT_TRUE(store.open(saved)) << allLines();
    EXPECT_TRUE(store.readOnly());
    EXPECT_EQ(store.getInt("coins"), 570);
    EXPECT_EQ(store.getString("Name"), "Ana");
    ASSERT_EQ(lines.size(), 1u) << allLines();
    EXPECT_TRUE(logged("no room left")) << allLines();
    EXPECT_TRUE(logged("cannot be saved until there is room")) << allLines();
    store.setInt("coins", 760);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.dirty());

    disk.makeRoom();
    EXPECT_TRUE(store.flush()) << allLines();
    EXPECT_FALSE(store.readOnly());
    EXPECT_TRUE(logged("there is room again")) << allLines();

    // Full again while playing: a change that needs more room than the store has cannot be
    // saved, and closing says so.
    disk.fill();
    store.setString("notes", std::string(200000, 'n'));
    EXPECT_FALSE(store.flush());
    store.close();
    EXPECT_TRUE(store.lostChanges());
    EXPECT_FALSE(store.saveProblem().empty());

    disk.makeRoom();
    Store reopened(logger());
    ASSERT_TRUE(reopened.open(saved)) << allLines();
    EXPECT_FALSE(reopened.readOnly());
    EXPECT_EQ(reopened.getInt("coins"), 760);
    EXPECT_FALSE(reopened.hasKey("notes"));
}

// A file-size limit (ulimit -f) makes the writes fail like a full disk instead of ending the game
// with SIGXFSZ. The game runs in a child process with the limit and the signal's default action,
// as a game started from such a shell has.
TEST_F(StoreFiles, AFileSizeLimitFailsTheSaveInsteadOfEndingTheGame) {
    writeRealStore(file);  // about 40 KB, more than the limit
    {
        Store store;
        ASSERT_TRUE(store.open(file));
        store.setInt("coins", 570);
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit = {16 * 1024, 16 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        std::vector<std::string> seen;
        Store store([&](const std::string& line) { seen.push_back(line); });
        const bool opened = store.open(file);
        const bool loaded = store.getInt("coins") == 570;
        store.setString("notes", std::string(60000, 'n'));
        const bool flushed = store.flush();
        store.close();
        for (const auto& line : seen) std::fprintf(stderr, "limited game: %s\n", line.c_str());
        if (!opened) ::_exit(11);
        if (!loaded) ::_exit(12);
        if (flushed) ::_exit(13);
        if (!store.lostChanges() || seen.empty()) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    // The store is whole and holds what was saved before.
    Store store(logger());
    ASSERT_TRUE(store.open(file)) << allLines();
    EXPECT_EQ(store.getInt("coins"), 570);
    EXPECT_FALSE(store.hasKey("notes"));
    EXPECT_TRUE(movedAside().empty());
}

// The log is written back into the store as the game goes, so a small store keeps a small log
// however long the game runs.
TEST_F(StoreFiles, TheLogStaysSmallHoweverManySavesThereAre) {
    Store store(logger());
    ASSERT_TRUE(store.open(file));
    const fs::path wal = file.string() + "-wal";
    std::uintmax_t largest = 0;
    for (int n = 0; n < 400; ++n) {
        store.setFloat("CurrentFuel", 62.0f - static_cast<float>(n) * 0.1f);
        store.setInt("coins", n);
        for (int i = 0; i < 10; ++i) store.setString("slot" + std::to_string(i), std::to_string(n));
        ASSERT_TRUE(store.flush());
        std::error_code ignored;
        largest = std::max<std::uintmax_t>(largest, fs::file_size(wal, ignored));
    }
    EXPECT_LE(largest, 256u * 1024u) << "the log grew to " << largest << " bytes";
    EXPECT_GT(largest, 0u);
}

// When the store cannot be opened, the line names the cause: another user's save that only they
// may read, or a folder that cannot be written holding a log whose index is missing.
TEST_F(StoreFiles, AStoreThatCannotBeOpenedSaysWhy) {
    const uid_t player = playerUid();
    const fs::path folder = dir / "save";
    const fs::path saved = folder / "store.db";
    struct Case {
        const char* name;
        std::function<bool()> make;  // false when this machine cannot set the case up
        const char* cause;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"another user's store",
         [&] {
             if (player == ::geteuid()) return false;  // no other user to be
             Store theirs;
             EXPECT_TRUE(theirs.open(saved));
             theirs.setInt("coins", 5);
             return true;
         },
         "you may not read it", [] {}},
        {"a read-only folder holding a -wal without its -shm",
         [&] {
             EXPECT_EQ(::chown(folder.c_str(), player, player), 0);
             const bool made = asPlayer([&] {
                 Store store;
                 ASSERT_TRUE(store.open(saved));
                 store.setInt("coins", 570);
                 ASSERT_TRUE(store.flush());
                 std::fflush(stdout);
                 ::_exit(0);  // no close: the values stay in the write-ahead log
             });
             EXPECT_TRUE(made);
             fs::remove(saved.string() + "-shm");
             ::chmod(folder.c_str(), 0500);
             return made && fs::file_size(saved.string() + "-wal") > 0;
         },
         "cannot be written and holds store.db-wal without store.db-shm",
         [&] { ::chmod(folder.c_str(), 0700); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0755);
        ::chmod(dir.c_str(), 0755);  // the player reaches the folder
        if (!c.make()) {
            std::printf("[  SKIPPED ] %s: cannot be set up here\n", c.name);
            continue;
        }
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(folder))
            before[entry.path().string()] = readBytes(entry.path());
        const bool told = asPlayer([&] {
            std::vector<std::string> seen;
            Store store([&](const std::string& line) { seen.push_back(line); });
            EXPECT_FALSE(store.open(saved));
            store.setInt("coins", 1);
            store.close();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_NE(seen[0].find(saved.string()), std::string::npos) << seen[0];
            EXPECT_NE(seen[0].find(c.cause), std::string::npos) << seen[0];
            EXPECT_EQ(seen[0].find("unable to open database file"), std::string::npos) << seen[0];
        });
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(folder))
            after[entry.path().string()] = readBytes(entry.path());
        c.undo();
        EXPECT_TRUE(told);
        EXPECT_EQ(after, before);
    }
}
