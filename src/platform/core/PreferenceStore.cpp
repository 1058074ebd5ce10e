// The preference-store facade: each call forwards to the store of the current engine.
#include "platform/core/PreferenceStore.h"

#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace corvel {

// The engine is looked up on every call and not kept, so a call reaches the store of whichever
// engine is current at that moment.
int PreferenceStore::getInt(const std::string& key, int fallback) {
    return Engine::require().store().getInt(key, fallback);
}
float PreferenceStore::getFloat(const std::string& key, float fallback) {
    return Engine::require().store().getFloat(key, fallback);
}
std::string PreferenceStore::getString(const std::string& key, const std::string& fallback) {
    return Engine::require().store().getString(key, fallback);
}
// A write also settles the key's type: by the header's rule, getFloat on a key last written here
// gives its fallback.
void PreferenceStore::setInt(const std::string& key, int value) {
    Engine::require().store().setInt(key, value);
}
void PreferenceStore::setFloat(const std::string& key, float value) {
    Engine::require().store().setFloat(key, value);
}
void PreferenceStore::setString(const std::string& key, const std::string& value) {
    Engine::require().store().setString(key, value);
}
bool PreferenceStore::hasKey(const std::string& key) {
    return Engine::require().store().hasKey(key);
}
void PreferenceStore::deleteKey(const std::string& key) {
    Engine::require().store().deleteKey(key);
}
void PreferenceStore::deleteAll() {
    Engine::require().store().deleteAll();
}
// The setters above do not call flush themselves, so this is the call to make when a write must
// not wait.
void PreferenceStore::save() {
    Engine::require().store().flush();
}

}  // namespace corvel
