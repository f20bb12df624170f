// A private folder under /tmp for one test or simulation run.
#pragma once

#include <filesystem>

namespace sim {

// Creates "/tmp/kesa-sim-XXXXXX" (mode 0700) and removes it with everything in it when
// destroyed. Move-only. Throws std::runtime_error when the folder cannot be created.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(TempDir &&other) noexcept;
    TempDir &operator=(TempDir &&other) noexcept;
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }

  private:
    void remove();

    std::filesystem::path path_;
};

} // namespace sim
