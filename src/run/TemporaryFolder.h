#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvel {

// A fresh private folder under the system's temporary folder, deleted with everything in it
// when this goes away. The runner keeps its throwaway preference store in one.
//
// A run that is killed cannot delete its folder, so each folder is held with a lock for as long
// as its run lives and carries a marker; making a new folder first deletes the marked folders
// of the same prefix whose lock nobody holds any more (their runs are gone).
class TemporaryFolder {
  public:
    // A new folder whose name starts with prefix; nullopt when none can be made.
    static std::optional<TemporaryFolder> create(const std::string& prefix);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&&) = delete;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }

    // The file inside every folder made here, telling the sweep that the folder is one of ours.
    static constexpr const char* kMarker = ".corvelbus-temporary";

  private:
    TemporaryFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}
    std::filesystem::path path_;
    int lock_ = -1;  // the marker, opened and locked while this lives
};

}  // namespace corvel
