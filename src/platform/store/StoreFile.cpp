// Opening the preference store's SQLite file: what is at the store path, whether it is one of
// our stores, and reading it.
//
// The file holds one table, prefs(key, type, value), and carries the game's application id and
// format version in its header; those marks are what makes a file "ours". The opening never
// writes to, tightens or renames a file before it is known to be ours, never follows a link at
// the store path or beside it (the store resolves the links among the folders before), and does
// its checks and the creation of a new store in one transaction, so a second instance starting at
// the same moment sees either nothing or a whole store.
#include "platform/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/store/StoreBytes.h"

namespace corvel {

std::string storefile::errnoText(int error) {
    return std::generic_category().message(error);
}

std::filesystem::path storefile::withSuffix(const std::filesystem::path& file,
                                            const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

namespace {

namespace fs = std::filesystem;

constexpr int kApplicationId = 0x43425553;  // "CBUS"
constexpr int kFormatVersion = 1;
// How long an opening waits for another instance that holds the file (or its folder) busy.
constexpr int kOpenWaitMs = 10000;
// How long a flush waits for the file: a frame must not stall on another instance.
constexpr int kFlushWaitMs = 250;
// The log is written back into the file once it holds this many pages (128 KB with the usual 4 KB
// pages), so it stays small and reuses its own room: a save never needs much more disk than the
// last one.
constexpr int kAutoCheckpointPages = 32;

using storefile::errnoText;
using storefile::kCompanions;
using storefile::kLockSuffix;
using storefile::kTypeFloat;
using storefile::kTypeInt;
using storefile::kTypeString;
using storefile::withSuffix;

FileIdentity identityOf(const struct stat& info) {
    return {static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino)};
}

// A file descriptor, closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// What the path held before SQLite saw it.
struct Examined {
    enum class Kind { Ready, Refused, Changed } kind = Kind::Ready;
    std::string reason;          // when refused
    FileIdentity identity;       // of the regular file found or created
    bool created = false;        // the opening made this file itself
    bool empty = false;          // no byte in it yet
    std::string readOnlyReason;  // empty when it can be written
};

Examined refused(std::string reason) {
    Examined e;
    e.kind = Examined::Kind::Refused;
    e.reason = std::move(reason);
    return e;
}

Examined changed() {
    Examined e;
    e.kind = Examined::Kind::Changed;
    return e;
}

// True when the file at path (still the one examined) starts with a SQLite header carrying our
// application id. Read only when SQLite itself cannot read the file: a descriptor of our own on a
// file SQLite has open would drop SQLite's locks when it is closed.
bool headerIsOurs(const fs::path& file, const FileIdentity& examined) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const Fd owned(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || identityOf(info) != examined) return false;
    unsigned char header[100];
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3\0", 16) != 0) return false;
    const std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                             (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    return id == static_cast<std::uint32_t>(kApplicationId);
}

// True when path is a regular file of the user that others can read or write.
bool isLooseOwnFile(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) != 0;
}

// Tightens a file to owner-only through a descriptor that does not follow a link.
void tighten(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const Fd owned(fd);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        ::fchmod(fd, S_IRUSR | S_IWUSR);
}

// A store of ours left readable by others (and its journal files) becomes owner-only again, and
// so does an empty file taken over as a new store. It happens before SQLite opens the file:
// closing a descriptor of our own on a file SQLite has open would drop SQLite's locks on it. The
// caller has made sure from the bytes that the file is ours or holds nothing.
void tightenOwnStore(const fs::path& file) {
    if (isLooseOwnFile(file)) tighten(file);
    for (const char* companion : kCompanions)
        if (isLooseOwnFile(withSuffix(file, companion))) tighten(withSuffix(file, companion));
}

Examined createNew(const fs::path& file) {
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) return changed();  // another instance was quicker
        const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        return refused("cannot write to the folder " + dir.string() + ": " + errnoText(error));
    }
    const Fd owned(fd);
    // Ours from the first byte: owner-only whatever the umask (its -wal and -shm copy the mode).
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return refused("cannot look at it: " + errnoText(errno));
    Examined e;
    e.identity = identityOf(info);
    e.created = true;
    e.empty = true;
    return e;
}

// Who a file belongs to, for the messages.
std::string ownerText(const struct stat& info) {
    return info.st_uid == ::geteuid() ? std::string("you")
                                      : "another user (uid " + std::to_string(info.st_uid) + ")";
}

// The journal files beside a store are SQLite's to open by name, and it would follow a link
// there: each must be a regular file of the user, or absent.
std::string companionProblem(const fs::path& file) {
    for (const char* companion : kCompanions) {
        const fs::path path = withSuffix(file, companion);
        const std::string name = path.filename().string();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            return "cannot look at the file beside it, " + name + ": " + errnoText(errno);
        }
        if (S_ISLNK(info.st_mode))
            return "the file beside it, " + name +
                   ", is a symbolic link, and the store never follows one; remove it";
        if (!S_ISREG(info.st_mode))
            return "the file beside it, " + name + ", is not a regular file; remove it";
        if (info.st_uid != ::geteuid())
            return "the file beside it, " + name + ", belongs to " + ownerText(info) +
                   "; remove it";
    }
    return {};
}

Examined examineExisting(const fs::path& file, const struct stat& seen) {
    Examined e;
    e.identity = identityOf(seen);
    e.empty = seen.st_size == 0;
    if (::access(file.c_str(), R_OK) != 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return refused("you may not read it (" + errnoText(error) + "): it belongs to " +
                           ownerText(seen) + " and its permissions keep others out");
        return refused("cannot read it: " + errnoText(error));
    }
    if (const std::string problem = companionProblem(file); !problem.empty())
        return refused(problem);
    if (::access(file.c_str(), W_OK) != 0) {
        if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ETXTBSY)
            return refused("cannot open it: " + errnoText(errno));
        e.readOnlyReason = errnoText(errno);
    }
    return e;
}

// Looks at the store path without following a link, and creates a new store file when nothing
// is there.
Examined examine(const fs::path& file) {
    struct stat seen {};
    if (::lstat(file.c_str(), &seen) != 0) {
        if (errno == ENOENT) {
            if (const std::string problem = companionProblem(file); !problem.empty())
                return refused(problem);
            return createNew(file);
        }
        return refused("cannot look at it: " + errnoText(errno));
    }
    if (S_ISLNK(seen.st_mode))
        return refused(
            "it is a symbolic link, and the store never follows one; name the file "
            "itself");
    if (S_ISDIR(seen.st_mode)) return refused("it is a folder");
    if (!S_ISREG(seen.st_mode)) return refused("it is not a regular file");
    Examined e = examineExisting(file, seen);
    if (e.kind != Examined::Kind::Ready) return e;
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    // SQLite needs the folder for its journal files; without it the store is read-only.
    if (e.readOnlyReason.empty() && ::access(dir.c_str(), W_OK | X_OK) != 0)
        e.readOnlyReason = "the folder " + dir.string() + " cannot be written: " + errnoText(errno);
    return e;
}

// A failed SQLite call inside the opening.
struct SqlFailure {
    int rc;
    std::string message;
};

[[noreturn]] void fail(sqlite3* db, int rc) {
    throw SqlFailure{rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

void exec(sqlite3* db, const std::string& sql) {
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
}

// The first column of the first row of a query, as text ("" when there is no row).
std::string queryText(sqlite3* db, const char* sql) {
    SqlStatement s(db, sql);
    if (s.rc() != SQLITE_OK) fail(db, s.rc());
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(db, rc);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)))
                : std::string();
}

long long queryInt(sqlite3* db, const char* sql) {
    SqlStatement s(db, sql);
    if (s.rc() != SQLITE_OK) fail(db, s.rc());
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) fail(db, rc);
    return sqlite3_column_int64(s.get(), 0);
}

