#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace corvel {

// The preference store behind PreferenceStore: integers, 32-bit floats and texts by key. Writes
// land in memory at once; the store makes them durable itself, in one SQLite transaction (WAL) of
// the changed keys, when flushed (scene load, quit, and at most once a second while something
// changed). Without a file it keeps everything in memory only.
class Store {
  public:
    using StoredValue = std::variant<int, float, std::string>;
    using LogFn = std::function<void(const std::string&)>;

    // log receives the store's diagnostic lines (a bad file moved aside, a folder not writable).
    explicit Store(LogFn log = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (or creates) the store file and loads it; what was in memory before is replaced by
    // the file's content. A file that cannot be read as a store is moved aside with a log line
    // and the store starts empty. Returns false, with a log line, when the file cannot be opened
    // or created at all; the store then works in memory only and every flush reports false.
    bool open(const std::filesystem::path& file);
    // Flushes and closes the file; the store goes on in memory.
    void close();
    // True while a file backs the store.
    bool isOpen() const;
    // True while the file backing the store can be read but not written: nothing is saved.
    bool readOnly() const { return backing_ == Backing::ReadOnly; }
    // The file last given to open().
    const std::filesystem::path& path() const { return path_; }
    // True once the store was closed with changes that never reached its file (a file that could
    // not be used or written, a disk that stayed full); saveProblem() says why.
    bool lostChanges() const { return lostChanges_; }
    const std::string& saveProblem() const { return saveProblem_; }

    // Reads: the default when the key is missing or holds another type.
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    // True when the key holds a value of any type.
    bool hasKey(const std::string& key) const;
    // The key's value with its type, or nothing when missing.
    std::optional<StoredValue> get(const std::string& key) const;

    // Writes, in memory at once; the next flush makes them durable.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    // Removes one key / every key; the removal is made durable like a write.
    void deleteKey(const std::string& key);
    void deleteAll();

    // Goes up whenever a value changes, comes or goes (a write of another value, a removal, a
    // load): a value read or written while this stays the same is still the stored one.
    std::uint64_t changes() const { return changes_; }

    // One key as a reader that asks every frame follows it (see changedSince).
    struct KeyWatch {
        const void* slot = nullptr;
        std::uint64_t rebuilt = ~std::uint64_t{0};
        std::uint64_t changed = ~std::uint64_t{0};
    };
    // Whether the key's value may differ from what it was when watch last answered: true the
    // first time, and after the key was written with another value or deleted, the store loaded
    // or emptied, or deletions written (which frees their keys' places); false while only other
    // keys' values changed. Costs no search by the key's name once watch has found it, until
    // the store's keys are rebuilt so.
    bool changedSince(const std::string& key, KeyWatch& watch) const;

    // Every key and value, sorted by key.
    const std::map<std::string, StoredValue>& entries() const { return values_; }

    // Makes every change durable now, in one transaction. Returns false (with a log line) when
    // the write failed; the changes stay pending and are tried again.
    bool flush();
    // Called after each flush that wrote changes to the file (the browser copies the file to the
    // browser's own storage from there).
    void setAfterWrite(std::function<void()> afterWrite) { afterWrite_ = std::move(afterWrite); }
    // Called every frame with a clock of seconds (the engine gives the slower of its unscaled
    // clock and the real one): flushes at most once a second of it while dirty.
    void tick(double now);
    // True while some change has not been made durable.
    bool dirty() const { return clearPending_ || !dirtyKeys_.empty(); }

    // The default file: $XDG_DATA_HOME/corvel-bus/store.db, or ~/.local/share/corvel-bus/store.db.
    static std::filesystem::path defaultPath();

  private:
    struct Impl;
    // One key as the fast write path sees it: where its value lives in values_ (null once
    // deleted) and whether it changed since the last flush.
    struct Slot {
        StoredValue* value = nullptr;
        bool dirty = false;
        std::uint64_t changed = 0;  // changes_ when the value last changed, came or went
    };
    using Index = std::unordered_map<std::string, Slot>;

    enum class Backing { Memory, File, ReadOnly, Broken };

    const StoredValue* find(const std::string& key) const;
    Index::value_type& slotFor(const std::string& key);
    void markDirty(Index::value_type& entry);
    template <class T>
    void write(const std::string& key, const T& value);
    void forgetPending();
    void log(const std::string& line) const;
    void loadFrom(std::map<std::string, StoredValue> loaded);
    void markEverythingDirty();
    // Locks and opens the store at resolvedPath_; keepMemory: the values in memory stay and are
    // all written to it (a store made again), otherwise the file's values replace them.
    bool attach(bool keepMemory);
    // True while the store path still names the file that was opened.
    bool stillAtPath() const;
    // Opens the store at its path again after the file went (a folder deleted, a rename).
    bool reattach();
    // Opens a store that was read-only for a while (a full disk) for saving, if it can be now.
    void tryWritableAgain();
    bool cannotUse(const std::string& reason);

    LogFn log_;
    std::uint64_t changes_ = 0;
    // Goes up whenever slots of index_ may have been freed (a load, everything deleted, a written
    // deletion): a KeyWatch's slot is trusted only while this stays as it saw it.
    std::uint64_t rebuilt_ = 0;
    std::filesystem::path path_;
    std::map<std::string, StoredValue> values_;
    Index index_;
    std::vector<Index::value_type*> dirtyKeys_;  // entries of index_ changed since the last flush
    bool clearPending_ = false;                  // every key was deleted before the pending changes
    double lastFlush_ = -1e9;
    double lastTick_ = -1e9;
    std::function<void()> afterWrite_;
    bool failing_ = false;  // the last flush failed (logged once per failing stretch)
    Backing backing_ = Backing::Memory;
    std::filesystem::path resolvedPath_;  // path_ with its folder's links resolved
    bool goneTold_ = false;               // the file's going was told (once per opening)
    bool lostChanges_ = false;
    std::string saveProblem_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvel
