#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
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

    // Opens (or creates) the store file. A file that cannot be read as a store is moved aside
    // with a log line and the store starts empty. Returns false, with a log line, when the file
    // cannot be opened or created at all; the store then works in memory only.
    bool open(const std::filesystem::path& file);
    // Flushes and closes the file; the store goes on in memory.
    void close();
    bool isOpen() const;
    const std::filesystem::path& path() const { return path_; }

    // Reads: the default when the key is missing or holds another type.
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;
    std::optional<StoredValue> get(const std::string& key) const;

    // Writes, in memory at once.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Every key and value, sorted by key.
    const std::map<std::string, StoredValue>& entries() const { return values_; }

    // Makes every change durable now. Returns false (with a log line) when the write failed;
    // the changes stay pending and are tried again.
    bool flush();
    // Called every frame with the unscaled clock: flushes at most once a second while dirty.
    void tick(double unscaledNow);
    bool dirty() const { return !pending_.empty(); }

    // The default file: $XDG_DATA_HOME/corvel-bus/store.db, or ~/.local/share/corvel-bus/store.db.
    static std::filesystem::path defaultPath();

private:
    struct Impl;
    void markDirty(const std::string& key);

    LogFn log_;
    std::filesystem::path path_;
    std::map<std::string, StoredValue> values_;
    std::map<std::string, bool> pending_;  // changed keys; false = deleted
    bool clearPending_ = false;            // every key was deleted before the pending changes
    double lastFlush_ = -1e9;
    Impl* impl_ = nullptr;
};

}  // namespace corvel
