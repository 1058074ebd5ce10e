// Opening the preference store's SQLite file: what is at the store path, whether it is one of
// our stores, and reading it.
//
// The file holds one table, prefs(key, type, value), and carries the game's application id and
// format version in its header; those marks are what makes a file "ours". The opening never
// writes to, tightens or renames a file before it is known to be ours, never follows a link at
// the store path, and does its checks and the creation of a new store in one transaction, so a
// second instance starting at the same moment sees either nothing or a whole store.
#include "platform/store/StoreFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

using storefile::errnoText;
using storefile::kCompanions;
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

// A store of ours left readable by others (and its journal files) becomes owner-only again. It
// happens before SQLite opens the file: closing a descriptor of our own on a file SQLite has open
// would drop SQLite's locks on it. Only a file whose header is ours is touched.
void tightenOwnStore(const fs::path& file, const FileIdentity& examined) {
    bool loose = isLooseOwnFile(file);
    for (const char* companion : kCompanions)
        loose = loose || isLooseOwnFile(withSuffix(file, companion));
    if (!loose || !headerIsOurs(file, examined)) return;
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

Examined examineExisting(const fs::path& file, const struct stat& seen) {
    Examined e;
    e.identity = identityOf(seen);
    e.empty = seen.st_size == 0;
    if (::access(file.c_str(), W_OK) != 0) {
        if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ETXTBSY)
            return refused("cannot open it: " + errnoText(errno));
        e.readOnlyReason = errnoText(errno);
    }
    if (e.readOnlyReason.empty()) tightenOwnStore(file, e.identity);
    return e;
}

// Looks at the store path without following a link, and creates a new store file when nothing
// is there.
Examined examine(const fs::path& file) {
    struct stat seen {};
    if (::lstat(file.c_str(), &seen) != 0) {
        if (errno == ENOENT) return createNew(file);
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

FolderLock::FolderLock(const std::filesystem::path& dir) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenWaitMs);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

StoreFile::~StoreFile() {
    sqlite3_close(db_);
}

// ---------------------------------------------------------------- the opening

namespace {

// Opens the database at file as examined; Changed when the path no longer names that file.
struct Connected {
    sqlite3* db = nullptr;
    bool changed = false;
    std::string failure;  // why it could not be opened at all
};

sqlite3* openConnection(const std::string& name, int flags, int& rc) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenWaitMs);
    }
    return db;
}

}  // namespace

StoreFile::Opening StoreFile::open(const std::filesystem::path& path, const LogFn& log) {
    Opening opening;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const Examined examined = examine(path);
        if (examined.kind == Examined::Kind::Changed) continue;
        if (examined.kind == Examined::Kind::Refused) {
            opening.reason = examined.reason;
            return opening;
        }
        opening.identity = examined.identity;
        const bool writable = examined.readOnlyReason.empty();

        std::unique_ptr<StoreFile> file(new StoreFile());
        file->readOnly_ = !writable;
        file->readOnlyReason_ = examined.readOnlyReason;
        int rc = SQLITE_OK;
        file->db_ = openConnection(path.string(),
                                   writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, rc);
        if (rc != SQLITE_OK) {
            opening.reason = std::string("cannot open it: ") + sqlite3_errstr(rc);
            return opening;
        }
        // The path must still name the file examined: SQLite opened it by name.
        struct stat now {};
        if (::lstat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode) ||
            identityOf(now) != examined.identity)
            continue;

        bool knownOurs = false;
        try {
            sqlite3* db = file->db_;
            // A new store is in write-ahead logging from its first write, so that switching never
            // has to wait for another instance; an empty file holds nothing to change.
            if (writable && examined.empty) exec(db, "PRAGMA journal_mode=WAL");
            int begin =
                sqlite3_exec(db, writable ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
            if (begin != SQLITE_OK) fail(db, begin);
            Recognised recognised;
            try {
                recognised = recognise(db, path, writable);
            } catch (const SqlFailure& failure) {
                // A read-only store in a folder where SQLite cannot set up its shared-memory
                // index: read the main file alone when no newer changes wait beside it.
                if (writable || !isCannotSetUpCode(failure.rc) || hasWriteAheadContent(path)) throw;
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
                opening.verdict = recognised.verdict;
                opening.reason = recognised.reason;
                return opening;
            }
            knownOurs = true;
            opening.values = readRows(db, path, log);
            exec(db, "COMMIT");
            if (writable) {
                if (queryText(db, "PRAGMA journal_mode=WAL") != "wal")
                    throw SqlFailure{SQLITE_BUSY, "cannot switch to write-ahead logging"};
                // In WAL mode NORMAL keeps every commit across a crash of the game; only a power
                // cut can lose the last commits, and it still leaves a consistent store.
                exec(db, "PRAGMA synchronous=NORMAL");
                sqlite3_busy_timeout(db, kFlushWaitMs);
            }
        } catch (const SqlFailure& failure) {
            opening.values.clear();
            if (isBadFileCode(failure.rc)) {
                // What SQLite cannot read is ours only if its header says so.
                file.reset();
                knownOurs = knownOurs || headerIsOurs(path, examined.identity);
                opening.verdict = knownOurs ? Verdict::Damaged : Verdict::Refused;
                opening.reason = knownOurs ? "damaged: " + failure.message
                                           : "it is not a store of this game; use another file";
            } else if ((failure.rc & 0xff) == SQLITE_BUSY) {
                opening.verdict = Verdict::Refused;
                opening.reason = "another program keeps it busy: " + failure.message;
            } else {
                opening.verdict = Verdict::Refused;
                opening.reason = failure.message;
            }
            return opening;
        }
        opening.verdict = Verdict::Opened;
        opening.file = std::move(file);
        return opening;
    }
    opening.verdict = Verdict::Refused;
    opening.reason = "it kept changing while it was being opened";
    return opening;
}

}  // namespace corvel
