/*
 * Owns one directory on disk through path_: create() makes it, a move hands it on, and the
 * destructor deletes it unless the path is empty.
 */
#include "automation/TemporaryFolder.h"

#include <stdlib.h>

#include <system_error>
#include <vector>

namespace corvel {

std::optional<TemporaryFolder> TemporaryFolder::create(const std::string& prefix) {
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    if (failure) return std::nullopt;
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp picks an unused name and makes the folder readable by its owner only.
    if (!::mkdtemp(buffer.data())) return std::nullopt;
    return TemporaryFolder(std::filesystem::path(buffer.data()));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) {
    // A moved-from path has an unspecified value; clearing it keeps the source's destructor from
    // deleting the folder its new owner holds.
    other.path_.clear();
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvel
