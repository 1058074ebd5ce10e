// The preference store: values in memory, made durable in a small SQLite file.
//
// Every read and write works on memory. A flush writes the keys changed since the last flush
// (and the deletions) in one transaction; the file runs in WAL mode, so a process killed in the
// middle of a flush leaves the last committed generation intact. The file holds one table,
// prefs(key, type, value): the type column keeps int, float and string apart, and a float is
// kept as the bit pattern of its 32-bit value so it reads back exactly (NaN and -0 included).
#include "platform/store/Store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

namespace corvel {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours: a SQLite database with another application id is another schema.
constexpr int kApplicationId = 0x43425553;  // "CBUS"
constexpr int kFormatVersion = 1;
constexpr double kFlushInterval = 1.0;

constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

// Why a file could not be used: bad means it is not a readable store and is moved aside;
// otherwise it is a folder or lock problem and the file is left alone.
struct OpenFailure {
    bool bad;
    std::string reason;
};

bool isBadFileCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // For a damaged file SQLite's own words say it best; otherwise say what was being done.
    if (isBadFileCode(rc)) throw OpenFailure{true, message};
    throw OpenFailure{false, what + ": " + message};
}

// A prepared statement, finalized when it goes.
class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) {
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
        if (rc != SQLITE_OK) fail(db, rc, std::string("preparing \"") + sql + "\"");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
    Statement& operator=(Statement&& other) noexcept {
        std::swap(stmt_, other.stmt_);
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    // Runs the statement to its end; returns the SQLite result code (SQLITE_DONE on success).
    int run() {
        int rc = sqlite3_step(stmt_);
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return rc;
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db, rc, std::string("running \"") + sql + "\"");
}

// The first column of the first row of a query, as text ("" when there is no row).
std::string queryText(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) fail(db, rc, std::string("running \"") + sql + "\"");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)))
                : std::string();
}

