#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvel::storebytes {

// What the bytes of a store file and of its write-ahead log say about whose database they are,
// read with the store's own descriptors before SQLite opens anything: SQLite would merge a
// write-ahead log into the main file (and delete it) on its first write, whoever it belongs to.
struct Ownership {
    enum class Kind {
        Blank,       // nothing in it yet: an empty file, or the bare header of a new store
        Ours,        // the game's application id, in the main file or the newest committed page 1
        NotOurs,     // not a SQLite file, or another program's database
        WalNotOurs,  // the main file may be ours, but its -wal holds another database's pages
    } kind = Kind::Blank;
    std::string reason;  // for NotOurs and WalNotOurs
};

// Reads the main file (which must still have the identity device/inode) and its -wal. appId is
// the application id that marks the game's stores.
Ownership examineBytes(const std::filesystem::path& file, unsigned long long device,
                       unsigned long long inode, std::uint32_t appId);

}  // namespace corvel::storebytes
