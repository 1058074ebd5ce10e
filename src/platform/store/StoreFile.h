#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace corvel {

// What the store and its file both speak of.
namespace storefile {
// The value types' names in the table's type column.
inline constexpr const char* kTypeInt = "int";
inline constexpr const char* kTypeFloat = "float";
inline constexpr const char* kTypeString = "string";
// The files SQLite keeps beside a store, which go wherever the store goes.
inline constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// The file beside a store that running games lock; it stays where the store's path is.
inline constexpr const char* kLockSuffix = "-lock";

// An errno value as text.
std::string errnoText(int error);
// file with suffix appended to its name ("prefs.db" and "-wal" give "prefs.db-wal").
std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix);
}  // namespace storefile

// The identity of a file (device and inode), to tell whether a path still names the file that
// was examined.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A prepared statement, finalized when it goes.
class SqlStatement {
  public:
    SqlStatement() = default;
    // Prepares sql; rc() tells whether that worked.
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement() { sqlite3_finalize(stmt_); }
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement& operator=(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    int rc() const { return rc_; }
    // Runs the statement to its end; returns the SQLite result code (SQLITE_DONE on success).
    int run();

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_MISUSE;
};

// An advisory lock on a file beside the store (its name and "-lock"), held for the whole time a
// game has the store open, so that two games running at once never write over each other's
// progress. Taking it waits a little for a game that is just closing the store.
class StoreLock {
  public:
    enum class State {
        Held,         // this game saves to the store
        Busy,         // another running game holds it
        Unavailable,  // no lock can be made (a folder that cannot be written): nothing to guard
        Refused,      // the lock's own file is a link or not a file: see problem()
    };
    StoreLock(const std::filesystem::path& file, int waitMs);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    State state() const { return state_; }
    const std::string& problem() const { return problem_; }
    // Lets go, and removes the lock's file when this lock made it: for a store path that turned
    // out not to be a store of the game, which is left as it was found.
    void discard();

  private:
    std::filesystem::path path_;
    FileIdentity identity_;
    bool created_ = false;
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string problem_;
};

// One SQLite file of the preference store, opened and checked. Opening decides what the file at
// the store path is, and only a file that is recognisably one of the game's stores is ever
// written, tightened or moved aside:
// - nothing there: a new store is created, owner-only;
// - one of our stores: it is used; read-only when it cannot be written (a read-only file or
//   folder, an immutable file), so the progress still shows;
// - one of our stores that is damaged (cut short, failing SQLite's check, a table of another
//   shape, an unknown format): the caller moves it aside and starts a new one;
// - anything else (a link, a folder, another program's database, one of our stores beside
//   another database's -wal or carrying a trigger, view or index the game never makes, any other
//   file): refused and left exactly as it is, its companion files included.
// What the file is gets decided from its bytes and through a connection that cannot write, before
// any connection that could write (and merge a -wal into the file) is opened.
class StoreFile {
  public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;
    using LogFn = std::function<void(const std::string&)>;

    enum class Verdict {
        Opened,   // file() is open; values holds what it stores
        Damaged,  // one of our stores, unusable: to be moved aside
        Refused,  // not ours, or not reachable: left alone
    };
    struct Opening {
        Verdict verdict = Verdict::Refused;
        std::string reason;  // why it is damaged or refused
        std::unique_ptr<StoreFile> file;
        Values values;
        FileIdentity identity;  // of the file examined, for moving it aside
    };

    // Opens the store at path. The folder must exist. Keys whose rows hold no valid value are
    // skipped with a line to log. With readOnlyBecause, a store of ours is only read, and that is
    // the reason it gives for not saving.
    static Opening open(const std::filesystem::path& path, const LogFn& log,
                        const std::string& readOnlyBecause = {});

    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    sqlite3* db() const { return db_; }
    // True when the file can be read but not written: flushes are refused.
    bool readOnly() const { return readOnly_; }
    // Why it is read-only, for the player's message.
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    // True when it is read-only for a while only (a full disk, a file-size limit): opening it
    // again may find it writable.
    bool retryable() const { return retryable_; }

  private:
    struct Pass;
    static Pass pass(const std::filesystem::path& path, const FileIdentity& identity, bool empty,
                     bool writable, const LogFn& log);

    StoreFile() = default;
    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    bool retryable_ = false;
    std::string readOnlyReason_;
};

}  // namespace corvel
