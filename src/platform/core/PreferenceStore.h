#pragma once

#include <string>

namespace corvel {

// The current engine's preference store, as game code reads and writes it: integers, 32-bit
// floats and texts by key, with a default on every read. Writes are cheap in-memory updates; the
// store makes them durable by itself.
class PreferenceStore {
  public:
    // The stored value, or fallback when the key is missing or holds another type.
    static int getInt(const std::string& key, int fallback = 0);
    static float getFloat(const std::string& key, float fallback = 0.0f);
    static std::string getString(const std::string& key, const std::string& fallback = "");
    // Writes the value under the key, replacing whatever it held.
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static void setString(const std::string& key, const std::string& value);
    // True when the key holds a value of any type.
    static bool hasKey(const std::string& key);
    // Removes one key / every key.
    static void deleteKey(const std::string& key);
    static void deleteAll();
    // Makes every write durable now (the store also does it on its own).
    static void save();
};

}  // namespace corvel