std::string columnText(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// The outcome of the checks inside the opening transaction.
struct Recognised {
    StoreFile::Verdict verdict = StoreFile::Verdict::Opened;
    std::string reason;
};

// True when the prefs table has exactly our shape: key (the primary key), type and value.
bool tableIsOurs(sqlite3* db) {
    SqlStatement columns(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
    if (columns.rc() != SQLITE_OK) fail(db, columns.rc());
    std::string shape;
    int step = 0;
    while ((step = sqlite3_step(columns.get())) == SQLITE_ROW)
        shape += columnText(columns.get(), 0) + ":" +
                 std::to_string(sqlite3_column_int(columns.get(), 1)) + ",";
    if (step != SQLITE_DONE) fail(db, step);
    return shape == "key:1,type:0,value:0,";
}

// The first thing in the schema besides the prefs table, as "the trigger \"wipe\"", or "".
std::string foreignSchemaObject(sqlite3* db) {
    SqlStatement s(db,
                   "SELECT type, name FROM sqlite_schema WHERE NOT (type = 'table' AND name = "
                   "'prefs' AND tbl_name = 'prefs') ORDER BY rowid LIMIT 1");
    if (s.rc() != SQLITE_OK) fail(db, s.rc());
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(db, rc);
    return "the " + columnText(s.get(), 0) + " \"" + columnText(s.get(), 1) + "\"";
}

void createTable(sqlite3* db) {
    exec(db,
         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
         "value NOT NULL) WITHOUT ROWID");
    exec(db, "PRAGMA application_id=" + std::to_string(kApplicationId));
    exec(db, "PRAGMA user_version=" + std::to_string(kFormatVersion));
}

// Decides, inside the transaction, whether the database is a usable store of ours; creates the
// table of a new (empty) one.
Recognised recognise(sqlite3* db, const fs::path& file, bool writable) {
    // Nothing in it yet (a new file, or the header alone that switching to write-ahead logging
    // writes): there is nothing to lose, so it becomes a store.
    const long long applicationId = queryInt(db, "PRAGMA application_id");
    if (queryInt(db, "PRAGMA page_count") == 0 ||
        (applicationId == 0 && queryInt(db, "SELECT count(*) FROM sqlite_schema") == 0)) {
        if (writable) createTable(db);
        return {};
    }
    if (applicationId != kApplicationId)
        return {StoreFile::Verdict::Refused,
                "it is not a store of this game (another program's database); use another file"};
    const long long version = queryInt(db, "PRAGMA user_version");
    if (version != kFormatVersion)
        return {StoreFile::Verdict::Damaged, "an unknown store format " + std::to_string(version)};
    // The main file always holds whole pages; a cut-off page can read back as wrong values.
    const long long pageSize = queryInt(db, "PRAGMA page_size");
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && pageSize > 0 && info.st_size % pageSize != 0)
        return {StoreFile::Verdict::Damaged, "cut short: its size is not a whole number of pages"};
    // The game makes one table and nothing else. A trigger, a view, an index or another table
    // is someone else's work (a trigger could rewrite every save), so the file is not ours.
    if (const std::string extra = foreignSchemaObject(db); !extra.empty())
        return {StoreFile::Verdict::Refused, "it is not a store of this game (it holds " + extra +
                                                 " that the game never makes); use another file"};
    if (!tableIsOurs(db)) return {StoreFile::Verdict::Damaged, "its table has another shape"};
    const std::string check = queryText(db, "PRAGMA quick_check");
    if (check != "ok") return {StoreFile::Verdict::Damaged, "damaged: " + check};
    return {};
}

// Reads every row; a row that holds no valid value of its type is skipped with a log line.
StoreFile::Values readRows(sqlite3* db, const fs::path& file, const StoreFile::LogFn& log) {
    StoreFile::Values loaded;
    SqlStatement rows(db, "SELECT key, type, value FROM prefs");
    if (rows.rc() != SQLITE_OK) fail(db, rows.rc());
    int step = 0;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        std::string key = columnText(s, 0);
        const std::string type = columnText(s, 1);
        const int valueType = sqlite3_column_type(s, 2);
        const long long number = sqlite3_column_int64(s, 2);
        if (type == kTypeInt && valueType == SQLITE_INTEGER &&
            number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            loaded[std::move(key)] = static_cast<int>(number);
        } else if (type == kTypeFloat && valueType == SQLITE_INTEGER && number >= 0 &&
                   number <= std::numeric_limits<std::uint32_t>::max()) {
            loaded[std::move(key)] = std::bit_cast<float>(static_cast<std::uint32_t>(number));
        } else if (type == kTypeString && valueType == SQLITE_TEXT) {
            loaded[std::move(key)] = columnText(s, 2);
        } else if (log) {
            log("store: ignoring the key \"" + key + "\" of " + file.string() +
                ": it holds no valid " + (type.empty() ? std::string("value") : type));
        }
    }
    if (step != SQLITE_DONE) fail(db, step);
    return loaded;
}

