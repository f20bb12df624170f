// A private folder for one test or simulation run, under $TMPDIR (/tmp when unset), where
// umockdev's testbeds go too: a run given a TMPDIR of its own leaves nothing elsewhere.
#pragma once

#include <filesystem>

namespace sim {

// Creates "$TMPDIR/kesa-sim-XXXXXX" (mode 0700) and removes it with everything in it when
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
