/*
 * Lists a set of named clips up front and fills in their samples later, normally on one worker
 * thread. The list itself stays fixed once that thread starts, so lookups take no lock; each
 * entry's ready flag publishes its samples, while the mutex guards only the wait for the whole
 * set.
 */
#include "window/audio/ClipBank.h"

#include <system_error>

namespace corvel {

ClipBank::ClipBank(std::map<std::string, SynthClip> clips) {
    for (auto& [name, clip] : clips) {
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->seconds = clip.seconds();
        entry->clip = std::move(clip);
        entry->ready.store(true, std::memory_order_release);
        entries_.push_back(std::move(entry));
    }
    allMade_ = true;
}

std::unique_ptr<ClipBank> ClipBank::makeInBackground() {
    std::unique_ptr<ClipBank> bank(new ClipBank());
    // All entries must exist before the thread starts: makeAll() pairs them with the recipes by
    // index, and find() walks the vector unlocked.
    for (const ClipRecipe& recipe : ClipSynth::recipes()) {
        auto entry = std::make_unique<Entry>();
        entry->name = recipe.name;
        entry->seconds = recipe.seconds;
        bank->entries_.push_back(std::move(entry));
    }
    try {
        bank->maker_ = std::thread([raw = bank.get()] { raw->makeAll(); });
    } catch (const std::system_error&) {
        // A platform without threads (or none to spare) makes them here and now.
        bank->makeAll();
    }
    return bank;
}

void ClipBank::makeAll() {
    const std::vector<ClipRecipe>& recipes = ClipSynth::recipes();
    for (std::size_t i = 0; i < recipes.size() && i < entries_.size(); ++i) {
        if (stop_.load(std::memory_order_relaxed)) return;
        Entry& entry = *entries_[i];
        entry.clip = recipes[i].make();
        // The release store comes after the samples are written, so a reader that loads true with
        // acquire sees the complete clip.
        entry.ready.store(true, std::memory_order_release);
    }
    // Setting the flag under the mutex keeps a waiter from missing the notification between its
    // check and its sleep.
    std::lock_guard lock(mutex_);
    allMade_ = true;
    made_.notify_all();
}

ClipBank::~ClipBank() {
    // A game closed at once does not wait for clips nobody will hear.
    stop_.store(true, std::memory_order_relaxed);
    // Not joinable when the clips were passed in or made without a thread.
    if (maker_.joinable()) maker_.join();
}

const ClipBank::Entry* ClipBank::find(std::string_view name) const {
    for (const auto& entry : entries_)
        if (entry->name == name) return entry.get();
    return nullptr;
}

void ClipBank::waitUntilMade() const {
    std::unique_lock lock(mutex_);
    made_.wait(lock, [this] { return allMade_; });
}

}  // namespace corvel
