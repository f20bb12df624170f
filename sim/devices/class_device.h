// A device of a kernel class (power_supply, rfkill, ...) in a testbed, with its uevents.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sim {

class Testbed;

// /sys/devices/<name>, linked from /sys/class/<subsystem>/<name>, with attribute files and
// the properties its uevents carry. Attributes are written as sysfs shows them: the text and
// a newline. Creating it announces "add"; remove() announces "remove" and deletes it, and
// destroying it deletes it quietly. Uevents reach a process only when the one owning the
// testbed runs under umockdev's preload. Used from the test's thread only; must be destroyed
// before the testbed.
class ClassDevice {
  public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    // Throws std::runtime_error when umockdev refuses the device.
    ClassDevice(Testbed &testbed, const std::string &subsystem, const std::string &name,
                const Values &attributes, const Values &properties);
    ~ClassDevice();
    ClassDevice(const ClassDevice &) = delete;
    ClassDevice &operator=(const ClassDevice &) = delete;

    // Each throws std::logic_error once the device is removed.
    void set_attribute(const std::string &name, const std::string &text);
    void set_property(const std::string &name, const std::string &value);
    void announce(const char *action);

    // Announces "remove" and deletes the device; a second call does nothing.
    void remove();

    const std::string &syspath() const { return syspath_; }

  private:
    void require_present() const;

    Testbed &testbed_;
    std::string syspath_;
};

} // namespace sim