// The file as a URI that SQLite opens read-only without locks or journal files: for a store in
// a folder where not even the shared-memory index can be made.
std::string immutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

bool hasWriteAheadContent(const fs::path& file) {
    struct stat info {};
    return ::lstat(withSuffix(file, "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

// The open modes that a read-only store falls back on when SQLite cannot set up its
// shared-memory index beside the file.
bool isCannotSetUpCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY;
}

bool isBadFileCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// ---------------------------------------------------------------- helpers

SqlStatement::SqlStatement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), rc_(other.rc_) {}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
    std::swap(stmt_, other.stmt_);
    std::swap(rc_, other.rc_);
    return *this;
}

int SqlStatement::run() {
    int rc = sqlite3_step(stmt_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc;
}

StoreLock::StoreLock(const std::filesystem::path& file, int waitMs) : path_(file) {
    const fs::path path = withSuffix(file, kLockSuffix);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                 S_IRUSR | S_IWUSR);
    created_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST)
        fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ELOOP) {
            state_ = State::Refused;
            problem_ = "the file beside it, " + path.filename().string() +
                       ", is a symbolic link, and the store never follows one; remove it";
        }
        return;  // a folder that cannot be written: nothing will be saved to lock against
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        state_ = State::Refused;
        problem_ = "the file beside it, " + path.filename().string() + ", is not a regular file";
        return;
    }
    identity_ = identityOf(info);
    // A record lock, which belongs to the process: another game (another process) is kept out,
    // while a second look at the store from inside this game is not.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::fcntl(fd_, F_SETLK, &whole) != 0) {
        const bool busy = errno == EACCES || errno == EAGAIN || errno == EINTR;
        if (!busy || std::chrono::steady_clock::now() > giveUp) {
            ::close(fd_);
            fd_ = -1;
            if (busy) state_ = State::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state_ = State::Held;
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

void StoreLock::discard() {
    if (fd_ < 0 || !created_) return;
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_size == 0 && identityOf(info) == identity_)
        ::unlink(withSuffix(path_, kLockSuffix).c_str());
    ::close(fd_);
    fd_ = -1;
    state_ = State::Unavailable;
}

StoreFile::~StoreFile() {
    sqlite3_close(db_);
}

// ---------------------------------------------------------------- the opening

namespace {

sqlite3* openConnection(const std::string& name, int flags, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenWaitMs);
        // A connection that only looks never writes the log back into the file when it closes.
        if ((flags & SQLITE_OPEN_READONLY) != 0)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return db;
}

// SQLite codes that say the file could not be written (or set up for writing) right now, while
// reading it works: a full disk, a file-size limit, an input/output error.
bool isCannotWriteCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY;
}

// Why a store that can be read cannot be written now, for the player.
std::string cannotWriteReason(const fs::path& file, const std::string& sqliteWords) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    struct statvfs room {};
    if (::statvfs(dir.c_str(), &room) == 0 && room.f_bavail == 0)
        return "there is no room left on the disk that holds it (" + sqliteWords + ")";
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return "a file-size limit (ulimit -f) of " + std::to_string(limit.rlim_cur) +
               " bytes leaves it no room to grow (" + sqliteWords + ")";
    return sqliteWords;
}

