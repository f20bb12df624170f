// One sysfs attribute file inside a testbed, as the test sees it.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// An attribute file at a real path inside the testbed folder. The program under test opens it
// through its emulated /sys path; the test reads and prepares it here.
//
// Three forms:
//  - a plain file (the default): a write without O_TRUNC overwrites the start and leaves the
//    tail of longer older content, and a NUL the writer sends is stored;
//  - unwritable: a link to /dev/full, so that opening for writing succeeds and every write
//    returns -1 (ENOSPC);
//  - captured: a FIFO whose reading end this object holds open, so that every byte written is
//    kept in the order written, however often the file is rewritten. Write boundaries are not
//    kept. While captured, a writer that opens the file after this object is gone blocks.
//
// Used from the test's thread only.
class AttributeFile {
  public:
    explicit AttributeFile(std::string real_path);
    ~AttributeFile();
    AttributeFile(AttributeFile &&other) noexcept;
    AttributeFile &operator=(AttributeFile &&other) = delete;
    AttributeFile(const AttributeFile &) = delete;
    AttributeFile &operator=(const AttributeFile &) = delete;

    const std::string &real_path() const { return path_; }

    // The exact bytes, NULs included: the file's content, or for a captured attribute every
    // byte written since capture() or the last reset(). Throws std::runtime_error when the file
    // cannot be read (missing, or unwritable form).
    std::string read();
    // The content up to its first NUL.
    std::string text();
    bool exists() const;

    // Makes it a plain file holding exactly these bytes.
    void set(std::string_view bytes);
    // Empties it: a plain file becomes empty, a captured attribute forgets what was written.
    void reset();
    // Deletes the file, so that opening it fails with ENOENT.
    void remove();
    void make_unwritable();
    void capture();

  private:
    void release_capture();
    void drain();

    std::string path_;
    int capture_fd_ = -1;
    std::string captured_;
};

} // namespace sim
