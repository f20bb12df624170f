// The umockdev testbed that stands in for the handset's /sys and /dev.
#pragma once

#include <string>
#include <string_view>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace sim {

// Owns one umockdev testbed: a temporary folder under /tmp that replaces /sys and /dev for
// every process running under umockdev's preload with UMOCKDEV_DIR pointing at it.
//
// Creating it sets UMOCKDEV_DIR in this process's environment (children started afterwards
// inherit it); destroying it unsets the variable and removes the folder. Only one testbed may
// exist in a process at a time. Devices added to the testbed (ChipDevice, RadioNode, ...) must
// be destroyed before it, and every descriptor opened on its device nodes closed.
class Testbed {
  public:
    // Creates the testbed. Throws std::runtime_error when it cannot be set up.
    Testbed();
    ~Testbed();
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    // The testbed folder: the value for UMOCKDEV_DIR.
    const std::string &root() const { return root_; }

    // The real location inside the testbed folder of an emulated path such as "/sys/...".
    std::string real_path(std::string_view emulated) const;

    // Adds devices from umockdev's text description (P:, N:, E:, A: lines; records separated
    // by an empty line). Throws std::runtime_error when umockdev rejects it.
    void add_from_string(const std::string &description);

    UMockdevTestbed *get() const { return testbed_; }

    // True when this process runs with umockdev's preload library (LD_PRELOAD names it).
    static bool preload_active();

    // Re-executes the current program under umockdev-wrapper with the same arguments unless
    // the preload is already active; returns only when it is. Prints the reason and ends the
    // process with status 1 when the re-execution is impossible.
    static void reexec_under_umockdev(int argc, char **argv);

  private:
    void disable_default_ioctl_socket();

    UMockdevTestbed *testbed_ = nullptr;
    std::string root_;
};

} // namespace sim
