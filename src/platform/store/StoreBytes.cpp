// Whose database a store file and its write-ahead log are, from their bytes alone.
//
// The main file's header carries the application id; a write-ahead log carries whole pages, and
// the newest committed copy of page 1 in it is the header SQLite would read. A log names no
// database of its own, so a log another database wrote passes for this file's as long as its page
// 1 (when it holds one) does not give it away; that is as far as bytes can tell, and SQLite's own
// checks of the opened store follow.
#include "platform/store/StoreBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace corvel::storebytes {

namespace {

namespace fs = std::filesystem;

// How much of page 1 the decisions read: the database header and the b-tree page header after it.
constexpr std::size_t kPage1Bytes = 108;
constexpr std::size_t kWalHeaderBytes = 32;
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr std::uint32_t kWalMagic = 0x377f0682;
constexpr std::uint32_t kWalVersion = 3007000;

struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           std::uint32_t{p[0]};
}

// The page size field of a database header (1 stands for 65536).
std::uint32_t headerPageSize(const unsigned char* header) {
    const std::uint32_t raw = (std::uint32_t{header[16]} << 8) | std::uint32_t{header[17]};
    return raw == 1 ? 65536u : raw;
}

bool validPageSize(std::uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// What page 1 says.
struct Page1 {
    std::uint32_t appId = 0;
    bool emptySchema = false;  // a leaf table page without a cell: no table, index or trigger
};

Page1 readPage1(const unsigned char* page) {
    Page1 p;
    p.appId = bigEndian32(page + 68);
    p.emptySchema = page[100] == 0x0D && page[103] == 0 && page[104] == 0;
    return p;
}

// The write-ahead log's running checksum over 8-byte steps.
struct Checksum {
    bool bigEndianWords = false;
    std::uint32_t s1 = 0;
    std::uint32_t s2 = 0;
    void add(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint32_t x0 =
                bigEndianWords ? bigEndian32(data + i) : littleEndian32(data + i);
            const std::uint32_t x1 =
                bigEndianWords ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
            s1 += x0 + s2;
            s2 += x1 + s1;
        }
    }
};

// The committed content of a write-ahead log, as far as the decisions need it.
struct WalView {
    bool present = false;  // a file with at least one byte
    bool valid = true;     // its header is a write-ahead log's
    std::uint32_t pageSize = 0;
    bool anyCommit = false;      // at least one committed transaction
    std::optional<Page1> page1;  // the newest committed page 1
};

WalView readWal(const fs::path& wal) {
    WalView view;
    const Fd fd(::open(wal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) return view;
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return view;
    view.present = true;
    unsigned char header[kWalHeaderBytes];
    if (::pread(fd.fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        view.valid = false;
        return view;
    }
    const std::uint32_t magic = bigEndian32(header);
    view.pageSize = bigEndian32(header + 8);
    Checksum sum;
    sum.bigEndianWords = (magic & 1) != 0;
    sum.add(header, 24);
    if ((magic & ~1u) != kWalMagic || bigEndian32(header + 4) != kWalVersion ||
        !validPageSize(view.pageSize) || sum.s1 != bigEndian32(header + 24) ||
        sum.s2 != bigEndian32(header + 28)) {
        view.valid = false;
        return view;
    }
    std::vector<unsigned char> frame(kFrameHeaderBytes + view.pageSize);
    std::optional<Page1> pending;
    for (off_t at = kWalHeaderBytes; at + static_cast<off_t>(frame.size()) <= info.st_size;
         at += static_cast<off_t>(frame.size())) {
        if (::pread(fd.fd, frame.data(), frame.size(), at) != static_cast<ssize_t>(frame.size()))
            break;
        // A frame of the log's current generation carries its salts and continues its checksum;
        // the first one that does not ends what SQLite would read.
        if (std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;
        Checksum next = sum;
        next.add(frame.data(), 8);
        next.add(frame.data() + kFrameHeaderBytes, view.pageSize);
        if (next.s1 != bigEndian32(frame.data() + 16) || next.s2 != bigEndian32(frame.data() + 20))
            break;
        sum = next;
        const std::uint32_t page = bigEndian32(frame.data());
        if (page == 0) break;
        if (page == 1) pending = readPage1(frame.data() + kFrameHeaderBytes);
        if (bigEndian32(frame.data() + 4) != 0) {
            view.anyCommit = true;
            if (pending) view.page1 = pending;
            pending.reset();
        }
    }
    return view;
}

Ownership verdict(Ownership::Kind kind, std::string reason = {}) {
    return {kind, std::move(reason)};
}

}  // namespace

Ownership examineBytes(const fs::path& file, unsigned long long device, unsigned long long inode,
                       std::uint32_t appId) {
    const std::string walName = file.filename().string() + "-wal";
    const std::string notOurs = "it is not a store of this game; use another file";
    const Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.fd < 0 || ::fstat(fd.fd, &info) != 0 ||
        static_cast<unsigned long long>(info.st_dev) != device ||
        static_cast<unsigned long long>(info.st_ino) != inode)
        return verdict(Ownership::Kind::NotOurs, "it changed while it was being opened");

    std::optional<Page1> main;
    std::uint32_t mainPageSize = 0;
    if (info.st_size > 0) {
        std::array<unsigned char, kPage1Bytes> page{};
        if (::pread(fd.fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) ||
            std::memcmp(page.data(), "SQLite format 3\0", 16) != 0)
            return verdict(Ownership::Kind::NotOurs, notOurs);
        main = readPage1(page.data());
        mainPageSize = headerPageSize(page.data());
    }

    const WalView wal = readWal(fs::path(file.string() + "-wal"));
    const std::string walForeign = "the file beside it, " + walName +
                                   ", holds another database's changes, not its own; move " +
                                   walName + " away and the store opens";
    if (wal.present && !wal.valid)
        return verdict(Ownership::Kind::WalNotOurs,
                       "the file beside it, " + walName + ", is not a write-ahead log of it");
    if (wal.anyCommit && main && wal.pageSize != mainPageSize)
        return verdict(Ownership::Kind::WalNotOurs, walForeign);

    const bool mainBlank = !main || (main->appId == 0 && main->emptySchema);
    if (main && main->appId == appId) {
        if (wal.page1 && wal.page1->appId != appId)
            return verdict(Ownership::Kind::WalNotOurs, walForeign);
        return verdict(Ownership::Kind::Ours);
    }
    if (mainBlank) {
        if (!wal.anyCommit) return verdict(Ownership::Kind::Blank);
        // A store killed right after it was made: the main file holds the bare header, and its
        // first transaction waits in the log.
        if (wal.page1 && wal.page1->appId == appId) return verdict(Ownership::Kind::Ours);
        return verdict(Ownership::Kind::WalNotOurs, walForeign);
    }
    return verdict(Ownership::Kind::NotOurs,
                   "it is not a store of this game (another program's database); use another file");
}

}  // namespace corvel::storebytes
