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
#include <signal.h>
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

#include "platform/store/StoreFile.h"

namespace corvel {

namespace {

namespace fs = std::filesystem;

constexpr double kFlushInterval = 1.0;
// How long an opening waits for another game that holds the store: long enough for a game that
// is just closing it, short enough that a second game does not seem to hang.
constexpr int kLockWaitMs = 2000;

using storefile::errnoText;
using storefile::kCompanions;
using storefile::kTypeFloat;
using storefile::kTypeInt;
using storefile::kTypeString;
using storefile::withSuffix;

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
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
#endif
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

// Moves a damaged store of ours (and its journal files) out of the way, never over anything,
// and only while the path still names the file that was found damaged. Returns "" or why not.
std::string moveAside(const fs::path& file, const FileIdentity& examined, fs::path& aside) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        FileIdentity{static_cast<unsigned long long>(info.st_dev),
                     static_cast<unsigned long long>(info.st_ino)} != examined)
        return "it changed meanwhile";
    const std::string stem = file.string() + ".bad-" + timestamp();
    aside = stem;
    int error = 0;
    for (int n = 2; !renameNoReplace(file, aside, error); ++n) {
        if (error != EEXIST || n > 1000) return errnoText(error);
        aside = stem + "-" + std::to_string(n);
    }
    for (const char* companion : kCompanions) {
        const fs::path from = withSuffix(file, companion);
        if (::lstat(from.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            renameNoReplace(from, withSuffix(aside, companion), error);
    }
    return {};
}

// With no store at file, the journal files left beside it belong to a store that was moved away:
// an empty log and the shared-memory index go, so that a new store there starts clean.
void removeOrphanedCompanions(const fs::path& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 || errno != ENOENT) return;
    const fs::path wal = withSuffix(file, "-wal");
    if (::lstat(wal.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
        ::unlink(wal.c_str());
    const fs::path shm = withSuffix(file, "-shm");
    if (::lstat(shm.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::lstat(wal.c_str(), &info) != 0)
        ::unlink(shm.c_str());
}

// The store path names a file: not a folder ("s.db/"), not "." or "..".
std::string pathProblem(const fs::path& file) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        std::string hint = file.string();
        while (hint.size() > 1 && hint.back() == '/') hint.pop_back();
        return "the path ends in \"" + (name.empty() ? std::string("/") : name) +
               "\", so it names a folder; name the store file itself (as " + hint +
               (name.empty() ? "" : "/store.db") + ")";
    }
    return {};
}

// Who a folder belongs to, for the messages.
std::string ownerOf(const struct stat& info) {
    return "another user (uid " + std::to_string(info.st_uid) + ")";
}

bool isTrustedOwner(const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == 0;
}

// Whether the folders on the way to the store can be trusted with it. Inside a folder every user
// can write to (a shared data folder, /tmp), a folder or link that another user made could hand
// them the player's save: there, each step must be the user's own (or the system's), and the
// store's folder must not be writable by others. Returns "" or which part is the problem.
std::string folderTrustProblem(const fs::path& dir) {
    std::error_code error;
    const fs::path absolute = fs::absolute(dir, error).lexically_normal();
    if (error) return {};
    fs::path walked = absolute.root_path();
    struct stat parent {};
    if (::stat(walked.c_str(), &parent) != 0) return {};
    bool openParent = false;
    for (const fs::path& part : absolute.relative_path()) {
        if (part.empty()) continue;
        const fs::path next = walked / part;
        struct stat entry {};
        struct stat target {};
        if (::lstat(next.c_str(), &entry) != 0 || ::stat(next.c_str(), &target) != 0) return {};
        openParent = (parent.st_mode & S_IWOTH) != 0;
        if (openParent) {
            const std::string where =
                ", inside " + walked.string() + " where every user can make files";
            if (!isTrustedOwner(entry))
                return (S_ISLNK(entry.st_mode) ? "the link " : "the folder ") + next.string() +
                       " belongs to " + ownerOf(entry) + where;
            if (S_ISLNK(entry.st_mode) && !isTrustedOwner(target))
                return "the link " + next.string() + " leads to a folder of " + ownerOf(target) +
                       where;
        }
        parent = target;
        walked = next;
    }
    // The store's own folder: nobody else may put files in it, unless it is sticky (as /tmp),
    // where others cannot rename or remove the user's files.
    if ((parent.st_mode & S_IWOTH) != 0 && (parent.st_mode & S_ISVTX) == 0)
        return "the folder " + absolute.string() +
               " can be written by every user, so another user could replace the save; make it "
               "yours alone (chmod 700 " +
               absolute.string() + ")";
    if (openParent && (parent.st_mode & (S_IWGRP | S_IWOTH)) != 0 && parent.st_uid != 0)
        return "the folder " + absolute.string() +
               " can be written by other users, inside a folder where every user can make "
               "files; make it yours alone (chmod 700 " +
               absolute.string() + ")";
    return {};
}

// dir with every link in it resolved, so that SQLite (which follows none) can open the store.
fs::path resolvedFolder(const fs::path& dir) {
    char* real = ::realpath(dir.c_str(), nullptr);
    if (!real) return dir;
    fs::path resolved(real);
    std::free(real);
    return resolved;
}

// A write past a file-size limit (ulimit -f) raises SIGXFSZ, which ends the game by default.
// Ignored, the write fails with an error the store handles like a full disk.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        (current.sa_flags & SA_SIGINFO) == 0)
        ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

// The open file and the statements a flush uses.
struct Store::Impl {
    std::unique_ptr<StoreLock> lock;  // held as long as the file is open, so declared first
    FileIdentity identity;            // of the file opened
    std::unique_ptr<StoreFile> file;
    SqlStatement begin, commit, rollback, upsert, remove, clear;

    sqlite3* db() const { return file->db(); }
    // Prepares the statements of a flush; false (with SQLite's words in failure) when one fails.
    bool prepare(std::string& failure);

    ~Impl() {
        // Statements first: the connection closes only once they are finalized.
        begin = {};
        commit = {};
        rollback = {};
        upsert = {};
        remove = {};
        clear = {};
        file.reset();
    }
};

bool Store::Impl::prepare(std::string& failure) {
    sqlite3* db = file->db();
    begin = SqlStatement(db, "BEGIN IMMEDIATE");
    commit = SqlStatement(db, "COMMIT");
    rollback = SqlStatement(db, "ROLLBACK");
    upsert = SqlStatement(db,
                          "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = "
                          "excluded.value");
    remove = SqlStatement(db, "DELETE FROM prefs WHERE key = ?1");
    clear = SqlStatement(db, "DELETE FROM prefs");
    for (const SqlStatement* s : {&begin, &commit, &rollback, &upsert, &remove, &clear}) {
        if (s->rc() != SQLITE_OK) {
            failure = sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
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

bool Store::cannotUse(const std::string& reason) {
    saveProblem_ = reason;
    log("store: cannot use " + path_.string() + ": " + reason +
        "; progress is kept in memory only and will not be saved");
    return false;
}

bool Store::open(const std::filesystem::path& file) {
    close();
    path_ = file;
    resolvedPath_.clear();
    loadFrom({});
    backing_ = Backing::Broken;
    failing_ = false;
    goneTold_ = false;
    lostChanges_ = false;
    saveProblem_.clear();
    ignoreFileSizeSignal();

    if (const std::string problem = pathProblem(file); !problem.empty()) return cannotUse(problem);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (const std::string problem = makeFolders(dir); !problem.empty()) {
        saveProblem_ = problem;
        log("store: cannot write to the folder " + dir.string() + " (" + problem +
            "); progress is kept in memory only and will not be saved");
        return false;
    }
    if (const std::string problem = folderTrustProblem(dir); !problem.empty())
        return cannotUse(problem);
    resolvedPath_ = resolvedFolder(dir) / file.filename();
    return attach(false);
}

bool Store::attach(bool keepMemory) {
    auto lock = std::make_unique<StoreLock>(resolvedPath_, kLockWaitMs);
    if (lock->state() == StoreLock::State::Refused) return cannotUse(lock->problem());
    const bool busy = lock->state() == StoreLock::State::Busy;
    const std::string busyReason = "it is in use by another running game";

    StoreFile::Opening opening =
        StoreFile::open(resolvedPath_, log_, busy ? busyReason : std::string());
    if (opening.verdict == StoreFile::Verdict::Damaged) {
        fs::path aside;
        const std::string problem = moveAside(resolvedPath_, opening.identity, aside);
        if (!problem.empty())
            return cannotUse("it cannot be read as a store (" + opening.reason +
                             ") and cannot be moved aside (" + problem + ")");
        log("store: " + path_.string() + " cannot be read as a store (" + opening.reason +
            "); moved it to " + aside.string() + " and started from defaults");
        opening = StoreFile::open(resolvedPath_, log_, busy ? busyReason : std::string());
    }
    if (opening.verdict != StoreFile::Verdict::Opened) {
        lock->discard();
        if (busy)
            return cannotUse("it is in use by another running game, and it cannot be read (" +
                             opening.reason + ")");
        return cannotUse(opening.reason);
    }

    auto impl = std::make_unique<Impl>();
    impl->lock = std::move(lock);
    impl->identity = opening.identity;
    impl->file = std::move(opening.file);
    if (impl->file->readOnly()) {
        impl_ = std::move(impl);
        if (!keepMemory) loadFrom(std::move(opening.values));
        backing_ = Backing::ReadOnly;
        saveProblem_ = impl_->file->readOnlyReason();
        if (busy) {
            log("store: " + path_.string() +
                " is in use by another running game; its progress is loaded, but this game "
                "plays without saving (only one game at a time saves to it)");
        } else if (impl_->file->retryable()) {
            log("store: " + path_.string() + " cannot be written now (" + saveProblem_ +
                "); the progress in it is loaded, but progress cannot be saved until there is "
                "room; saving is tried again as the game goes on");
        } else {
            log("store: " + path_.string() + " cannot be written (" + saveProblem_ +
                "); the progress in it is loaded, but from now on it will not be saved");
        }
        return true;
    }
    if (std::string failure; !impl->prepare(failure)) return cannotUse(failure);
    impl_ = std::move(impl);
    if (keepMemory)
        markEverythingDirty();
    else
        loadFrom(std::move(opening.values));
    backing_ = Backing::File;
    return true;
}

bool Store::stillAtPath() const {
    struct stat info {};
    return impl_ && ::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           FileIdentity{static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)} == impl_->identity;
}

bool Store::reattach() {
    if (!goneTold_)
        log("store: " + path_.string() +
            " was removed or moved away while the game was running; saving everything to " +
            path_.string() + " again");
    goneTold_ = true;
    if (impl_ && impl_->file) {
        // A store moved away keeps every saved change in its own file (SQLite does not write a
        // moved store's log back as it closes), and leaves no log behind at the path.
        sqlite3_wal_checkpoint_v2(impl_->db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                  nullptr);
    }
    impl_.reset();
    removeOrphanedCompanions(path_);
    // Said once: the lines of a store that cannot be made again are not repeated every second.
    const bool quiet = failing_;
    const LogFn keep = log_;
    if (quiet) log_ = {};
    bool attached = false;
    const fs::path dir = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
    if (const std::string problem = makeFolders(dir); !problem.empty()) {
        saveProblem_ = problem;
        if (!failing_) log("store: cannot make the folder again: " + problem);
    } else if (const std::string trust = folderTrustProblem(dir); !trust.empty()) {
        cannotUse(trust);
    } else {
        resolvedPath_ = resolvedFolder(dir) / path_.filename();
        attached = attach(true) && backing_ == Backing::File;
    }
    log_ = keep;
    // Whatever happened, the store goes on trying at the next flush while it has no file.
    if (!attached) {
        impl_.reset();
        backing_ = Backing::File;
        failing_ = true;
    }
    return attached;
}

void Store::tryWritableAgain() {
    // Quietly: the rows were read, and anything wrong with them told, at the opening.
    StoreFile::Opening opening = StoreFile::open(resolvedPath_, LogFn());
    if (opening.verdict != StoreFile::Verdict::Opened || opening.file->readOnly()) return;
    auto impl = std::make_unique<Impl>();
    impl->lock = std::move(impl_->lock);
    impl->identity = opening.identity;
    impl->file = std::move(opening.file);
    if (std::string failure; !impl->prepare(failure)) {
        impl_->lock = std::move(impl->lock);
        return;
    }
    impl_ = std::move(impl);
    backing_ = Backing::File;
    log("store: there is room again; saving to " + path_.string());
}

void Store::markEverythingDirty() {
    for (auto& entry : index_)
        if (entry.second.value) markDirty(entry);
    // The new file gets exactly what memory holds.
    clearPending_ = true;
}

void Store::close() {
    if (backing_ != Backing::Memory && dirty() && !flush() && backing_ == Backing::File)
        log("store: could not save the last changes before closing " + path_.string());
    if (backing_ != Backing::Memory) lostChanges_ = dirty();
    impl_.reset();
    backing_ = Backing::Memory;
}

bool Store::isOpen() const {
    return backing_ == Backing::File || backing_ == Backing::ReadOnly;
}

void Store::loadFrom(std::map<std::string, StoredValue> loaded) {
    ++changes_;
    ++rebuilt_;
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

bool Store::changedSince(const std::string& key, KeyWatch& watch) const {
    if (watch.slot && watch.rebuilt == rebuilt_) {
        const Slot& slot = static_cast<const Index::value_type*>(watch.slot)->second;
        if (slot.changed == watch.changed) return false;
        watch.changed = slot.changed;
        return true;
    }
    // The key's slot, made for a key never written as a write would make it (empty, clean), so
    // that its first write is seen; slots stay where they are while index_ only grows.
    Index::value_type& entry = const_cast<Store*>(this)->slotFor(key);
    watch.slot = &entry;
    watch.rebuilt = rebuilt_;
    watch.changed = entry.second.changed;
    return true;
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
    entry.second.changed = ++changes_;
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
        entry.second.changed = ++changes_;
    }
    markDirty(entry);
}

void Store::deleteAll() {
    ++changes_;
    ++rebuilt_;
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
        if (!entry->second.value) {
            index_.erase(index_.find(entry->first));
            ++rebuilt_;
        }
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
    // A store that was read-only for want of room is opened for saving as soon as it can be.
    if (backing_ == Backing::ReadOnly && impl_ && impl_->file->retryable()) tryWritableAgain();
    // Memory only or read-only: the player was told once, at the opening.
    if (backing_ != Backing::File) return false;
    // The file went (its folder deleted, the store renamed): what memory holds is saved to the
    // path again rather than to a file nobody will find.
    if (!stillAtPath() && !reattach()) return false;

    Impl& db = *impl_;
    auto failed = [&](int rc, const char* what) {
        if (sqlite3_get_autocommit(db.db()) == 0) db.rollback.run();
        saveProblem_ = std::string(what) + ": " + sqlite3_errstr(rc);
        if (!failing_)
            log("store: cannot save to " + path_.string() + " (" + saveProblem_ +
                "); the changes are kept and tried again");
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
    if (afterWrite_) afterWrite_();
    return true;
}

void Store::tick(double now) {
    lastTick_ = now;
    if (!dirty() || now - lastFlush_ < kFlushInterval) return;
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