long long queryInt(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) fail(db, rc, std::string("running \"") + sql + "\"");
    return sqlite3_column_int64(s.get(), 0);
}

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// Creates every missing folder on the way to dir, owner-only. Returns "" or what went wrong.
std::string makeFolders(const fs::path& dir) {
    fs::path walked;
    for (const fs::path& part : dir) {
        walked /= part;
        struct stat info {};
        if (::stat(walked.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return walked.string() + " is not a folder";
            continue;
        }
        if (::mkdir(walked.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot create " + walked.string() + ": " + errnoText(errno);
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return errnoText(errno);
    return {};
}

// The local time as 20240131-235959, for the names of moved-aside files.
std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames without ever replacing what is at the destination.
bool renameNoReplace(const fs::path& from, const fs::path& to, int& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: check, then rename.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        error = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

void chmodOwnerOnly(const fs::path& file) {
    ::chmod(file.c_str(), S_IRUSR | S_IWUSR);  // absent companions are fine
}

}  // namespace

// The open database and the statements a flush uses.
struct Store::Impl {
    sqlite3* db = nullptr;
    Statement begin, commit, rollback, upsert, remove, clear;

    // Opens file as a store and reads every row into loaded; throws OpenFailure.
    static std::unique_ptr<Impl> openFile(const fs::path& file,
                                          std::map<std::string, StoredValue>& loaded,
                                          const LogFn& log);

    ~Impl() {
        // Statements first: the connection closes only once they are finalized.
        begin = {};
        commit = {};
        rollback = {};
        upsert = {};
        remove = {};
        clear = {};
        sqlite3_close(db);
    }
};

std::unique_ptr<Store::Impl> Store::Impl::openFile(const fs::path& file,
                                                   std::map<std::string, StoredValue>& loaded,
                                                   const LogFn& log) {
    // Create the file owner-only before SQLite sees it: its -wal and -shm files copy its mode.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const int error = errno;
        throw OpenFailure{error == EISDIR, "cannot open it: " + errnoText(error)};
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);

    auto impl = std::make_unique<Impl>();
    const int rc = sqlite3_open_v2(file.c_str(), &impl->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) fail(impl->db, rc, "cannot open it");
    sqlite3* db = impl->db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 250);
    if (sqlite3_db_readonly(db, "main") == 1) throw OpenFailure{false, "the file is read-only"};

    // Is it a store at all? Garbage and truncated files fail here, before anything is written.
    const std::string check = queryText(db, "PRAGMA quick_check");
    if (check != "ok") throw OpenFailure{true, "damaged: " + check};
    const long long applicationId = queryInt(db, "PRAGMA application_id");
    const long long objects = queryInt(db, "SELECT count(*) FROM sqlite_schema");
    const bool fresh = objects == 0;
    if (fresh) {
        if (applicationId != 0 && applicationId != kApplicationId)
            throw OpenFailure{true, "a database of another application"};
    } else {
        if (applicationId != kApplicationId)
            throw OpenFailure{true, "a database with another schema"};
        const long long version = queryInt(db, "PRAGMA user_version");
        if (version != kFormatVersion)
            throw OpenFailure{true, "an unknown store format " + std::to_string(version)};
        Statement columns(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
        std::string names;
        int step = 0;
        while ((step = sqlite3_step(columns.get())) == SQLITE_ROW)
            names +=
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0))) +
                ",";
        if (step != SQLITE_DONE) fail(db, step, "reading the table layout");
        if (names != "key,type,value,") throw OpenFailure{true, "a database with another schema"};
    }

    const std::string mode = queryText(db, "PRAGMA journal_mode=WAL");
    if (mode != "wal")
        throw OpenFailure{false, "cannot switch to write-ahead logging (" + mode + ")"};
    // In WAL mode NORMAL keeps every commit across a crash of the game; only a power cut can
    // lose the last commits, and it still leaves a consistent store.
    exec(db, "PRAGMA synchronous=NORMAL");
    if (fresh) {
        exec(db, "BEGIN IMMEDIATE");
        exec(
            db,
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) "
            "WITHOUT ROWID");
        exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
        exec(db, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
        exec(db, "COMMIT");
    }

    Statement rows(db, "SELECT key, type, value FROM prefs");
    int step = 0;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::string type = typeText ? typeText : "";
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
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            loaded[std::move(key)] =
                std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
        } else if (log) {
            log("store: ignoring the key \"" + key + "\" of " + file.string() +
                ": it holds no valid " + (type.empty() ? std::string("value") : type));
        }
    }
    if (step != SQLITE_DONE) fail(db, step, "reading the stored values");

    impl->begin = Statement(db, "BEGIN IMMEDIATE");
    impl->commit = Statement(db, "COMMIT");
    impl->rollback = Statement(db, "ROLLBACK");
    impl->upsert =
        Statement(db,
                  "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    impl->remove = Statement(db, "DELETE FROM prefs WHERE key = ?1");
    impl->clear = Statement(db, "DELETE FROM prefs");
    for (const char* companion : kCompanions) chmodOwnerOnly(withSuffix(file, companion));
    return impl;
}

