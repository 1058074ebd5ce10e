#include "run/TemporaryFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>
#include <vector>

namespace corvel {

namespace {

namespace fs = std::filesystem;

// Deletes the folders of earlier runs with this prefix whose runs are gone: folders of the user,
// not links, carrying the marker, whose marker's lock can be taken. A folder without the marker
// (made by something else) is never touched, nor one whose run still holds it or is still
// setting it up (the folder itself is locked then).
void sweepStale(const fs::path& base, const std::string& prefix) {
    std::error_code failure;
    for (fs::directory_iterator it(base, failure), end; !failure && it != end;
         it.increment(failure)) {
        const fs::path candidate = it->path();
        const std::string name = candidate.filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        const int folder =
            ::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
            const int marker = ::openat(folder, TemporaryFolder::kMarker,
                                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat markerInfo {};
            if (marker >= 0 && ::fstat(marker, &markerInfo) == 0 && S_ISREG(markerInfo.st_mode) &&
                ::flock(marker, LOCK_EX | LOCK_NB) == 0) {
                std::error_code ignored;
                fs::remove_all(candidate, ignored);
            }
            if (marker >= 0) ::close(marker);
        }
        ::close(folder);
    }
}

}  // namespace

std::optional<TemporaryFolder> TemporaryFolder::create(const std::string& prefix) {
    std::error_code failure;
    const fs::path base = fs::temp_directory_path(failure);
    if (failure) return std::nullopt;
    sweepStale(base, prefix);

    std::string pattern = (base / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp picks an unused name and makes the folder readable by its owner only.
    if (!::mkdtemp(buffer.data())) return std::nullopt;
    const fs::path made(buffer.data());
    // The folder is locked while it is set up, and its marker for as long as this lives: a sweep
    // never sees a marked folder that nobody holds while its run lives. (The folder itself is not
    // held, so the store inside can lock it while it opens.)
    auto giveUp = [&](int fd) {
        if (fd >= 0) ::close(fd);
        fs::remove_all(made, failure);
        return std::nullopt;
    };
    const int folder = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0 || ::flock(folder, LOCK_EX) != 0) return giveUp(folder);
    const int marker =
        ::openat(folder, kMarker, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR);
    if (marker < 0 || ::flock(marker, LOCK_EX) != 0) {
        if (marker >= 0) ::close(marker);
        return giveUp(folder);
    }
    ::close(folder);
    return TemporaryFolder(made, marker);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {
    other.path_.clear();
}

TemporaryFolder::~TemporaryFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace corvel