bool present(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Removes the journal files that a look at a store made beside it (none was there before it).
void removeMadeCompanions(const fs::path& file, bool hadWal, bool hadShm) {
    struct stat info {};
    const fs::path wal = withSuffix(file, "-wal");
    if (!hadWal && ::lstat(wal.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(wal.c_str());
    const fs::path shm = withSuffix(file, "-shm");
    if (!hadShm && ::lstat(shm.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(shm.c_str());
}

}  // namespace

// One look at the store through SQLite.
struct StoreFile::Pass {
    bool changed = false;  // the path no longer names the file examined: start again
    StoreFile::Verdict verdict = StoreFile::Verdict::Refused;
    std::string reason;
    int failedRc = SQLITE_OK;  // the SQLite code when a call failed
    std::unique_ptr<StoreFile> file;
    StoreFile::Values values;
};

// Reads (writable false) or opens for saving (writable true) the file as examined. A writable
// pass also creates the table of a blank store and switches it to write-ahead logging.
StoreFile::Pass StoreFile::pass(const fs::path& path, const FileIdentity& identity, bool empty,
                                bool writable, const LogFn& log) {
    Pass result;
    std::unique_ptr<StoreFile> file(new StoreFile());
    int rc = SQLITE_OK;
    file->db_ =
        openConnection(path.string(), writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, rc);
    if (rc != SQLITE_OK) {
        result.failedRc = rc;
        result.reason = std::string("cannot open it: ") + sqlite3_errstr(rc);
        return result;
    }
    // The path must still name the file examined: SQLite opened it by name.
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || identityOf(now) != identity) {
        result.changed = true;
        return result;
    }

    bool knownOurs = false;
    try {
        sqlite3* db = file->db_;
        // A new store is in write-ahead logging from its first write, so that switching never
        // has to wait for another instance; an empty file holds nothing to change.
        if (writable && empty) exec(db, "PRAGMA journal_mode=WAL");
        int begin =
            sqlite3_exec(db, writable ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
        if (begin != SQLITE_OK) fail(db, begin);
        Recognised recognised;
        try {
            recognised = recognise(db, path, writable);
        } catch (const SqlFailure& failure) {
            // A read-only store where SQLite cannot set up its shared-memory index (a folder it
            // cannot write, a full disk, a file-size limit): read the main file alone when no
            // newer changes wait beside it.
            const int primary = failure.rc & 0xff;
            if (writable || !(isCannotSetUpCode(failure.rc) || primary == SQLITE_IOERR ||
                              primary == SQLITE_FULL))
                throw;
            if (hasWriteAheadContent(path)) {
                const fs::path dir =
                    path.parent_path().empty() ? fs::path(".") : path.parent_path();
                const std::string name = path.filename().string();
                struct stat info {};
                if (::access(dir.c_str(), W_OK) != 0 &&
                    ::lstat(withSuffix(path, "-shm").c_str(), &info) != 0)
                    throw SqlFailure{
                        failure.rc, "the folder " + dir.string() + " cannot be written and holds " +
                                        name + "-wal without " + name +
                                        "-shm, so the last saved changes cannot be read; make the "
                                        "folder writable and start again"};
                throw;
            }
            sqlite3_close(file->db_);
            file->db_ =
                openConnection(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, rc);
            if (rc != SQLITE_OK) fail(file->db_, rc);
            db = file->db_;
            begin = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            if (begin != SQLITE_OK) fail(db, begin);
            recognised = recognise(db, path, false);
        }
        if (recognised.verdict != Verdict::Opened) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            result.verdict = recognised.verdict;
            result.reason = recognised.reason;
            return result;
        }
        knownOurs = true;
        result.values = readRows(db, path, writable ? LogFn() : log);
        exec(db, "COMMIT");
        if (writable) {
            if (queryText(db, "PRAGMA journal_mode=WAL") != "wal")
                throw SqlFailure{SQLITE_BUSY, "cannot switch to write-ahead logging"};
            // In WAL mode NORMAL keeps every commit across a crash of the game; only a power
            // cut can lose the last commits, and it still leaves a consistent store.
            exec(db, "PRAGMA synchronous=NORMAL");
            // A log that once grew (a large save) shrinks back to this when it starts over.
            exec(db, "PRAGMA journal_size_limit=196608");
            sqlite3_wal_autocheckpoint(db, kAutoCheckpointPages);
            sqlite3_busy_timeout(db, kFlushWaitMs);
        }
    } catch (const SqlFailure& failure) {
        result.values.clear();
        result.failedRc = failure.rc;
        result.verdict = Verdict::Refused;
        if (isBadFileCode(failure.rc)) {
            // What SQLite cannot read is ours only if its header says so.
            file.reset();
            knownOurs = knownOurs || headerIsOurs(path, identity);
            result.verdict = knownOurs ? Verdict::Damaged : Verdict::Refused;
            result.reason = knownOurs ? "damaged: " + failure.message
                                      : "it is not a store of this game; use another file";
        } else if ((failure.rc & 0xff) == SQLITE_BUSY) {
            result.reason = "another program keeps it busy: " + failure.message;
        } else {
            result.reason = failure.message;
        }
        return result;
    }
    result.verdict = Verdict::Opened;
    result.file = std::move(file);
    return result;
}

StoreFile::Opening StoreFile::open(const std::filesystem::path& path, const LogFn& log,
                                   const std::string& readOnlyBecause) {
    Opening opening;
    auto from = [&opening](Pass& pass) {
        opening.verdict = pass.verdict;
        opening.reason = std::move(pass.reason);
        opening.file = std::move(pass.file);
        opening.values = std::move(pass.values);
        return std::move(opening);
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Examined examined = examine(path);
        if (examined.kind == Examined::Kind::Changed) continue;
        if (examined.kind == Examined::Kind::Refused) {
            opening.reason = examined.reason;
            return opening;
        }
        opening.identity = examined.identity;
        std::string readOnlyReason = examined.readOnlyReason;
        if (readOnlyReason.empty()) readOnlyReason = readOnlyBecause;
        const bool writable = readOnlyReason.empty();

        // Whose file it is, from its bytes and its log's, before SQLite may write to either.
        const storebytes::Ownership owner =
            storebytes::examineBytes(path, examined.identity.device, examined.identity.inode,
                                     static_cast<std::uint32_t>(kApplicationId));
        if (owner.kind == storebytes::Ownership::Kind::NotOurs ||
            owner.kind == storebytes::Ownership::Kind::WalNotOurs) {
            // A file this opening made a moment ago goes again; it held nothing.
            struct stat info {};
            if (examined.created && ::lstat(path.c_str(), &info) == 0 &&
                identityOf(info) == examined.identity && info.st_size == 0)
                ::unlink(path.c_str());
            opening.reason = owner.reason;
            return opening;
        }
        const bool blank = owner.kind == storebytes::Ownership::Kind::Blank;
        if (writable && !examined.created) tightenOwnStore(path);

        // A store with something in it is first read through a connection that cannot write,
        // so that nothing is changed before it is known to be a store of this game.
        Pass read;
        if (!blank || !writable) {
            const bool hadWal = present(withSuffix(path, "-wal"));
            const bool hadShm = present(withSuffix(path, "-shm"));
            read = pass(path, examined.identity, examined.empty, false, log);
            if (read.changed) continue;
            // A file left alone keeps no trace of the look: the empty log and the index that a
            // reading connection makes beside it go again.
            if (read.verdict != Verdict::Opened) removeMadeCompanions(path, hadWal, hadShm);
            if (read.verdict != Verdict::Opened || !writable) {
                if (read.file) {
                    read.file->readOnly_ = true;
                    read.file->readOnlyReason_ = readOnlyReason;
                }
                return from(read);
            }
        }
        Pass write = pass(path, examined.identity, examined.empty, true, log);
        if (write.changed) continue;
        if (write.verdict != Verdict::Opened && read.file && isCannotWriteCode(write.failedRc)) {
            // It reads but cannot be written now (a full disk, a file-size limit): the progress
            // shows, and saving is tried again later.
            read.file->readOnly_ = true;
            read.file->retryable_ = true;
            read.file->readOnlyReason_ = cannotWriteReason(path, write.reason);
            return from(read);
        }
        if (write.verdict != Verdict::Opened && isCannotWriteCode(write.failedRc))
            write.reason = cannotWriteReason(path, write.reason);
        return from(write);
    }
    opening.verdict = Verdict::Refused;
    opening.reason = "it kept changing while it was being opened";
    return opening;
}

}  // namespace corvel