namespace {

// Binds one pending key to the upsert statement.
void bindValue(sqlite3_stmt* upsert, const std::string& key, const Store::StoredValue& value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_text(upsert, 2, kTypeInt, -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_text(upsert, 2, kTypeFloat, -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(*f)));
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 2, kTypeString, -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
}

bool sameValue(int a, int b) {
    return a == b;
}
bool sameValue(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool sameValue(const std::string& a, const std::string& b) {
    return a == b;
}

}  // namespace

Store::Store(LogFn log) : log_(std::move(log)) {}

Store::~Store() {
    close();
}

void Store::log(const std::string& line) const {
    if (log_) log_(line);
}

// ---------------------------------------------------------------- the file

bool Store::open(const std::filesystem::path& file) {
    close();
    path_ = file;
    loadFrom({});
    backing_ = Backing::Broken;
    failing_ = false;

    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (const std::string problem = makeFolders(dir); !problem.empty()) {
        log("store: cannot write to the folder " + dir.string() + " (" + problem +
            "); progress is kept in memory only and will not be saved");
        return false;
    }

    // Moves the unreadable file (and any journal files beside it) out of the way, never over
    // anything; false when it could not be moved, so the file is left untouched.
    auto moveAside = [&](const std::string& reason) {
        const std::string stem = file.string() + ".bad-" + timestamp();
        fs::path aside = stem;
        int error = 0;
        for (int n = 2; !renameNoReplace(file, aside, error); ++n) {
            if (error != EEXIST || n > 1000) {
                log("store: " + file.string() + " cannot be read as a store (" + reason +
                    ") and cannot be moved aside (" + errnoText(error) +
                    "); progress is kept in memory only and will not be saved");
                return false;
            }
            aside = stem + "-" + std::to_string(n);
        }
        for (const char* companion : kCompanions) {
            const fs::path from = withSuffix(file, companion);
            struct stat info {};
            if (::lstat(from.c_str(), &info) == 0)
                renameNoReplace(from, withSuffix(aside, companion), error);
        }
        log("store: " + file.string() + " cannot be read as a store (" + reason +
            "); moved it to " + aside.string() + " and started from defaults");
        return true;
    };

    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (!moveAside("it is not a regular file")) return false;
    }

    std::map<std::string, StoredValue> loaded;
    for (int attempt = 0;; ++attempt) {
        try {
            loaded.clear();
            impl_ = Impl::openFile(file, loaded, log_);
            break;
        } catch (const OpenFailure& failure) {
            impl_.reset();
            if (failure.bad && attempt == 0) {
                if (!moveAside(failure.reason)) return false;
                continue;
            }
            log("store: cannot use " + file.string() + " (" + failure.reason +
                "); progress is kept in memory only and will not be saved");
            return false;
        }
    }
    loadFrom(std::move(loaded));
    backing_ = Backing::File;
    return true;
}

void Store::close() {
    if (backing_ == Backing::File && dirty() && !flush())
        log("store: could not save the last changes before closing " + path_.string());
    impl_.reset();
    backing_ = Backing::Memory;
}

bool Store::isOpen() const {
    return backing_ == Backing::File;
}

void Store::loadFrom(std::map<std::string, StoredValue> loaded) {
    values_ = std::move(loaded);
    index_.clear();
    dirtyKeys_.clear();
    clearPending_ = false;
    index_.reserve(values_.size() + 64);
    for (auto& [key, value] : values_) index_.emplace(key, Slot{&value, false});
}

// ---------------------------------------------------------------- reads

const Store::StoredValue* Store::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second.value;
}

int Store::getInt(const std::string& key, int fallback) const {
    const StoredValue* v = find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : fallback;
}

float Store::getFloat(const std::string& key, float fallback) const {
    const StoredValue* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string Store::getString(const std::string& key, const std::string& fallback) const {
    const StoredValue* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : fallback;
}

bool Store::hasKey(const std::string& key) const {
    return find(key) != nullptr;
}

std::optional<Store::StoredValue> Store::get(const std::string& key) const {
    const StoredValue* v = find(key);
    if (!v) return std::nullopt;
    return *v;
}

// ---------------------------------------------------------------- writes

Store::Index::value_type& Store::slotFor(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) it = index_.emplace(key, Slot{}).first;
    return *it;
}

void Store::markDirty(Index::value_type& entry) {
    if (entry.second.dirty) return;
    entry.second.dirty = true;
    dirtyKeys_.push_back(&entry);
}

namespace {

// Writes value into the slot's stored value; false when it already held exactly that value.
template <class T>
bool assign(Store::StoredValue& stored, const T& value) {
    if (T* current = std::get_if<T>(&stored)) {
        if (sameValue(*current, value)) return false;
        *current = value;
    } else {
        stored = value;
    }
    return true;
}

}  // namespace

