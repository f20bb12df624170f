// The transmitter chip's I2C device and its attribute files.
#pragma once

#include "attribute_file.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Testbed;

// The chip's I2C device at /sys/bus/i2c/devices/2-0063 in the testbed, with every attribute
// the daemon writes, all present, writable and empty at start. Attributes are named as in
// sysfs ("power_level", "tone_frequency", ...); an unknown name throws std::out_of_range.
// See AttributeFile for what a read returns in each form. Used from the test's thread only.
class ChipDevice {
  public:
    static constexpr std::string_view kPath = "/sys/bus/i2c/devices/2-0063";
    static constexpr std::array<std::string_view, 11> kAttributes = {
        "region_preemphasis", "power_level",   "rds_ps_name",  "rds_radio_text",
        "pilot_frequency",    "pilot_enabled", "rds_pi",       "tone_frequency",
        "tone_deviation",     "tone_off_time", "tone_on_time",
    };

    explicit ChipDevice(Testbed &testbed);

    // The exact bytes, NULs included.
    std::string read(std::string_view name) { return attribute(name).read(); }
    // The content up to the first NUL (a writer's NUL and an older tail are cut off).
    std::string text(std::string_view name) { return attribute(name).text(); }

    void reset(std::string_view name) { attribute(name).reset(); }
    void reset_all();
    // Deletes the file: the daemon's open fails with ENOENT.
    void remove(std::string_view name) { attribute(name).remove(); }
    // The daemon's open succeeds and its write returns -1 (ENOSPC).
    void make_unwritable(std::string_view name) { attribute(name).make_unwritable(); }
    // Keeps every byte written from now on, across rewrites (a FIFO drained by the test).
    void capture(std::string_view name) { attribute(name).capture(); }
    // Makes it a plain file holding exactly these bytes.
    void set(std::string_view name, std::string_view bytes) { attribute(name).set(bytes); }

    AttributeFile &attribute(std::string_view name);

  private:
    std::vector<AttributeFile> attributes_;
};

} // namespace sim
