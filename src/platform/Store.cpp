// Temporary in-memory store so the engine builds; the SQLite file store replaces it.
#include "Store.h"

namespace corvel {

struct Store::Impl {};

Store::Store(LogFn log) : log_(std::move(log)) {}
Store::~Store() = default;
bool Store::open(const std::filesystem::path& file) { path_ = file; return false; }
void Store::close() {}
bool Store::isOpen() const { return false; }

// A missing key and a value of another type both give the fallback, without conversion: after
// setFloat("a", 1.0f), getInt("a", 5) returns 5.
int Store::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}
float Store::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}
std::string Store::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}
// True whatever type is stored, so a typed read of the same key can still return its fallback.
bool Store::hasKey(const std::string& key) const { return values_.count(key) != 0; }
// Hands out a copy with its stored type, so later writes do not alter it; a missing key gives an
// empty optional.
std::optional<Store::StoredValue> Store::get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}
// Assignment replaces the type along with the value: setString on a key that held an integer makes
// getInt fall back from then on. The key is marked as changed even when the value is the same.
void Store::setInt(const std::string& key, int value) { values_[key] = value; markDirty(key); }
void Store::setFloat(const std::string& key, float value) { values_[key] = value; markDirty(key); }
void Store::setString(const std::string& key, const std::string& value) { values_[key] = value; markDirty(key); }
// The false entry records a deletion, even for a key that was not stored; setting the key again
// turns it back to true.
void Store::deleteKey(const std::string& key) { values_.erase(key); pending_[key] = false; }
// Earlier pending entries can go because the flag covers every key; writes made afterwards are
// recorded on top of it.
void Store::deleteAll() { values_.clear(); pending_.clear(); clearPending_ = true; }
bool Store::flush() { pending_.clear(); clearPending_ = false; return true; }
void Store::tick(double) {}
void Store::markDirty(const std::string& key) { pending_[key] = true; }
std::filesystem::path Store::defaultPath() { return "store.db"; }

}  // namespace corvel