// An unchanged value changes nothing durable either: the key stays as clean or as pending as
// it was. So a level writing the same fuel every frame costs no flush.
template <class T>
void Store::write(const std::string& key, const T& value) {
    Index::value_type& entry = slotFor(key);
    if (entry.second.value) {
        if (!assign(*entry.second.value, value)) return;
    } else {
        entry.second.value = &values_.insert_or_assign(entry.first, value).first->second;
    }
    markDirty(entry);
}

void Store::setInt(const std::string& key, int value) {
    write(key, value);
}
void Store::setFloat(const std::string& key, float value) {
    write(key, value);
}
void Store::setString(const std::string& key, const std::string& value) {
    write(key, value);
}

void Store::deleteKey(const std::string& key) {
    Index::value_type& entry = slotFor(key);
    if (entry.second.value) {
        values_.erase(entry.first);
        entry.second.value = nullptr;
    }
    markDirty(entry);
}

void Store::deleteAll() {
    values_.clear();
    index_.clear();
    dirtyKeys_.clear();
    clearPending_ = true;
}

// ---------------------------------------------------------------- durability

void Store::forgetPending() {
    for (Index::value_type* entry : dirtyKeys_) {
        entry->second.dirty = false;
        // A deleted key needs its slot only until the deletion is written.
        if (!entry->second.value) index_.erase(index_.find(entry->first));
    }
    dirtyKeys_.clear();
    clearPending_ = false;
}

bool Store::flush() {
    lastFlush_ = lastTick_;
    if (backing_ == Backing::Memory) {
        forgetPending();
        return true;
    }
    if (!dirty()) return true;
    if (backing_ == Backing::Broken || !impl_) return false;

    Impl& db = *impl_;
    auto failed = [&](int rc, const char* what) {
        if (sqlite3_get_autocommit(db.db) == 0) db.rollback.run();
        if (!failing_)
            log("store: cannot save to " + path_.string() + " (" + what + ": " +
                sqlite3_errstr(rc) + "); the changes are kept and tried again");
        failing_ = true;
        return false;
    };
    int rc = db.begin.run();
    if (rc != SQLITE_DONE) return failed(rc, "starting the transaction");
    if (clearPending_) {
        rc = db.clear.run();
        if (rc != SQLITE_DONE) return failed(rc, "removing every key");
    }
    for (const Index::value_type* entry : dirtyKeys_) {
        if (entry->second.value) {
            bindValue(db.upsert.get(), entry->first, *entry->second.value);
            rc = db.upsert.run();
        } else {
            sqlite3_bind_text(db.remove.get(), 1, entry->first.data(),
                              static_cast<int>(entry->first.size()), SQLITE_STATIC);
            rc = db.remove.run();
        }
        if (rc != SQLITE_DONE) return failed(rc, "writing a key");
    }
    rc = db.commit.run();
    if (rc != SQLITE_DONE) return failed(rc, "committing");
    forgetPending();
    if (failing_) log("store: saving to " + path_.string() + " works again");
    failing_ = false;
    return true;
}

void Store::tick(double unscaledNow) {
    lastTick_ = unscaledNow;
    if (!dirty() || unscaledNow - lastFlush_ < kFlushInterval) return;
    flush();
}

std::filesystem::path Store::defaultPath() {
    fs::path base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored.
    if (dataHome && *dataHome && fs::path(dataHome).is_absolute()) {
        base = dataHome;
    } else {
        std::string home;
        if (const char* env = std::getenv("HOME"); env && *env) {
            home = env;
        } else {
            struct passwd entry {};
            struct passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
                found->pw_dir)
                home = found->pw_dir;
        }
        base = fs::path(home) / ".local" / "share";
    }
    return base / "corvel-bus" / "store.db";
}

}  // namespace corvel
