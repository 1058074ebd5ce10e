#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvel {

// A fresh private folder under the system's temporary folder, deleted with everything in it
// when this goes away. The runner keeps its throwaway preference store in one.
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

  private:
    explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace corvel
